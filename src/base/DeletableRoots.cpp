#include "base/DeletableRoots.h"

#include "base/DiskFiles.h"
#include "base/FolderFinder.h"
#include "base/PathUtils.h"
#include "base/RecoveryFiles.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int kMaxRoots = 4;
constexpr int kMinDeletePathLength = 7;

cGenStringFixed<260> sRoots[kMaxRoots];
int sRootCount = 0;

// The path with "/" separators, no repeated separators, no "." parts and no
// trailing separator; false when it has a ".." part, which could climb out.
bool Normalise(const char* path, std::string& out)
{
    out.clear();
    const char* p = path;
    if (*p == '/' || *p == '\\')
        out.push_back('/');
    while (*p)
    {
        while (*p == '/' || *p == '\\')
            ++p;
        const char* end = p;
        while (*end && *end != '/' && *end != '\\')
            ++end;
        const std::string_view part(p, size_t(end - p));
        p = end;
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            return false;
        if (!out.empty() && out.back() != '/')
            out.push_back('/');
        out.append(part.data(), part.size());
    }
    return !out.empty();
}

bool IsBelow(const std::string& path, const std::string& root)
{
    if (path.compare(0, root.size(), root) != 0)
        return false;
    return path.size() == root.size() || path[root.size()] == '/' || root == "/";
}

bool Exists(const char* path)
{
    struct stat status;
    return lstat(path, &status) == 0;
}

// 0: outside every root; 1: below a root; 2: a root itself.
int RootRelation(const char* path)
{
    std::string normalPath;
    if (!Normalise(path, normalPath))
        return 0;
    for (int i = 0; i < sRootCount; ++i)
    {
        std::string root;
        if (Normalise(sRoots[i].CStr(), root) && IsBelow(normalPath, root))
            return normalPath.size() == root.size() ? 2 : 1;
    }
    return 0;
}

// Nothing at all counts too: the name went since the folder was refused.
bool HoldsOnlyNamesAMountHides(const char* path)
{
    cFolderFinder entries(path);
    for (bool found = entries.First(); found; found = entries.Next())
    {
        if (!IsNameAMountHides(entries.GetName()))
            return false;
    }
    return entries.WasReadable();
}

// A name another program keeps hidden beside a user's files; a name a
// mount keeps a removed file under goes as the file did.
bool IsAnotherProgramsHiddenName(const char* name)
{
    return IsHiddenName(name) && !IsOwnHiddenName(name) && !IsNameAMountHides(name);
}

// A folder goes once it is empty: rmdir never takes what came meanwhile.
// Where spared is given, another program's hidden entries stay, each told
// there by its path below the folder first given, top characters long.
void DeleteTree(cGenString& folder, bool* ok, std::vector<std::string>* spared, size_t top)
{
    cFolderFinder finder(folder.CStr());
    finder.First();
    if (!finder.WasReadable())
    {
        *ok = false;
        return;
    }
    for (; finder.IsValid(); finder.Next())
    {
        const int length = folder.Length();
        if (!PathAppend(folder, finder.GetName()))
        {
            *ok = false;
            continue;
        }
        // Listed as no folder, it is unlinked without a second look: a
        // folder put in its place since is never unlinked.
        if (spared && IsAnotherProgramsHiddenName(finder.GetName()))
            spared->push_back(folder.CStr() + top + 1);
        else if (finder.IsFolder())
            DeleteTree(folder, ok, spared, top);
        else if (!(IsUnderDeletableRoot(folder.CStr()) && ::unlink(folder.CStr()) == 0) && Exists(folder.CStr()))
            *ok = false;
        folder.Truncate(length);
    }
    if (!RemoveEmptiedFolder(folder.CStr()))
        *ok = false;
}

bool DeleteAt(const char* path, std::vector<std::string>* spared)
{
    // A root itself holds all of the user's files: only what is below it goes.
    if (RootRelation(path) != 1 || int(std::strlen(path)) < kMinDeletePathLength)
        return false;
    struct stat status;
    if (lstat(path, &status) != 0)
        return true;
    if (!S_ISDIR(status.st_mode))
        return DeleteFileSafe(path);
    cGenStringFixed<260> folder(path);
    bool ok = true;
    DeleteTree(folder, &ok, spared, size_t(folder.Length()));
    return ok;
}
} // namespace

bool AddDeletableRoot(const char* folder)
{
    if (sRootCount >= kMaxRoots)
        return false;
    sRoots[sRootCount++].AssignCStr(folder);
    return true;
}

void ClearDeletableRoots()
{
    for (int i = 0; i < sRootCount; ++i)
        sRoots[i].AssignCStr("");
    sRootCount = 0;
}

bool IsUnderDeletableRoot(const char* path) { return RootRelation(path) != 0; }

bool DeleteFileSafe(const char* path)
{
    if (!IsUnderDeletableRoot(path) || IsRealFolder(path))
        return false;
    return ::unlink(path) == 0;
}

bool DeleteFileOrDirectory(const char* path) { return DeleteAt(path, nullptr); }

bool DeleteSparingHidden(const char* path, std::vector<std::string>& spared)
{
    const size_t before = spared.size();
    return DeleteAt(path, &spared) && spared.size() == before;
}

void DeleteFileOrDirectoryRecurse(cGenString& folder, bool* ok) { DeleteTree(folder, ok, nullptr, 0); }

bool RemoveEmptiedFolder(const char* path)
{
    constexpr int kWaits = 1000; // a millisecond each
    for (int waited = 0;; ++waited)
    {
        if (::rmdir(path) == 0)
            return true;
        const int error = errno;
        if ((error != ENOTEMPTY && error != EEXIST) || waited == kWaits || !HoldsOnlyNamesAMountHides(path))
        {
            errno = error;
            return false;
        }
        ::usleep(1000);
    }
}

bool IsNameAMountHides(const char* name)
{
    const std::string_view leaf = name;
    return leaf.rfind(".fuse_hidden", 0) == 0 || leaf.rfind(".nfs", 0) == 0;
}
