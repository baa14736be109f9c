#pragma once

#include <cstdint>
#include <string>

// An exclusive lock on a file of the program's own at a fixed name in a
// folder (a project's lock, a commit's), taken without waiting and held
// while this lives; the kernel lets go of it when the process ends, so a
// kill never locks anyone out.
//
// The file is opened for writing, as a network mount carries the lock out
// as a record lock, which is exclusive only on a file open for writing
// (read-only only where the folder or the file allows no more, which a local
// disk locks all the same); it is made when missing, never followed through
// a link, and only a plain file counts: a folder, a named pipe or a link at
// the name holds nothing up and is left as it is. The holder removes the
// file as it lets go, unless something else stands at its name by then.
// The process notes it holds it (HeldFiles.h), and no one in it opens it
// again: on a network mount that would let go of the lock.
class cLockFile
{
public:
    enum class eTaken : uint8_t
    {
        kTaken,
        // Another holder has it, in this process or another.
        kHeldElsewhere,
        // The file system gives no lock here; GetWhy and GetError say why.
        kUnguarded,
    };

    cLockFile() = default;
    ~cLockFile() { Release(); }
    cLockFile(const cLockFile&) = delete;
    cLockFile& operator=(const cLockFile&) = delete;

    // The lock at path (native), the one held before let go first.
    eTaken Take(const std::string& path);
    // Whether another holder has the lock at path now, as a take would find
    // it, found without keeping anything: the file is opened only where it
    // is (never made), its lock tried without waiting and let go of at
    // once; nothing is written into it and it stays. Where the file system
    // gives no lock, nothing holds it.
    static bool IsHeldByAnother(const std::string& path);
    void Release();
    // The file took a new name with its folder, renamed whole: the name it
    // removes as it lets go follows.
    void Follow(const std::string& path) { mPath = path; }

    bool IsHeld() const { return mFd >= 0; }
    int GetDescriptor() const { return mFd; }
    // Open for writing: the holder can write into it.
    bool IsWritable() const { return mWritable; }
    const char* GetWhy() const { return mWhy; }
    int GetError() const { return mError; }

private:
    enum class eAttempt : uint8_t;
    eAttempt LockOnce();

    std::string mPath;
    const char* mWhy = "";
    int mFd = -1;
    int mError = 0;
    bool mWritable = false;
};
