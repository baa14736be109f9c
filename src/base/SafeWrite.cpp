#include "base/SafeWrite.h"

#include "base/DeletableRoots.h"
#include "base/DiskFiles.h"
#include "base/HeldFiles.h"
#include "base/NameReservation.h"
#include "base/Temporaries.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
bool RemoveIfPresent(const char* path) { return ::unlink(path) == 0 || errno == ENOENT; }

bool IsLater(const timespec& a, const timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// No writer holds the temporary folder: its marker, which the writer holds
// locked (a folder cannot be locked on a network mount), takes a lock that
// a writer's would refuse; one this process holds is not opened (EBUSY).
// Where the file system gives no lock, only a folder last written before
// the quiet time is taken as its writer's, who may be at work unseen until
// then.
bool IsUnheldFolder(const std::string& path)
{
    const std::string marker = path + "/" + kTemporaryFolderMarker;
    const int fd = OpenRegularFile(marker.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT;
    bool unheld = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    struct stat status;
    if (!unheld && errno != EWOULDBLOCK)
        unheld = ::stat(path.c_str(), &status) == 0 && IsBeforeQuietTime(status.st_mtim, false);
    ::close(fd);
    return unheld;
}

// What a commit of the folder may have left beside it: the fixed names, and
// the temporaries of writers no longer at work.
std::vector<std::string> FolderCandidates(const std::string& path)
{
    std::vector<std::string> candidates = {path + ".tmp", path + ".bak"};
    const size_t slash = path.find_last_of('/');
    const std::string parent = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(parent.c_str()), &::closedir);
    while (const dirent* entry = listing ? ::readdir(listing.get()) : nullptr)
    {
        std::string target;
        const std::string candidate = parent + "/" + entry->d_name;
        if (IsTemporaryName(entry->d_name, &target) && target == leaf && IsUnheldFolder(candidate))
            candidates.push_back(candidate);
    }
    return candidates;
}

void MarkFolder(const std::string& folder)
{
    const int marker =
        ::open((folder + "/" + kTemporaryFolderMarker).c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (marker >= 0)
        ::close(marker);
}

// A folder under its own name again is no temporary; true in any case.
bool UnmarkFolder(const std::string& folder)
{
    ::unlink((folder + "/" + kTemporaryFolderMarker).c_str());
    return true;
}

// Where folders cannot change places in one step: the old one becomes the
// backup, then the new one takes the name; a failure puts the old one back.
bool MoveAsideAndIn(const char* temp, const char* path, const std::string& backup)
{
    if (!DeleteFileOrDirectory(backup.c_str()) || std::rename(path, backup.c_str()) != 0)
        return false;
    if (std::rename(temp, path) == 0)
        return true;
    std::rename(backup.c_str(), path);
    return false;
}

// The file as it is now becomes the backup while staying in place: a second
// name for the same data, or a copy where the file system has no links. A
// link at the name is kept as the backup itself, not followed.
bool KeepBackup(const char* path, const char* backup)
{
    struct stat status;
    if (lstat(backup, &status) == 0 && S_ISDIR(status.st_mode))
        return false;
    if (!RemoveIfPresent(backup))
        return false;
    if (::link(path, backup) == 0)
        return true;
    if (CopyFileBytes(path, backup))
        return true;
    ::unlink(backup);
    return false;
}

// The temporary is a file, and what it replaces is no folder.
bool CanCommit(const char* temp, const char* path, bool& hasTarget)
{
    struct stat status;
    if (lstat(temp, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    hasTarget = lstat(path, &status) == 0;
    return !hasTarget || !S_ISDIR(status.st_mode);
}
// Moves a finished copy into place; without overwrite an existing target is
// never replaced.
bool MoveIntoPlace(const char* temp, const char* target, bool overwrite)
{
    return overwrite ? std::rename(temp, target) == 0 : RenameNoReplace(temp, target);
}
} // namespace

bool RenameNoReplace(const char* from, const char* to) { return RenameNoReplaceAt(AT_FDCWD, from, AT_FDCWD, to); }

bool RenameNoReplaceAt(int fromFolder, const char* from, int toFolder, const char* to)
{
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the no-replace rename (exFAT or NTFS through
    // FUSE, a network mount): a hard link never replaces, so a file where
    // the mount makes them takes the new name as a second one first.
    struct stat source;
    if (::fstatat(fromFolder, from, &source, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISDIR(source.st_mode))
    {
        if (::linkat(fromFolder, from, toFolder, to, 0) == 0)
        {
            if (::unlinkat(fromFolder, from, 0) == 0)
                return true;
            const int error = errno;
            ::unlinkat(toFolder, to, 0);
            errno = error;
            return false;
        }
        if (errno != EPERM && errno != EMLINK && errno != ENOSYS && errno != EOPNOTSUPP)
            return false;
    }
    // Nor hard links (exFAT), or a folder: under the name's reservation.
    return MoveUnderReservation(fromFolder, from, toFolder, to);
}

bool CommitSafeWrite(const char* path, bool dropBackup)
{
    return CommitSafeWriteFrom((std::string(path) + ".tmp").c_str(), path, dropBackup);
}

bool CommitSafeWriteLeavingBackup(const char* temp, const char* path, const char* aside)
{
    bool hasTarget = false;
    if (!CanCommit(temp, path, hasTarget))
        return false;
    if (hasTarget && aside && !KeepBackup(path, (std::string(path) + aside).c_str()))
        return false;
    return std::rename(temp, path) == 0;
}

bool CommitSafeWriteFrom(const char* temp, const char* path, bool dropBackup)
{
    errno = 0;
    const std::string backup = std::string(path) + ".bak";
    bool hasTarget = false;
    if (!CanCommit(temp, path, hasTarget))
        return false;
    if (hasTarget && !dropBackup && !KeepBackup(path, backup.c_str()))
        return false;
    if (std::rename(temp, path) != 0)
        return false;
    if (dropBackup)
        RemoveIfPresent(backup.c_str());
    return true;
}

bool CommitSafeFolder(const char* path, bool dropBackup)
{
    return CommitSafeFolderFrom((std::string(path) + ".tmp").c_str(), path, dropBackup);
}

bool CommitSafeFolderFrom(const char* temp, const char* path, bool dropBackup)
{
    const std::string backup = std::string(path) + ".bak";
    struct stat status;
    if (lstat(temp, &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    if (lstat(path, &status) != 0)
        return RenameNoReplace(temp, path) && UnmarkFolder(path);
    if (!S_ISDIR(status.st_mode))
        return false;
    // The old folder takes the temporary's name for a moment: marked first,
    // so a kill meanwhile leaves it to the start-up sweep.
    MarkFolder(path);
    if (::renameat2(AT_FDCWD, temp, AT_FDCWD, path, RENAME_EXCHANGE) == 0)
    {
        UnmarkFolder(path);
        // The old folder now has the temporary's name.
        if (dropBackup || !DeleteFileOrDirectory(backup.c_str()) || std::rename(temp, backup.c_str()) != 0)
            DeleteFileOrDirectory(temp);
        else
            UnmarkFolder(backup);
        return true;
    }
    const bool moved = (errno == EINVAL || errno == ENOSYS) && MoveAsideAndIn(temp, path, backup);
    UnmarkFolder(path);
    if (!moved)
        return false;
    if (dropBackup)
        DeleteFileOrDirectory(backup.c_str());
    else
        UnmarkFolder(backup);
    return true;
}

bool RecoverMissingFolder(const char* path, const char* mainFile, std::string* from)
{
    struct stat status;
    if (lstat(path, &status) == 0 || errno != ENOENT)
        return false;
    std::string best;
    timespec newest{};
    for (const std::string& candidate : FolderCandidates(path))
    {
        struct stat main;
        if (lstat(candidate.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
            lstat((candidate + "/" + mainFile).c_str(), &main) != 0 || !S_ISREG(main.st_mode))
            continue;
        if (best.empty() || IsLater(main.st_mtim, newest))
        {
            best = candidate;
            newest = main.st_mtim;
        }
    }
    if (best.empty() || !RenameNoReplace(best.c_str(), path))
        return false;
    UnmarkFolder(path);
    if (from)
        *from = best;
    return true;
}

bool CopyDiskFile(const char* source, const char* target, bool overwrite)
{
    struct stat status;
    if (::stat(source, &status) != 0 || !S_ISREG(status.st_mode) || IsSameFile(source, target))
        return false;
    if (::stat(target, &status) == 0)
    {
        // Overwriting deletes the old target: only where deleting is allowed.
        if (!overwrite || S_ISDIR(status.st_mode) || !IsUnderDeletableRoot(target))
            return false;
    }
    std::string temp;
    const int fd = CreateTemporaryFile(target, temp);
    FILE* to = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!to)
    {
        if (fd >= 0)
        {
            ::unlink(temp.c_str());
            CloseHeld(fd);
        }
        return false;
    }
    // Moved into place while still open, so it is never an unheld temporary;
    // under the target's name it is no temporary at work.
    bool ok = CopyFileInto(source, to) && ::fsync(fd) == 0;
    if (ok)
        ForgetHeld(fd);
    ok = ok && MoveIntoPlace(temp.c_str(), target, overwrite);
    if (!ok)
        ::unlink(temp.c_str());
    ok = CloseHeldStream(to) == 0 && ok;
    return ok;
}
