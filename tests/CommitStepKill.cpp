#include "CommitStepKill.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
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
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The program's renames, links and syncs reach these first: they count the
// steps of an armed process, keep what a recording asks, and pass every call
// on to the system's own.

namespace
{
std::atomic<int> sStepsLeft{0};
// The kill lands once the step is done rather than as it begins.
std::atomic<bool> sKillAfter{false};
std::atomic<bool> sRefuseSwaps{false};
std::atomic<bool> sRefuseFlags{false};
std::atomic<bool> sRefuseFlagsAndLinks{false};
std::atomic<bool> sHideRemovedOpenFiles{false};
// The files hidden as removed while open, by identity, and their hidden
// names; a close looks for them only while there are some.
std::mutex sHiddenLock;
std::vector<std::pair<std::pair<dev_t, ino_t>, std::string>> sHidden;
std::atomic<bool> sAnyHidden{false};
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

// Whether a hold names the target: its name ("Save.manifest"), or the
// folder it goes into, with a slash ("Kept/").
bool Names(const std::string& hold, const std::string& target)
{
    const size_t slash = target.rfind('/');
    if (hold.empty() || hold.back() != '/')
        return hold == target.substr(slash == std::string::npos ? 0 : slash + 1);
    if (slash == std::string::npos)
        return false;
    const size_t parent = target.rfind('/', slash - 1);
    return target.substr(parent == std::string::npos ? 0 : parent + 1, slash - (parent + 1)) + "/" == hold;
}

// Stops the process at the next hold named, once its target is reached.
void HoldAt(const char* target)
{
    {
        std::lock_guard<std::mutex> lock(sHoldsLock);
        if (sHolds.empty() || !Names(sHolds.front(), target))
            return;
        sHolds.erase(sHolds.begin());
    }
    raise(SIGSTOP);
}

// True when this is the step the kill is armed for, where it lands as asked.
bool IsTheKillsStep(bool done)
{
    return sKillAfter.load(std::memory_order_relaxed) == done && sStepsLeft.load(std::memory_order_relaxed) > 0 &&
           sStepsLeft.fetch_sub(1) == 1;
}

// False, with errno set, when renames are to fail.
bool Step(const char* target)
{
    HoldAt(target);
    if (IsTheKillsStep(false))
        raise(SIGKILL);
    if (const int error = sRenameError.load(std::memory_order_relaxed))
    {
        errno = error;
        return false;
    }
    return true;
}

// The system's answer to a step, passed on where no kill lands once it is done.
int Done(int result)
{
    if (IsTheKillsStep(true))
        raise(SIGKILL);
    return result;
}

template <class tFunction>
tFunction System(const char* name)
{
    return reinterpret_cast<tFunction>(dlsym(RTLD_NEXT, name));
}
} // namespace

void KillAtCommitStep(int step)
{
    sKillAfter.store(false);
    sStepsLeft.store(step);
}

void KillAfterCommitStep(int step)
{
    sKillAfter.store(true);
    sStepsLeft.store(step);
}

void HoldAtRenamesTo(const char* names)
{
    std::lock_guard<std::mutex> lock(sHoldsLock);
    sHolds.clear();
    std::istringstream words(names);
    for (std::string name; words >> name;)
        sHolds.push_back(name);
}

void RefuseRenameSwaps(bool refuse) { sRefuseSwaps.store(refuse); }

void RefuseRenameFlags(bool refuse) { sRefuseFlags.store(refuse); }

void RefuseRenameFlagsAndLinks(bool refuse) { sRefuseFlagsAndLinks.store(refuse); }

void HideFilesRemovedWhileOpen(bool hide) { sHideRemovedOpenFiles.store(hide); }

void FailRenamesWith(int error) { sRenameError.store(error); }

void SetFileLocks(eFileLocks locks, const char* onlyName)
{
    std::lock_guard<std::mutex> lock(sLockNameLock);
    sLockName = onlyName ? onlyName : "";
    sLocks.store(locks);
}

namespace
{
constexpr const char* kFileLocksNames[] = {"real", "unseen", "unavailable", "network"};
constexpr const char* kFolderKindNames[] = {"local", "network", "no-locks"};

eFolderKind ReadFolderKind()
{
    const char* name = std::getenv("QUIL_FOLDER_KIND");
    for (int kind = 0; kind < int(std::size(kFolderKindNames)); ++kind)
        if (name && std::strcmp(name, kFolderKindNames[kind]) == 0)
            return eFolderKind(kind);
    return eFolderKind::kLocal;
}
} // namespace

eFolderKind FolderKindOfRun()
{
    static const eFolderKind kind = ReadFolderKind();
    return kind;
}

const char* FolderKindName(eFolderKind kind) { return kFolderKindNames[int(kind)]; }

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
    return Step(to) ? Done(system(from, to)) : -1;
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept
{
    static const auto system = System<int (*)(int, const char*, int, const char*)>("renameat");
    RecordRename(fromFolder, from, toFolder, to);
    return Step(to) ? Done(system(fromFolder, from, toFolder, to)) : -1;
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) noexcept
{
    static const auto system = System<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    if (((flags & RENAME_EXCHANGE) != 0 && sRefuseSwaps.load()) ||
        (flags != 0 && (sRefuseFlags.load() || sRefuseFlagsAndLinks.load())))
    {
        errno = EINVAL;
        return -1;
    }
    RecordRename(fromFolder, from, toFolder, to);
    return Step(to) ? Done(system(fromFolder, from, toFolder, to, flags)) : -1;
}

