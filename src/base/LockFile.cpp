#include "base/LockFile.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/DiskFiles.h"
#include "base/HeldFiles.h"

namespace
{
// A holder that lets go between another's open of the file and its lock
// leaves that one a file no longer in the folder: it tries again, a few times.
constexpr int kTakeAttempts = 8;

std::mutex sTaking;

bool IsFileAt(int fd, const std::string& path)
{
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// The lock file where it is, opened as a document is (never through a link,
// never waiting on a pipe, only a plain file): for writing, or read-only
// where the folder or the file allows no more.
int OpenExistingLockFile(const std::string& path, bool& writable)
{
    writable = true;
    const int fd = OpenRegularFile(path.c_str(), O_RDWR | O_NOFOLLOW);
    if (fd >= 0 || (errno != EROFS && errno != EACCES))
        return fd;
    writable = false;
    return OpenRegularFile(path.c_str(), O_RDONLY | O_NOFOLLOW);
}

// The lock file, made when missing; -1 for anything else at its name, or a
// folder that cannot hold it.
int OpenLockFile(const std::string& path, bool& made, bool& writable)
{
    made = false;
    const int fd = OpenExistingLockFile(path, writable);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    made = true;
    writable = true;
    return OpenRegularFile(path.c_str(), O_RDWR | O_NOFOLLOW | O_CREAT | O_EXCL);
}
} // namespace

enum class cLockFile::eAttempt : uint8_t
{
    kLocked,
    // Another made or removed the file meanwhile.
    kAgain,
    kElsewhere,
    kUnguarded,
};

// One attempt on the file; an unguarded one leaves no file of its own
// making behind, and says why.
cLockFile::eAttempt cLockFile::LockOnce()
{
    bool made = false;
    const int fd = OpenLockFile(mPath, made, mWritable);
    if (fd < 0)
    {
        mWhy = "its lock file could not be made or opened";
        mError = errno;
        // Held by this process (HeldFiles.h): another holder of its own.
        if (mError == EBUSY)
            return eAttempt::kElsewhere;
        return mError == EEXIST ? eAttempt::kAgain : eAttempt::kUnguarded;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        mError = errno;
        const bool elsewhere = mError == EWOULDBLOCK;
        if (made && !elsewhere)
            ::unlink(mPath.c_str());
        ::close(fd);
        mWhy = "the file system gave no lock";
        return elsewhere ? eAttempt::kElsewhere : eAttempt::kUnguarded;
    }
    // The holder may have let go, and removed the file, between the open and
    // the lock: a lock on a file no longer at the name holds nothing.
    if (!IsFileAt(fd, mPath))
    {
        ::close(fd);
        mWhy = "its lock file changed at every try";
        mError = EAGAIN;
        return eAttempt::kAgain;
    }
    mFd = fd;
    NoteHeldHere(fd);
    return eAttempt::kLocked;
}

cLockFile::eTaken cLockFile::Take(const std::string& path)
{
    Release();
    // One take at a time in the process, from the look at its own holds to
    // its note of the new one: a network mount keeps no two holders of one
    // process apart.
    std::lock_guard<std::mutex> guard(sTaking);
    mPath = path;
    for (int attempt = 0; attempt < kTakeAttempts; ++attempt)
    {
        switch (LockOnce())
        {
        case eAttempt::kLocked:
            return eTaken::kTaken;
        case eAttempt::kElsewhere:
            return eTaken::kHeldElsewhere;
        case eAttempt::kUnguarded:
            return eTaken::kUnguarded;
        default:
            break;
        }
    }
    return eTaken::kUnguarded;
}

bool cLockFile::IsHeldByAnother(const std::string& path)
{
    std::lock_guard<std::mutex> guard(sTaking);
    bool writable = true;
    const int fd = OpenExistingLockFile(path, writable);
    if (fd < 0)
        return errno == EBUSY;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

void cLockFile::Release()
{
    if (mFd < 0)
        return;
    std::lock_guard<std::mutex> guard(sTaking);
    if (IsFileAt(mFd, mPath))
        ::unlink(mPath.c_str());
    CloseHeld(mFd);
    mFd = -1;
}
