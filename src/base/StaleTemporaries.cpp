#include "base/StaleTemporaries.h"

#include "base/CommitGroup.h"
#include "base/DeletableRoots.h"
#include "base/DiskFiles.h"
#include "base/RecoveryFiles.h"
#include "base/Temporaries.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// Deeper trees are not the program's; a loop of bind mounts cannot trap the walk.
constexpr int kMaxDepth = 32;

struct cEntry
{
    std::string name;
    unsigned char type; // as the listing gives it; DT_UNKNOWN on some file systems
};

std::vector<cEntry> ListFolder(const std::string& folder)
{
    std::vector<cEntry> entries;
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), &::closedir);
    if (!listing)
        return entries;
    while (const dirent* entry = ::readdir(listing.get()))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            entries.push_back({entry->d_name, entry->d_type});
    return entries;
}

// The file whose lock tells whether a temporary's writer is at work: the
// temporary itself, or a folder's marker, or in a new project's folder made
// aside, which holds nothing but a lock before it goes into place, that
// lock; empty for a folder with nothing to hold.
std::string LockedFileOf(const std::string& path, bool folder)
{
    if (!folder)
        return path;
    struct stat status;
    const std::string marker = path + "/" + kTemporaryFolderMarker;
    if (::lstat(marker.c_str(), &status) == 0)
        return marker;
    const std::string lock = path + "/" + kProjectLockName;
    return ::lstat(lock.c_str(), &status) == 0 ? lock : std::string();
}

// True when no writer holds it: the lock taken goes to held (-1 where
// there was nothing to lock) and stays until it is closed, so no writer can
// take it up meanwhile. Opened for writing, as a network mount locks only
// such a file; one this process holds is not opened (HeldFiles.h). Where the
// file system has no locks the quiet time alone tells. Opened without
// waiting, as a pipe put there meanwhile would wait for a writer.
bool HoldIfUnheld(const std::string& path, bool folder, int& held)
{
    held = -1;
    const std::string locked = LockedFileOf(path, folder);
    if (locked.empty())
        return true;
    int fd = OpenRegularFile(locked.c_str(), O_RDWR | O_NOFOLLOW);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = OpenRegularFile(locked.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
    {
        ::close(fd);
        return false;
    }
    held = fd;
    return true;
}

// A folder is ours to remove when it holds the marker we write first; one
// that holds nothing but a lock (a new project's folder made aside holds
// one before it goes into place) holds nothing to lose. Any other is left:
// it may be the user's.
bool IsOurFolder(const std::string& path)
{
    struct stat marker;
    return (::lstat((path + "/" + kTemporaryFolderMarker).c_str(), &marker) == 0 && S_ISREG(marker.st_mode)) ||
           FolderHoldsNothingButALock(path);
}

// What is held goes last, once closed: a FUSE or network mount keeps a file
// removed while open under a hidden name of its own until it is closed, and
// the folder would stay.
bool DeleteHeldFolder(const std::string& path, int& held)
{
    DeleteAllButItsLock(path);
    if (held >= 0)
        ::close(held);
    held = -1;
    return DeleteFileOrDirectory(path.c_str());
}

bool RemoveIfStale(const std::string& path, const struct stat& status)
{
    const bool folder = S_ISDIR(status.st_mode);
    if ((!folder && !S_ISREG(status.st_mode)) || !IsBeforeQuietTime(status.st_mtim, true))
        return false;
    int held = -1;
    if (!HoldIfUnheld(path, folder, held))
        return false;
    bool removed = false;
    if (!folder)
        removed = ::unlink(path.c_str()) == 0;
    else if (IsOurFolder(path))
        removed = DeleteHeldFolder(path, held);
    if (held >= 0)
        ::close(held);
    return removed;
}

// The folder's interrupted commit, finished when its writer is gone; true
// while one stays pending, whose temporaries it still needs.
bool FinishCommitIn(const std::string& folder, sSweepReport& report)
{
    const sInterruptedCommit found = FinishInterruptedCommit(folder.c_str(), true);
    switch (found.state)
    {
    case eInterruptedCommit::kFinished:
        report.completed.push_back(folder);
        return false;
    case eInterruptedCommit::kForeign:
        report.foreign.push_back(folder + "/" + kCommitJournalName);
        return false;
    case eInterruptedCommit::kPending:
    case eInterruptedCommit::kFailed:
        return true;
    default:
        return false;
    }
}

bool IsLockName(const char* name)
{
    return std::strcmp(name, kProjectLockName) == 0 || std::strcmp(name, kCommitLockName) == 0;
}

// True for an existing folder each of whose entries the test passes.
template <class F>
bool FolderHoldsOnly(const std::string& folder, F passes)
{
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), &::closedir);
    while (const dirent* entry = listing ? ::readdir(listing.get()) : nullptr)
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0 && !passes(entry->d_name))
            return false;
    return listing != nullptr;
}

void Sweep(const std::string& folder, int depth, sSweepReport& report)
{
    if (depth > kMaxDepth)
        return;
    const bool pending = FinishCommitIn(folder, report);
    for (const cEntry& entry : ListFolder(folder))
    {
        const bool temporary = IsTemporaryName(entry.name.c_str());
        // Only what may be a temporary or a folder is looked at closer: a
        // large library of samples costs a listing, not a look-up per file.
        if (!temporary && entry.type != DT_DIR && entry.type != DT_UNKNOWN)
            continue;
        const std::string path = folder + "/" + entry.name;
        struct stat status;
        if (::lstat(path.c_str(), &status) != 0)
            continue;
        if (temporary)
            report.removed += !pending && RemoveIfStale(path, status) ? 1 : 0;
        else if (S_ISDIR(status.st_mode))
            Sweep(path, depth + 1, report);
    }
}
} // namespace

void DeleteAllButItsLock(const std::string& folder)
{
    // The lock LockedFileOf would find, told by the listing's names.
    const std::vector<cEntry> entries = ListFolder(folder);
    const auto listed = [&](const char* name) {
        return std::any_of(entries.begin(), entries.end(), [&](const cEntry& entry) { return entry.name == name; });
    };
    const char* locked = listed(kTemporaryFolderMarker) ? kTemporaryFolderMarker
                         : listed(kProjectLockName)     ? kProjectLockName
                                                        : "";
    for (const cEntry& entry : entries)
        if (entry.name != locked)
            DeleteFileOrDirectory((folder + "/" + entry.name).c_str());
}

bool FolderHoldsNothingButALock(const std::string& folder) { return FolderHoldsOnly(folder, IsLockName); }

bool FolderHoldsNoCommit(const std::string& folder)
{
    return FolderHoldsOnly(folder, [](const char* name) { return IsLockName(name) || IsTemporaryName(name); });
}

sSweepReport SweepStaleTemporaries(const char* folder)
{
    sSweepReport report;
    std::string root(folder);
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    if (!root.empty())
        Sweep(root, 0, report);
    return report;
}
