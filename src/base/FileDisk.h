#pragma once

#include "base/File.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace File
{
// What a safe-write stream's close commits its temporary through: the file
// system that opened it (cFileSystemDisk), which knows whether the folder
// is still its to write.
class cTempFileCommitter
{
public:
    // The temporary made its target (native paths); false where it was not.
    virtual bool CommitTempFile(const char* temp, const char* target, bool dropBackup, std::string* heldElsewhere) = 0;

protected:
    ~cTempFileCommitter() = default;
};

// A stream on a disk file, made only by cFileSystemDisk::Open. A safe-write
// stream writes to a temporary file of its own; closing it commits that over
// the target through the owner (or hands it to the thread's commit group),
// and a stream whose writes failed discards it instead.
class cFileDisk : public cFile
{
public:
    // tempPath and targetPath (native paths) only for a safe-write stream,
    // which commits through committer.
    cFileDisk(cFileSystem* owner, cTempFileCommitter* committer, const char* name, int length, int mode, uint32_t flags,
              FILE* handle, std::string tempPath = {}, std::string targetPath = {});
    // Closes without discarding: destroying a safe-write stream commits it.
    ~cFileDisk() override;

    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    int Seek(int offset, int origin) override;
    int Tell() override;
    int GetRemaining() override;
    // A writer's close that fails leaves errno at the system's first cause
    // of the stream's failure (a write, the flush, the sync or the commit),
    // or 0 where the program refused on its own, as a failed open leaves it.
    bool Close(bool discard) override;

private:
    bool CommitsOnClose() const;
    // A write, flush or sync failed: the stream fails, and the first cause
    // is kept for the save that gathers it.
    void FailWrite();
    bool LeaveCause(bool closed) const;

    cTempFileCommitter* mCommitter;
    FILE* mHandle;
    // Outlives the handle, whose last flush at close reads it.
    std::unique_ptr<char[]> mWriteBuffer;
    std::string mTempPath;
    std::string mTargetPath;
    int mWriteError = 0;
    // The size and CRC-32 of what a stream written in order holds, counted
    // as it went out: a save that describes its files reads none back.
    uint64_t mWrittenBytes = 0;
    uint32_t mWrittenChecksum = 0;
    bool mWrittenInOrder = true;
};

} // namespace File