extern "C" int link(const char* from, const char* to) noexcept
{
    static const auto system = System<int (*)(const char*, const char*)>("link");
    if (sRefuseFlagsAndLinks.load())
    {
        errno = EPERM;
        return -1;
    }
    return Step(to) ? Done(system(from, to)) : -1;
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept
{
    static const auto system = System<int (*)(int, const char*, int, const char*, int)>("linkat");
    if (sRefuseFlagsAndLinks.load())
    {
        errno = EPERM;
        return -1;
    }
    return Step(to) ? Done(system(fromFolder, from, toFolder, to, flags)) : -1;
}

namespace
{
// A descriptor of this process other than skipped is open on the file.
bool IsOpenHere(std::pair<dev_t, ino_t> file, int skipped)
{
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (!descriptors)
        return false;
    bool open = false;
    while (const dirent* entry = ::readdir(descriptors))
    {
        const int fd = std::atoi(entry->d_name);
        struct stat status;
        if (entry->d_name[0] != '.' && fd != skipped && fd != ::dirfd(descriptors) && ::fstat(fd, &status) == 0 &&
            status.st_dev == file.first && status.st_ino == file.second)
            open = true;
    }
    ::closedir(descriptors);
    return open;
}
} // namespace

extern "C" int unlink(const char* path) noexcept
{
    static const auto system = System<int (*)(const char*)>("unlink");
    struct stat status;
    if (!sHideRemovedOpenFiles.load() || ::lstat(path, &status) != 0 || !S_ISREG(status.st_mode) ||
        !IsOpenHere({status.st_dev, status.st_ino}, -1))
        return system(path);
    static std::atomic<int> count{0};
    const std::string hidden = std::filesystem::path(path).parent_path().string() + "/.fuse_hidden" +
                               std::to_string(++count);
    static const auto rename = System<int (*)(const char*, const char*)>("rename");
    if (rename(path, hidden.c_str()) != 0)
        return -1;
    std::lock_guard<std::mutex> lock(sHiddenLock);
    sHidden.push_back({{status.st_dev, status.st_ino}, hidden});
    sAnyHidden.store(true);
    return 0;
}

extern "C" int close(int fd)
{
    static const auto system = System<int (*)(int)>("close");
    struct stat status;
    if (!sAnyHidden.load() || ::fstat(fd, &status) != 0)
        return system(fd);
    const int closed = system(fd);
    std::lock_guard<std::mutex> lock(sHiddenLock);
    for (auto hidden = sHidden.begin(); hidden != sHidden.end();)
        if (hidden->first == std::make_pair(status.st_dev, status.st_ino) && !IsOpenHere(hidden->first, fd))
        {
            static const auto unlink = System<int (*)(const char*)>("unlink");
            unlink(hidden->second.c_str());
            hidden = sHidden.erase(hidden);
        }
        else
            ++hidden;
    sAnyHidden.store(!sHidden.empty());
    return closed;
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

} // namespace

namespace
{
// A whole-file lock carried out as a record lock, as a network mount's
// client does: the kernel gives its rules.
int RecordLock(int fd, int operation)
{
    struct flock record = {};
    record.l_whence = SEEK_SET;
    record.l_type = (operation & LOCK_UN) != 0 ? F_UNLCK : (operation & LOCK_EX) != 0 ? F_WRLCK : F_RDLCK;
    if (fcntl(fd, (operation & LOCK_NB) != 0 ? F_SETLK : F_SETLKW, &record) == 0)
        return 0;
    if (errno == EAGAIN || errno == EACCES)
        errno = EWOULDBLOCK;
    return -1;
}

// What the folder's kind gives where no test asks otherwise.
eFileLocks LocksOfKind()
{
    switch (FolderKindOfRun())
    {
    case eFolderKind::kNetwork:
        return eFileLocks::kNetwork;
    case eFolderKind::kNoLocks:
        return eFileLocks::kUnavailable;
    default:
        return eFileLocks::kReal;
    }
}
} // namespace

extern "C" int flock(int fd, int operation) noexcept
{
    static const auto system = System<int (*)(int, int)>("flock");
    eFileLocks locks = LocksOfKind();
    if (IsAskedFor(fd))
    {
        RunBeforeLock();
        if (const eFileLocks asked = sLocks.load(std::memory_order_relaxed); asked != eFileLocks::kReal)
            locks = asked;
    }
    switch (locks)
    {
    case eFileLocks::kUnseen:
        return 0;
    case eFileLocks::kUnavailable:
        errno = ENOLCK;
        return -1;
    case eFileLocks::kNetwork:
        return RecordLock(fd, operation);
    default:
        return system(fd, operation);
    }
}
