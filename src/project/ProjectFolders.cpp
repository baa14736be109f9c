/*
 * Names, makes, checks and clears away project folders in the "Doc" file system. A new project
 * takes a free untitled name and then claims it through the lock, searching again when another run
 * was quicker; failures leave their cause in errno, which DescribeFolderNotMade can put into
 * words. The checks on a folder's saves turn it into a native path first and answer false when
 * there is none. The clean-up finds its folders by name pattern, so new untitled names must keep
 * matching IsUntitledName.
 */
#include "project/ProjectFolders.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>
#include <vector>

#include "base/CommitGroup.h"
#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/PathUtils.h"
#include "base/StaleTemporaries.h"
#include "base/StatusNotice.h"
#include "base/UniqueFileName.h"
#include "project/ProjectLock.h"

namespace
{
constexpr const char* kProjectsFolder = "User/Projects";
constexpr const char* kUntitledPath = "User/Projects/Untitled.prj";
// Numbers after the ones the common renaming gives, for a user who keeps
// every untitled project.
constexpr int kLastUntitledNumber = 9999;

bool HasExtensionNoCase(const cGenString& path, const char* extension)
{
    return strcasecmp(PathGetExtension(path).CStr(), extension) == 0;
}

bool StartsWithNoCase(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// "Untitled*.prj": the name a new project's folder takes.
bool IsUntitledName(const cGenString& name)
{
    return StartsWithNoCase(name.CStr(), "Untitled") && std::strcmp(PathGetExtension(name).CStr(), "prj") == 0;
}

// Another run may take the name found free before this one makes it.
constexpr int kNameAttempts = 16;

using tIterator = std::unique_ptr<File::cFileSystem::cFileIterator>;

// With checkFirst the plain Untitled.prj is taken if free; otherwise the common renaming picks a
// name, and if it finds none, Untitled-100.prj to Untitled-9999.prj are tried. The path is
// overwritten even when this returns false.
bool FreeUntitledName(File::cFileSystem& documents, bool checkFirst, cGenString& path)
{
    path.AssignCStr(kUntitledPath);
    if ((checkFirst && !documents.Exists(path)) || MakeUniqueFileName(path, checkFirst))
        return true;
    for (int number = 100; number <= kLastUntitledNumber; ++number)
    {
        cGenStringFixed<260> candidate;
        candidate.Printf("User/Projects/Untitled-%d.prj", number);
        if (!documents.Exists(candidate))
        {
            path.Assign(candidate);
            return true;
        }
    }
    return false;
}
} // namespace

void GetProjectDisplayName(cGenString& path)
{
    PathStripToFileName(path);
    // Read before the cut below removes the ending: Song.prj.bak becomes Song, then Song.bak,
    // while Song.prj becomes just Song.
    const bool backup = HasExtensionNoCase(path, "bak");
    const int prj = path.FindNoCase(cGenString::ConstructView(".prj"));
    if (prj >= 0)
        path.Truncate(prj);
    if (backup)
        path.AppendCString(".bak");
}

void TellCompletedSave(const cGenString& folder)
{
    cGenStringFixed<260> name(folder);
    GetProjectDisplayName(name);
    PostStatusNotice("Completed the interrupted save of '%s'", name.CStr());
}

bool IsProjectSaveAtWork(const cGenString& folder)
{
    std::string native;
    return NativeProjectPath(folder, native) && IsCommitAtWork(native.c_str());
}

bool MakeNewUntitledProject(cGenString& path, bool checkFirst, cProjectLock& lock)
{
    File::cFileSystem* documents = gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr;
    if (!documents)
    {
        errno = ENOENT;
        return false;
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt)
    {
        if (!FreeUntitledName(*documents, checkFirst, path))
        {
            errno = EEXIST;
            return false;
        }
        if (lock.MakeAndTake(path))
            return true;
        // Only a name another run took meanwhile is worth another try.
        const int error = errno;
        // If the folder exists now, another run made it between the search and MakeAndTake, and
        // the next search passes over it. If it does not, the cause lies elsewhere and another
        // name would not help; errno is put back because Exists may have changed it.
        if (!documents->Exists(path))
        {
            errno = error;
            return false;
        }
    }
    errno = EEXIST;
    return false;
}

void DescribeFolderNotMade(cGenString& text, int error)
{
    const char* cause = error == EEXIST || error == ENOTDIR ? "a file of its name is in the way" : std::strerror(error);
    text.Printf("Couldn't create a folder for the project: %s.", cause);
}

void DescribeOpenElsewhere(cGenString& text, const cGenString& folder)
{
    cGenStringFixed<260> name(folder);
    GetProjectDisplayName(name);
    text.Printf("%s.", cProjectLock::OpenElsewhere(name.CStr(), folder).c_str());
}

bool HoldsNoSaveYet(const cGenString& folder)
{
    std::string native;
    return NativeProjectPath(folder, native) && FolderHoldsNoCommit(native);
}

// False also when the folder has no native path, so false does not prove that something is in it.
bool HoldsNothingButALock(const cGenString& folder)
{
    std::string native;
    return NativeProjectPath(folder, native) && FolderHoldsNothingButALock(native);
}

bool IsEmptyFolder(File::cFileSystem& fileSystem, const cGenString& folder)
{
    File::sFileStatus status;
    if (!fileSystem.Stat(folder, &status) || !status.IsFolder())
        return false;
    tIterator entries(fileSystem.NewIterator(folder));
    // A folder for which no iterator is made counts as not empty.
    return entries && !entries->First();
}

bool FolderHoldsWavFiles(File::cFileSystem& fileSystem, const cGenString& folder)
{
    tIterator entries(fileSystem.NewIterator(folder));
    // Looks at the folder's own entries only; a subfolder named Drums.wav does not count, a file
    // named Kick.WAV does.
    for (bool found = entries && entries->First(); found; found = entries->Next())
        if (!entries->IsFolder() && HasExtensionNoCase(cGenString::ConstructView(entries->GetName()), "wav"))
            return true;
    return false;
}

bool IsUntitledProjectFolder(const cGenString& folder)
{
    const size_t length = std::strlen(kProjectsFolder);
    const char* path = folder.CStr();
    // The slash test keeps out a sibling such as User/ProjectsOld, and the search below for
    // another slash keeps out paths deeper inside a project, such as
    // User/Projects/Untitled.prj/Samples.
    if (std::strncmp(path, kProjectsFolder, length) != 0 || path[length] != '/')
        return false;
    const char* leaf = path + length + 1;
    return !std::strchr(leaf, '/') && IsUntitledName(cGenString::ConstructView(leaf));
}

void DeleteEmptyUntitledProjects(const cGenString& keep)
{
    File::cFileSystem* documents = gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr;
    if (!documents)
        return;
    const cGenString projects = cGenString::ConstructView(kProjectsFolder);
    // The folders are collected first and handed on for deletion after the iterator is gone, so
    // the listing is not changed while it is walked.
    std::vector<cGenStringFixed<260>> untitled;
    {
        tIterator entries(documents->NewIterator(projects));
        for (bool found = entries && entries->First(); found; found = entries->Next())
        {
            const cGenString name = cGenString::ConstructView(entries->GetName());
            if (!entries->IsFolder() || !IsUntitledName(name))
                continue;
            cGenStringFixed<260> folder(projects);
            // The comparison is exact, so keep has to be spelled as User/Projects/ plus the name,
            // in the same case, to spare its folder.
            if (PathAppend(folder, name) && std::strcmp(folder.CStr(), keep.CStr()) != 0)
                untitled.push_back(folder);
        }
    }
    for (const cGenStringFixed<260>& folder : untitled)
        cProjectLock::DeleteWhenUnused(folder, true);
}
