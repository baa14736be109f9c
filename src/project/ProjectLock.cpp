#include "project/ProjectLock.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "base/CommitGroup.h"
#include "base/DeletableRoots.h"
#include "base/DiskFiles.h"
#include "base/HeldFiles.h"
#include "base/HeldFolderHost.h"
#include "base/LockFile.h"
#include "base/RecoveryFiles.h"
#include "base/SafeWrite.h"
#include "base/StaleTemporaries.h"
#include "project/ProjectPaths.h"

namespace
{
// What a holder writes is a few short lines; more at the name is not ours,
// and another run's bytes are never read whole.
constexpr size_t kHolderBytes = 256;
constexpr char kHolderFormat[] = "process %ld\nhost %s\nsince %lld\n";
// Its fields, read leniently: what is believed is checked against the
// lines written again from them.
constexpr char kHolderPattern[] = "process %ld\nhost %64[!-~]\nsince %lld";
// No Linux kernel gives a process a larger number (its pid_max can be set
// no higher); a holder on this machine above its own pid_max is no process
// here, as kill says.
constexpr long kLargestProcess = 4194304;

using tFolderKey = std::pair<dev_t, ino_t>;
using eTaken = cProjectLock::eTaken;

// The folders this run holds, by their identity on the disk, so that a
// second holder in this run shares the lock instead of meeting it. Taken
// around every change of a lock's holders, so that a lock is never let go
// while another holder of this run takes it; recursive, as the last holder
// may let go inside a take.
std::recursive_mutex sHeldLock;
std::map<tFolderKey, std::weak_ptr<cProjectLock::cHeld>> sHeld;
// The folders whose unguarded open the error output has told, by the name
// it told: once each until the folder is held again.
std::set<std::string> sToldUnguarded;

bool KeyOf(const std::string& native, tFolderKey& key)
{
    struct stat status;
    if (::stat(native.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    key = {status.st_dev, status.st_ino};
    return true;
}

std::string HostName()
{
    char host[256] = {};
    if (::gethostname(host, sizeof(host) - 1) != 0)
        return {};
    return host;
}

// Who holds the lock, for another run to tell the user; a holder that
// cannot write it is still the holder. The line is written over what the
// file held, then the file is cut to its length: a file cut to nothing and
// written again is put on the disk as it is closed, which every take would
// wait for.
void WriteHolder(int fd)
{
    char text[kHolderBytes];
    const int length = std::snprintf(text, sizeof(text), kHolderFormat, long(::getpid()), HostName().c_str(),
                                     static_cast<long long>(std::time(nullptr)));
    if (length <= 0 || size_t(length) >= sizeof(text) || ::pwrite(fd, text, size_t(length), 0) != length)
        return;
    [[maybe_unused]] const int cut = ::ftruncate(fd, length);
}

struct sHolder
{
    long process = 0;
    char host[65] = {};
    long long since = 0;
};

// What another run wrote, believed only where it is what WriteHolder
// writes, byte for byte: each line ended by its newline and nothing after,
// one space after each word, the numbers as written (no sign, no leading
// zero), a host of printable characters and no space, a process from 1 to
// kLargestProcess and a time after 1970. Nothing else names a holder.
bool ReadHolder(const std::string& path, sHolder& holder)
{
    const int fd = OpenRegularFile(path.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return false;
    char text[kHolderBytes + 1] = {};
    const ssize_t length = ::pread(fd, text, kHolderBytes, 0);
    ::close(fd);
    if (length <= 0 || size_t(length) >= kHolderBytes ||
        std::sscanf(text, kHolderPattern, &holder.process, holder.host, &holder.since) != 3 || holder.process < 1 ||
        holder.process > kLargestProcess || holder.since < 1)
        return false;
    char written[kHolderBytes];
    const int writtenLength =
        std::snprintf(written, sizeof(written), kHolderFormat, holder.process, holder.host, holder.since);
    return writtenLength == length && std::memcmp(written, text, size_t(length)) == 0;
}

// A holder on this machine that has ended left its words behind: they name
// no one.
bool IsGone(const sHolder& holder)
{
    return HostName() == holder.host && ::kill(pid_t(holder.process), 0) != 0 && errno == ESRCH;
}

// Where no lock can be had, the lock's file still tells of its holder: one
// naming none (a run killed before its line) or a run here that has ended
// was left by a kill; one naming another computer, which may hold it where
// this one gets no lock, may be at work.
bool NamesNoLiveHolder(const std::string& lockFile)
{
    sHolder holder;
    return !ReadHolder(lockFile, holder) || IsGone(holder);
}

// A project folder made inside a temporary folder aside (an import's), to
// take its name once whole.
bool IsMadeAside(const std::string& native)
{
    const size_t leaf = native.rfind('/');
    const size_t parent = leaf == std::string::npos || leaf == 0 ? std::string::npos : native.rfind('/', leaf - 1);
    return parent != std::string::npos && IsTemporaryName(native.substr(parent + 1, leaf - parent - 1).c_str());
}

// The error output says once per folder (until it is held again) that a
// project is open without its lock, and why: two windows found in one
// project can be told from the log afterwards. A folder made aside is told
// by the name it takes. One this run may not write into is told by its
// opening instead, with what keeps the work (ReadOnlyProjectAlert.h): no
// work of this run can go into it, so there is none for a lock to guard.
void TellUnguarded(const std::string& folder, const char* why, int error)
{
    int refused = 0;
    if (IsFolderReadOnlyHere(folder.c_str(), refused) || !sToldUnguarded.insert(folder).second)
        return;
    std::fprintf(stderr,
                 "Quilwright: project '%s' is open without its lock, so another window may open it too: %s (%s)\n",
                 folder.c_str(), why, std::strerror(error));
}
} // namespace

struct cProjectLock::cHeld
{
    cLockFile file;

    ~cHeld()
    {
        std::lock_guard<std::recursive_mutex> guard(sHeldLock);
        file.Release();
    }
};

namespace
{
// Why a folder went unguarded, for the error output.
struct sUnguarded
{
    const char* why = "";
    int error = 0;
};

eTaken TakeFile(const std::string& path, std::shared_ptr<cProjectLock::cHeld>& held, sUnguarded& unguarded)
{
    auto taking = std::make_shared<cProjectLock::cHeld>();
    switch (taking->file.Take(path))
    {
    case cLockFile::eTaken::kTaken:
        if (taking->file.IsWritable())
            WriteHolder(taking->file.GetDescriptor());
        held = std::move(taking);
        return eTaken::kTaken;
    case cLockFile::eTaken::kHeldElsewhere:
        return eTaken::kHeldElsewhere;
    default:
        unguarded = {taking->file.GetWhy(), taking->file.GetError()};
        return eTaken::kUnguarded;
    }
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
    sUnguarded unguarded;
    if (!held)
        taken = TakeFile(native + "/" + kProjectLockName, held, unguarded);
    if (taken == eTaken::kHeldElsewhere)
        return taken;
    if (taken == eTaken::kUnguarded && !IsMadeAside(native))
        TellUnguarded(native, unguarded.why, unguarded.error);
    else if (taken == eTaken::kTaken)
        sToldUnguarded.erase(native);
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

// A look, not a take: the lock's file is left as it is, as another run, or
// one a kill ended, left it.
bool cProjectLock::IsHeldElsewhere(const cGenString& folder)
{
    std::lock_guard<std::recursive_mutex> guard(sHeldLock);
    std::string native;
    tFolderKey key;
    if (!NativeProjectPath(folder, native) || !KeyOf(native, key))
        return false;
    if (const auto found = sHeld.find(key); found != sHeld.end() && found->second.lock())
        return false;
    return cLockFile::IsHeldByAnother(native + "/" + kProjectLockName);
}

std::string cProjectLock::DescribeHolder(const cGenString& folder)
{
    std::string native;
    tFolderKey key;
    if (!NativeProjectPath(folder, native) || !KeyOf(native, key))
        return {};
    // Held here, the folder has no other holder.
    std::lock_guard<std::recursive_mutex> guard(sHeldLock);
    if (const auto found = sHeld.find(key); found != sHeld.end() && found->second.lock())
        return {};
    sHolder holder;
    if (!ReadHolder(native + "/" + kProjectLockName, holder) || IsGone(holder))
        return {};
    const std::string process = "(process " + std::to_string(holder.process) + ")";
    // On this computer the user looks for a window; on another, for the
    // computer first, by the short name its users call it, so that the words
    // fit an alert's line.
    const std::string host = holder.host;
    if (host == HostName())
        return "another Quilwright window " + process;
    return "Quilwright on '" + host.substr(0, host.find('.', 1)) + "' " + process;
}

std::string cProjectLock::WhereOpen(const cGenString& folder)
{
    const std::string holder = DescribeHolder(folder);
    return holder.empty() ? "another Quilwright window" : holder;
}

std::string cProjectLock::OpenElsewhere(const std::string& name, const cGenString& folder)
{
    return "'" + name + "' is open in " + WhereOpen(folder);
}

namespace
{
// No project path is longer: a folder deeper than this is opened by no run.
constexpr size_t kLongestProjectPath = 259;

// Only the lock's file tells a folder that may be held: a probe of any
// other would make one in it. The folder at path, from the folder open at
// base.
bool HasLockFile(int base, const std::string& path = ".")
{
    return ::faccessat(base, (path + "/" + kProjectLockName).c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0;
}

// A lock another run holds lies in the folder (a "Doc" path): asked of the
// disk once in an act (cHeldFolderAct), whose writes walk up through the
// same folders again and again.
bool HoldsALockOfAnotherRun(const std::string& folder)
{
    bool held = false;
    if (cHeldFolderAct::Recall(folder, held))
        return held;
    const cGenString view = cGenString::ConstructView(folder.c_str());
    std::string native;
    held = NativeProjectPath(view, native) && HasLockFile(AT_FDCWD, native) && cProjectLock::IsHeldElsewhere(view);
    cHeldFolderAct::Keep(folder, held);
    return held;
}

// Last written within the quiet time before this run's start.
bool IsRecent(const std::string& native)
{
    struct stat status;
    return ::stat(native.c_str(), &status) == 0 && !IsBeforeQuietTime(status.st_mtim, true);
}

bool IsFolderAt(int parent, const dirent& entry)
{
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_DIR;
    struct stat status;
    return ::fstatat(parent, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
}

// The folder open at fd (taken over), at path in the "Doc" mount, and every
// folder below it.
bool IsAnyHeldWithin(int fd, const std::string& path, std::string& held)
{
    if (HasLockFile(fd) && cProjectLock::IsHeldElsewhere(cGenString::ConstructView(path.c_str())))
    {
        ::close(fd);
        held = path;
        return true;
    }
    DIR* folder = ::fdopendir(fd);
    if (!folder)
    {
        ::close(fd);
        return false;
    }
    bool found = false;
    while (const dirent* entry = ::readdir(folder))
    {
        const std::string name = entry->d_name;
        const std::string inner = path + "/" + name;
        if (name == "." || name == ".." || inner.size() > kLongestProjectPath || !IsFolderAt(::dirfd(folder), *entry))
            continue;
        const int child = ::openat(::dirfd(folder), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0 && IsAnyHeldWithin(child, inner, held))
        {
            found = true;
            break;
        }
    }
    ::closedir(folder);
    return found;
}
} // namespace

bool cProjectLock::IsAnyHeldElsewhereWithin(const cGenString& folder, std::string& held)
{
    std::string native;
    if (folder.IsEmpty() || !NativeProjectPath(folder, native))
        return false;
    const int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return fd >= 0 && IsAnyHeldWithin(fd, folder.CStr(), held);
}

bool cProjectLock::MakeAndTake(const cGenString& folder, std::string* heldElsewhere)
{
    std::string native;
    std::string aside;
    if (!NativeProjectPath(folder, native))
    {
        errno = ENAMETOOLONG;
        return false;
    }
    // Made aside in the folder it goes into, so asked first: nothing of it
    // goes into a project another window has open.
    std::string heldProject;
    if (IsInsideHeldElsewhere(folder, heldProject))
    {
        if (heldElsewhere)
            *heldElsewhere = heldProject;
        errno = EBUSY;
        return false;
    }
    const int marker = CreateTemporaryFolder(native, aside);
    if (marker < 0)
        return false;
    std::shared_ptr<cHeld> held;
    sUnguarded unguarded;
    const eTaken taken = TakeFile(aside + "/" + kProjectLockName, held, unguarded);
    // Its marker gave the folder to the sweep while aside; in place it is
    // the project's, and a kill before the rename leaves one the sweep
    // still knows as a temporary holding only a lock. Closed before it
    // goes: a network mount keeps a file removed while open under a name
    // of its own until it is closed.
    CloseHeld(marker);
    ::unlink((aside + "/" + kTemporaryFolderMarker).c_str());
    std::lock_guard<std::recursive_mutex> guard(sHeldLock);
    tFolderKey key;
    const bool placed = taken != eTaken::kHeldElsewhere && RenameNoReplace(aside.c_str(), native.c_str()) &&
                        KeyOf(native, key);
    if (!placed)
    {
        const int error = taken == eTaken::kHeldElsewhere ? EBUSY : errno;
        held.reset();
        RemoveEmptiedFolder(aside.c_str());
        errno = error;
        return false;
    }
    Release();
    if (taken == eTaken::kUnguarded)
        TellUnguarded(native, unguarded.why, unguarded.error);
    if (held)
    {
        held->file.Follow(native + "/" + kProjectLockName);
        sHeld[key] = held;
    }
    mHeld = std::move(held);
    mFolder = folder.CStr();
    return true;
}

void cProjectLock::Follow(const cGenString& folder)
{
    std::lock_guard<std::recursive_mutex> guard(sHeldLock);
    std::string native;
    if (mFolder.empty() || !NativeProjectPath(folder, native))
        return;
    if (mHeld)
        mHeld->file.Follow(native + "/" + kProjectLockName);
    else
        // Opened unguarded aside, it is told by its name now, as a take there
        // finds it.
        Take(folder);
    mFolder = folder.CStr();
}

bool cProjectLock::DeleteWhenUnused(const cGenString& folder, bool leaveRecent)
{
    std::lock_guard<std::recursive_mutex> guard(sHeldLock);
    std::string native;
    tFolderKey key;
    if (!NativeProjectPath(folder, native) || !KeyOf(native, key) || !FolderHoldsNothingButALock(native))
        return false;
    const auto here = sHeld.find(key);
    if (here != sHeld.end() && here->second.lock())
        return false;
    std::shared_ptr<cHeld> held;
    sUnguarded unguarded;
    const std::string lockFile = native + "/" + kProjectLockName;
    const eTaken taken = TakeFile(lockFile, held, unguarded);
    const bool unguardedAndLeft = taken == eTaken::kUnguarded &&
                                  ((leaveRecent && IsRecent(native)) || !NamesNoLiveHolder(lockFile));
    if (taken == eTaken::kHeldElsewhere || unguardedAndLeft || !FolderHoldsNothingButALock(native) ||
        !RemoveUnheldCommitLock(native.c_str()))
        return false;
    // The lock goes first: a run that comes for the folder meanwhile makes
    // a new one, and the folder stays. Where no lock can be had, a lock's
    // file naming no live holder is a killed run's: it goes too.
    held.reset();
    if (taken == eTaken::kUnguarded)
        ::unlink(lockFile.c_str());
    return RemoveEmptiedFolder(native.c_str());
}

bool cProjectLock::IsInsideHeldElsewhere(const cGenString& path, std::string& held)
{
    std::string folder = path.CStr();
    for (size_t cut = folder.rfind('/'); cut != std::string::npos; cut = folder.rfind('/'))
    {
        folder.resize(cut);
        if (HoldsALockOfAnotherRun(folder))
        {
            held = folder;
            return true;
        }
    }
    return false;
}

bool cProjectLock::IsAtOrInsideHeldElsewhere(const cGenString& path, std::string& held)
{
    std::string native;
    struct stat status;
    if (HoldsALockOfAnotherRun(path.CStr()) && NativeProjectPath(path, native) &&
        ::lstat(native.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
    {
        held = path.CStr();
        return true;
    }
    return IsInsideHeldElsewhere(path, held);
}
