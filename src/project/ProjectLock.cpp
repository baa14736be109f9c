#include "project/ProjectLock.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "base/DiskFiles.h"
#include "base/RecoveryFiles.h"
#include "base/SafeWrite.h"
#include "base/StaleTemporaries.h"
#include "project/ProjectFolders.h"

namespace
{
// A holder that lets go between another's open of the file and its lock
// leaves that one a file no longer in the folder: it tries again, a few times.
constexpr int kTakeAttempts = 8;

using tFolderKey = std::pair<dev_t, ino_t>;
using eTaken = cProjectLock::eTaken;

// The folders this run holds, by their identity on the disk, so that a
// second holder in this run shares the lock instead of meeting it. Taken
// around every change of a lock's holders, so that a lock is never let go
// while another holder of this run takes it; recursive, as the last holder
// may let go inside a take.
std::recursive_mutex sHeldLock;
std::map<tFolderKey, std::weak_ptr<cProjectLock::cHeld>> sHeld;

bool KeyOf(const std::string& native, tFolderKey& key)
{
    struct stat status;
    if (::stat(native.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    key = {status.st_dev, status.st_ino};
    return true;
}

bool IsSameFile(int fd, const std::string& path)
{
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// The lock file, opened as a document is (never through a link, never
// waiting on a pipe, only a plain file), made when missing; -1 for anything
// else at its name, or a folder that cannot hold it.
int OpenLockFile(const std::string& path, bool& made)
{
    made = false;
    const int fd = OpenRegularFile(path.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    made = true;
    return OpenRegularFile(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CREAT | O_EXCL);
}
} // namespace

struct cProjectLock::cHeld
{
    int fd = -1;
    std::string path;

    // The file goes with the lock, unless something else stands at its name
    // by now.
    ~cHeld()
    {
        std::lock_guard<std::recursive_mutex> guard(sHeldLock);
        if (IsSameFile(fd, path))
            ::unlink(path.c_str());
        ::close(fd);
    }
};

namespace
{
enum class eAttempt
{
    kLocked,
    // Another made or removed the file meanwhile.
    kAgain,
    kElsewhere,
    kUnguarded,
};

// One attempt on the lock file; kLocked with the descriptor in held. An
// unguarded one leaves no file of its own making behind.
eAttempt LockOnce(const std::string& path, int& held)
{
    bool made = false;
    const int fd = OpenLockFile(path, made);
    if (fd < 0)
        return errno == EEXIST ? eAttempt::kAgain : eAttempt::kUnguarded;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        const bool elsewhere = errno == EWOULDBLOCK;
        if (made && !elsewhere)
            ::unlink(path.c_str());
        ::close(fd);
        return elsewhere ? eAttempt::kElsewhere : eAttempt::kUnguarded;
    }
    // The holder may have let go, and removed the file, between the open and
    // the lock: a lock on a file no longer at the name holds nothing.
    if (!IsSameFile(fd, path))
    {
        ::close(fd);
        return eAttempt::kAgain;
    }
    held = fd;
    return eAttempt::kLocked;
}

eTaken TakeFile(const std::string& path, std::shared_ptr<cProjectLock::cHeld>& held)
{
    for (int attempt = 0; attempt < kTakeAttempts; ++attempt)
    {
        int fd = -1;
        switch (LockOnce(path, fd))
        {
        case eAttempt::kLocked:
            held = std::make_shared<cProjectLock::cHeld>();
            held->fd = fd;
            held->path = path;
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
} // namespace

cProjectLock::~cProjectLock() { Release(); }

cProjectLock::cProjectLock(cProjectLock&& other) noexcept
    : mHeld(std::move(other.mHeld))
    , mFolder(std::move(other.mFolder))
{
    other.mFolder.clear();
}

cProjectLock& cProjectLock::operator=(cProjectLock&& other) noexcept
{
    if (this != &other)
    {
        Release();
        mHeld = std::move(other.mHeld);
        mFolder = std::move(other.mFolder);
        other.mFolder.clear();
    }
    return *this;
}

cProjectLock::eTaken cProjectLock::Take(const cGenString& folder)
{
    std::lock_guard<std::recursive_mutex> guard(sHeldLock);
    std::string native;
    tFolderKey key;
    if (!NativeProjectPath(folder, native) || !KeyOf(native, key))
    {
        Release();
        mFolder = folder.CStr();
        return eTaken::kUnguarded;
    }
    std::shared_ptr<cHeld> held = sHeld[key].lock();
    eTaken taken = eTaken::kTaken;
    if (!held)
        taken = TakeFile(native + "/" + kProjectLockName, held);
    if (taken == eTaken::kHeldElsewhere)
        return taken;
    Release();
    if (held)
        sHeld[key] = held;
    mHeld = std::move(held);
    mFolder = folder.CStr();
    return taken;
}

bool cProjectLock::Holds(const cGenString& folder) const { return !mFolder.empty() && mFolder == folder.CStr(); }

void cProjectLock::Release()
{
    std::lock_guard<std::recursive_mutex> guard(sHeldLock);
    mHeld.reset();
    mFolder.clear();
}

bool cProjectLock::IsHeldElsewhere(const cGenString& folder)
{
    cProjectLock probe;
    return probe.Take(folder) == eTaken::kHeldElsewhere;
}

bool cProjectLock::MakeAndTake(const cGenString& folder)
{
    std::string native;
    std::string aside;
    if (!NativeProjectPath(folder, native))
        return false;
    const int asideFd = CreateTemporaryFolder(native, aside);
    if (asideFd < 0)
        return false;
    std::shared_ptr<cHeld> held;
    const eTaken taken = TakeFile(aside + "/" + kProjectLockName, held);
    // Its marker gave the folder to the sweep while aside; in place it is
    // the project's, and a kill before the rename leaves one the sweep
    // still knows as a temporary holding only a lock.
    ::unlinkat(asideFd, kTemporaryFolderMarker, 0);
    std::lock_guard<std::recursive_mutex> guard(sHeldLock);
    tFolderKey key;
    const bool placed = taken != eTaken::kHeldElsewhere && RenameNoReplace(aside.c_str(), native.c_str()) &&
                        KeyOf(native, key);
    ::close(asideFd);
    if (!placed)
    {
        held.reset();
        ::rmdir(aside.c_str());
        return false;
    }
    Release();
    if (held)
    {
        held->path = native + "/" + kProjectLockName;
        sHeld[key] = held;
    }
    mHeld = std::move(held);
    mFolder = folder.CStr();
    return true;
}

bool cProjectLock::DeleteWhenUnused(const cGenString& folder)
{
    std::lock_guard<std::recursive_mutex> guard(sHeldLock);
    std::string native;
    tFolderKey key;
    if (!NativeProjectPath(folder, native) || !KeyOf(native, key) || !FolderHoldsNothingButALock(native))
        return false;
    const auto here = sHeld.find(key);
    if (here != sHeld.end() && here->second.lock())
        return false;
    const std::string lockPath = native + "/" + kProjectLockName;
    std::shared_ptr<cHeld> held;
    if (TakeFile(lockPath, held) == eTaken::kHeldElsewhere || !FolderHoldsNothingButALock(native))
        return false;
    // The lock goes first: a run that comes for the folder meanwhile makes
    // a new one, and the folder stays.
    if (held)
        ::unlink(lockPath.c_str());
    return ::rmdir(native.c_str()) == 0;
}
