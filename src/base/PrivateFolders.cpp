#include "base/PrivateFolders.h"

#include "base/DiskFiles.h"
#include "base/FolderFinder.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;
constexpr mode_t kOthersAccess = S_IRWXG | S_IRWXO;
// The random part mkdtemp fills in.
constexpr const char* kRandomPart = "XXXXXX";
constexpr const char* kUseMark = ".quil-last-used";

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

// Opens a folder that is there already as this user's alone; never makes it.
int OpenOwnFolderAt(int parent, const char* name, std::string& why)
{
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

bool IsOwnRealFolder(int parent, const char* name)
{
    struct stat status;
    return ::fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode) &&
           IsOurs(status.st_uid);
}

// The mark of the user's folder that a start used last: a count above every
// other folder's, so the next start keeps to the folder that holds the
// user's work, whichever name it has. 0 for a folder that was never marked.
uint64_t ReadUseMark(int folder)
{
    const int fd = OpenRegularFileAt(folder, kUseMark, O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return 0;
    char text[24] = {};
    const ssize_t length = ::read(fd, text, sizeof(text) - 1);
    ::close(fd);
    return length > 0 ? std::strtoull(text, nullptr, 10) : 0;
}

// Written aside and renamed over, so a cut-off write leaves the old mark.
void WriteUseMark(int folder, uint64_t count)
{
    const std::string aside = std::string(kUseMark) + ".tmp";
    const int fd =
        ::openat(folder, aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return;
    const std::string text = std::to_string(count) + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    if (!written || ::renameat(folder, aside.c_str(), folder, kUseMark) != 0)
        ::unlinkat(folder, aside.c_str(), 0);
}

// The user's folders an earlier start made, under the fixed name or a
// random one: the one marked as used last, the fixed name among folders
// never marked (the one an unmarked start kept to). Folders of the user's
// that are refused are named in passedOver.
class cEarlierFolders
{
public:
    cEarlierFolders(int shared, const std::string& sharedPath, const std::string& base)
        : mShared(shared)
        , mSharedPath(sharedPath)
        , mBase(base)
    {
    }
    ~cEarlierFolders()
    {
        if (mBest >= 0)
            ::close(mBest);
    }

    void Consider(const char* name, std::string& passedOver)
    {
        std::string why;
        const int fd = OpenOwnFolderAt(mShared, name, why);
        if (fd < 0)
        {
            if (IsOwnRealFolder(mShared, name))
                passedOver += (passedOver.empty() ? "" : ", ") + mSharedPath + "/" + name + " (" + why + ")";
            return;
        }
        const uint64_t mark = ReadUseMark(fd);
        const bool fixed = mBase == name;
        mLatest = std::max(mLatest, mark);
        if (mBest >= 0 && (mark < mBestMark || (mark == mBestMark && !fixed)))
        {
            ::close(fd);
            return;
        }
        if (mBest >= 0)
            ::close(mBest);
        mBest = fd;
        mBestMark = mark;
        mBestName = name;
    }

    // The folder chosen, handed over, or -1.
    int Take(std::string& name)
    {
        name = mBestName;
        return std::exchange(mBest, -1);
    }
    // The mark for the folder this start uses.
    uint64_t NextMark() const { return mLatest + 1; }

private:
    int mShared;
    std::string mSharedPath, mBase;
    int mBest = -1;
    uint64_t mBestMark = 0, mLatest = 0;
    std::string mBestName;
};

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
    return OpenOwnFolderAt(parent, name, why);
}

int OpenPrivateFolderIn(int shared, const std::string& sharedPath, const std::string& base, std::string& name,
                        std::string& passedOver, std::string& why)
{
    // Another user may have held the fixed name at an earlier start, and
    // freed it since: the folder that start used holds the user's work.
    const std::string prefix = base + "-";
    cEarlierFolders earlier(shared, sharedPath, base);
    cFolderFinder finder(sharedPath.c_str());
    for (bool found = finder.First(); found; found = finder.Next())
        if (base == finder.GetName() || IsEarlierFolderName(finder.GetName(), prefix))
            earlier.Consider(finder.GetName(), passedOver);
    int fd = earlier.Take(name);
    if (fd < 0)
    {
        name = base;
        fd = OpenPrivateFolderAt(shared, base.c_str(), why);
    }
    // Another user may have taken the fixed name to keep us out; a name of
    // ours made at random cannot be taken in advance.
    if (fd < 0)
        fd = MakeRandomFolder(shared, sharedPath, prefix, name, why);
    if (fd >= 0)
        WriteUseMark(fd, earlier.NextMark());
    return fd;
}
