#include "base/PrivateFolders.h"

#include "base/FolderFinder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;
constexpr mode_t kOthersAccess = S_IRWXG | S_IRWXO;
// The random part mkdtemp fills in.
constexpr const char* kRandomPart = "XXXXXX";

bool IsOurs(uid_t owner) { return owner == ::geteuid(); }

// A folder of root's or ours that no one else can move entries of.
bool IsSteady(const struct stat& status)
{
    return (status.st_uid == 0 || IsOurs(status.st_uid)) &&
           ((status.st_mode & kOthersWrite) == 0 || (status.st_mode & S_ISVTX) != 0);
}

bool Fail(std::string& why, const std::string& reason, int fd = -1)
{
    if (fd >= 0)
        ::close(fd);
    why = reason;
    return false;
}

// Steps from one open folder to the next level; the folder before is closed.
int StepDown(int folder, const std::string& name, const std::string& path, std::string& why)
{
    const int next = ::openat(folder, name.c_str(), kFolderFlags);
    const int error = errno;
    ::close(folder);
    struct stat status;
    if (next < 0)
        Fail(why, path + ": " + std::strerror(error));
    else if (::fstat(next, &status) != 0 || !IsSteady(status))
        Fail(why, path + " can be changed by another user", next);
    else
        return next;
    return -1;
}

// Whether the open folder is ours alone now; others' reading is taken away.
bool MakeOwnFolderPrivate(int fd, std::string& why)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return Fail(why, std::strerror(errno));
    if (!IsOurs(status.st_uid))
        return Fail(why, "it is another user's folder");
    if ((status.st_mode & kOthersWrite) != 0)
        return Fail(why, "other users can write into it");
    if ((status.st_mode & kOthersAccess) != 0 && ::fchmod(fd, status.st_mode & S_IRWXU) != 0)
        return Fail(why, std::strerror(errno));
    return true;
}

bool IsEarlierFolderName(const char* name, const std::string& prefix)
{
    return std::strncmp(name, prefix.c_str(), prefix.size()) == 0 &&
           std::strlen(name) == prefix.size() + std::strlen(kRandomPart);
}

// A folder of ours that an earlier start made with a random name.
int OpenEarlierFolder(int shared, const std::string& sharedPath, const std::string& prefix, std::string& name)
{
    cFolderFinder finder(sharedPath.c_str());
    for (bool found = finder.First(); found; found = finder.Next())
    {
        std::string ignored;
        const int fd =
            IsEarlierFolderName(finder.GetName(), prefix) ? OpenPrivateFolderAt(shared, finder.GetName(), ignored) : -1;
        if (fd >= 0)
        {
            name = finder.GetName();
            return fd;
        }
    }
    return -1;
}

int MakeRandomFolder(int shared, const std::string& sharedPath, const std::string& prefix, std::string& name,
                     std::string& why)
{
    std::string pattern = sharedPath + "/" + prefix + kRandomPart;
    if (!::mkdtemp(pattern.data()))
    {
        Fail(why, std::strerror(errno));
        return -1;
    }
    name = pattern.substr(sharedPath.size() + 1);
    return OpenPrivateFolderAt(shared, name.c_str(), why);
}
} // namespace

int OpenSteadyFolder(const char* path, std::string& steady, std::string& why)
{
    char* resolved = ::realpath(path, nullptr);
    if (!resolved)
    {
        Fail(why, std::string(path) + ": " + std::strerror(errno));
        return -1;
    }
    steady = resolved;
    std::free(resolved);
    int folder = ::open("/", kFolderFlags);
    struct stat status;
    if (folder < 0 || ::fstat(folder, &status) != 0 || !IsSteady(status))
    {
        Fail(why, "/ can be changed by another user", folder);
        return -1;
    }
    for (size_t start = 1; folder >= 0 && start < steady.size();)
    {
        const size_t end = std::min(steady.find('/', start), steady.size());
        folder = StepDown(folder, steady.substr(start, end - start), steady.substr(0, end), why);
        start = end + 1;
    }
    return folder;
}

int OpenPrivateFolderAt(int parent, const char* name, std::string& why)
{
    if (::mkdirat(parent, name, S_IRWXU) != 0 && errno != EEXIST)
    {
        Fail(why, std::strerror(errno));
        return -1;
    }
    // Not followed: a link here could name any folder.
    const int fd = ::openat(parent, name, kFolderFlags);
    if (fd < 0)
    {
        Fail(why, errno == ELOOP || errno == ENOTDIR ? "it is not a folder" : std::strerror(errno));
        return -1;
    }
    if (MakeOwnFolderPrivate(fd, why))
        return fd;
    ::close(fd);
    return -1;
}

int OpenPrivateFolderIn(int shared, const std::string& sharedPath, const std::string& base, std::string& name,
                        std::string& why)
{
    name = base;
    int fd = OpenPrivateFolderAt(shared, base.c_str(), why);
    if (fd >= 0)
        return fd;
    // Another user may have taken the fixed name to keep us out; a name of
    // ours made at random cannot be taken in advance.
    const std::string prefix = base + "-";
    fd = OpenEarlierFolder(shared, sharedPath, prefix, name);
    return fd >= 0 ? fd : MakeRandomFolder(shared, sharedPath, prefix, name, why);
}
