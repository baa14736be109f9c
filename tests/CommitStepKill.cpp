#include "CommitStepKill.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

// The program's renames, links and syncs reach these first: they count the
// steps of an armed process, keep what a recording asks, and pass every call
// on to the system's own.

namespace
{
std::atomic<int> sStepsLeft{0};
std::atomic<bool> sRefuseSwaps{false};
std::atomic<int> sRenameError{0};
std::atomic<eFileLocks> sLocks{eFileLocks::kReal};
// Set: sLocks holds only for files of this name.
std::mutex sLockNameLock;
std::string sLockName;
std::mutex sBeforeLockLock;
std::function<void()> sBeforeLock;
std::atomic<bool> sRecording{false};
std::mutex sStepsLock;
std::vector<std::string> sSteps;

// A path as the system resolves it; one that is not there yet, by its folder.
std::string Resolved(const char* path)
{
    std::error_code ignored;
    return std::filesystem::weakly_canonical(path, ignored).string();
}

// Called only while recording.
void Record(std::string step)
{
    std::lock_guard<std::mutex> lock(sStepsLock);
    sSteps.push_back(std::move(step));
}

void RecordRename(int fromFolder, const char* from, int toFolder, const char* to)
{
    // The program renames by path; a rename in a folder's descriptor is kept
    // by its names alone.
    if (sRecording.load())
        Record("rename " + (fromFolder == AT_FDCWD ? Resolved(from) : std::string(from)) + " -> " +
               (toFolder == AT_FDCWD ? Resolved(to) : std::string(to)));
}

std::mutex sHoldsLock;
std::vector<std::string> sHolds;

// Stops the process at the next hold named, once its target is reached.
void HoldAt(const char* target)
{
    const char* slash = std::strrchr(target, '/');
    const std::string name = slash ? slash + 1 : target;
    {
        std::lock_guard<std::mutex> lock(sHoldsLock);
        if (sHolds.empty() || sHolds.front() != name)
            return;
        sHolds.erase(sHolds.begin());
    }
    raise(SIGSTOP);
}

// False, with errno set, when renames are to fail.
bool Step(const char* target)
{
    HoldAt(target);
    if (sStepsLeft.load(std::memory_order_relaxed) > 0 && sStepsLeft.fetch_sub(1) == 1)
        raise(SIGKILL);
    if (const int error = sRenameError.load(std::memory_order_relaxed))
    {
        errno = error;
        return false;
    }
    return true;
}

template <class tFunction>
tFunction System(const char* name)
{
    return reinterpret_cast<tFunction>(dlsym(RTLD_NEXT, name));
}
} // namespace

void KillAtCommitStep(int step) { sStepsLeft.store(step); }

void HoldAtRenamesTo(const char* names)
{
    std::lock_guard<std::mutex> lock(sHoldsLock);
    sHolds.clear();
    std::istringstream words(names);
    for (std::string name; words >> name;)
        sHolds.push_back(name);
}

void RefuseRenameSwaps(bool refuse) { sRefuseSwaps.store(refuse); }

void FailRenamesWith(int error) { sRenameError.store(error); }

void SetFileLocks(eFileLocks locks, const char* onlyName)
{
    std::lock_guard<std::mutex> lock(sLockNameLock);
    sLockName = onlyName ? onlyName : "";
    sLocks.store(locks);
}

namespace
{
constexpr const char* kFileLocksNames[] = {"real", "unseen", "unavailable", "need-writing"};
}

const char* FileLocksName(eFileLocks locks) { return kFileLocksNames[int(locks)]; }

eFileLocks FileLocksNamed(const char* name)
{
    for (int locks = 0; locks < int(std::size(kFileLocksNames)); ++locks)
        if (name && std::strcmp(name, kFileLocksNames[locks]) == 0)
            return eFileLocks(locks);
    return eFileLocks::kReal;
}

void BeforeNextFileLock(std::function<void()> act)
{
    std::lock_guard<std::mutex> lock(sBeforeLockLock);
    sBeforeLock = std::move(act);
}

void RecordDiskSteps(bool record) { sRecording.store(record); }

std::vector<std::string> TakeDiskSteps()
{
    std::lock_guard<std::mutex> lock(sStepsLock);
    return std::exchange(sSteps, {});
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    static const auto system = System<int (*)(const char*, const char*)>("rename");
    RecordRename(AT_FDCWD, from, AT_FDCWD, to);
    return Step(to) ? system(from, to) : -1;
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept
{
    static const auto system = System<int (*)(int, const char*, int, const char*)>("renameat");
    RecordRename(fromFolder, from, toFolder, to);
    return Step(to) ? system(fromFolder, from, toFolder, to) : -1;
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) noexcept
{
    static const auto system = System<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    if ((flags & RENAME_EXCHANGE) != 0 && sRefuseSwaps.load())
    {
        errno = EINVAL;
        return -1;
    }
    RecordRename(fromFolder, from, toFolder, to);
    return Step(to) ? system(fromFolder, from, toFolder, to, flags) : -1;
}

extern "C" int link(const char* from, const char* to) noexcept
{
    static const auto system = System<int (*)(const char*, const char*)>("link");
    return Step(to) ? system(from, to) : -1;
}

extern "C" int fsync(int fd)
{
    static const auto system = System<int (*)(int)>("fsync");
    if (sRecording.load())
        Record("sync " + Resolved(("/proc/self/fd/" + std::to_string(fd)).c_str()));
    return system(fd);
}

namespace
{
// The locks asked for hold for the file of the descriptor.
bool IsAskedFor(int fd)
{
    std::lock_guard<std::mutex> lock(sLockNameLock);
    if (sLockName.empty())
        return true;
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), path, sizeof(path) - 1);
    if (length <= 0)
        return false;
    path[length] = 0;
    const char* slash = std::strrchr(path, '/');
    return sLockName == (slash ? slash + 1 : path);
}
} // namespace

namespace
{
// Runs the act set for the next lock, taken first so that its own locks
// pass straight through.
void RunBeforeLock()
{
    std::function<void()> act;
    {
        std::lock_guard<std::mutex> lock(sBeforeLockLock);
        act = std::exchange(sBeforeLock, {});
    }
    if (act)
        act();
}

bool IsOpenForWriting(int fd) { return (fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY; }
} // namespace

extern "C" int flock(int fd, int operation) noexcept
{
    static const auto system = System<int (*)(int, int)>("flock");
    if (!IsAskedFor(fd))
        return system(fd, operation);
    RunBeforeLock();
    switch (sLocks.load(std::memory_order_relaxed))
    {
    case eFileLocks::kUnseen:
        return 0;
    case eFileLocks::kUnavailable:
        errno = ENOLCK;
        return -1;
    case eFileLocks::kNeedWriting:
        if ((operation & LOCK_EX) != 0 && !IsOpenForWriting(fd))
        {
            errno = EBADF;
            return -1;
        }
        return system(fd, operation);
    default:
        return system(fd, operation);
    }
}
