/*
 * Routes a "Mount|path" text to a mounted file system, opens the file there and takes over that
 * mount's last error as its own. The list owns its mounts, and its order decides which one a
 * lookup finds first. The start-up function fills the one global registry, and its counterpart
 * deletes it together with the mounts.
 */
#include "base/FileSystemRegistry.h"

#include "base/DeletableRoots.h"
#include "base/DiskFiles.h"
#include "base/FileSystemDisk.h"
#include "base/RootPaths.h"

#include <cstring>

cFileSystemRegistry* gFileSystemRegistry = nullptr;

cFileSystemRegistry::cFileSystemRegistry() { gFileSystemRegistry = this; }

cFileSystemRegistry::~cFileSystemRegistry() { Shutdown(); }

File::cFileSystem* cFileSystemRegistry::FindFileSystem(const char* text, int* nameLength)
{
    const char* bar = std::strchr(text, '|');
    const int length = bar ? int(bar - text) : int(std::strlen(text));
    if (nameLength)
        *nameLength = length;
    for (File::cFileSystem* fs = mMounts.GetFirst(); fs; fs = fs->GetNext())
    {
        const char* name = fs->GetName();
        // The text may be shorter than the name: "do|a.txt" gives length 2 and finds "Doc", while
        // "Docs" is longer than "Doc" and does not. With nothing before the bar the length is 0,
        // and the first mount matches.
        if (int(std::strlen(name)) >= length && strncasecmp(name, text, size_t(length)) == 0)
            return fs;
    }
    return nullptr;
}

File::cFile* cFileSystemRegistry::Open(const char* mountAndPath, int mode, uint32_t flags)
{
    mLastError = File::kErrorNone;
    int nameLength = 0;
    File::cFileSystem* fs = FindFileSystem(mountAndPath, &nameLength);
    if (!fs)
    {
        mLastError = File::kErrorNotFound;
        return nullptr;
    }
    const char* path = mountAndPath + nameLength;
    // Without a bar the pointer already stands on the final zero, so the mount is asked for an
    // empty path.
    if (*path == '|')
        ++path;
    File::cFile* file = fs->Open(path, mode, flags);
    mLastError = fs->GetLastError();
    return file;
}

File::cFile* cFileSystemRegistry::OpenIn(const char* mountName, const cGenString& path, int mode, uint32_t flags)
{
    mLastError = File::kErrorNone;
    File::cFileSystem* fs = FindFileSystem(mountName);
    if (!fs)
    {
        mLastError = File::kErrorNotFound;
        return nullptr;
    }
    File::cFile* file = fs->Open(path, mode, flags);
    mLastError = fs->GetLastError();
    return file;
}

void cFileSystemRegistry::Mount(File::cFileSystem* fileSystem) { mMounts.PushBack(fileSystem); }

void cFileSystemRegistry::Shutdown()
{
    while (File::cFileSystem* fs = mMounts.PopFront())
        delete fs;
    // A registry built later has put itself in the global pointer, which must then stay.
    if (gFileSystemRegistry == this)
        gFileSystemRegistry = nullptr;
}

void MountProgramFileSystems()
{
    cFileSystemRegistry* registry = gFileSystemRegistry ? gFileSystemRegistry : new cFileSystemRegistry();
    auto* native = new File::cFileSystemDisk("Native", "");
    // An empty root names no folder to guard, so the documents folder is passed explicitly.
    native->GuardHeldFolders(GetDocumentsFolderPath());
    registry->Mount(native);
    registry->Mount(new File::cFileSystemDisk("Res", GetResourceFolderPath()));
    auto* documents = new File::cFileSystemDisk("Doc", GetDocumentsFolderPath());
    documents->GuardHeldFolders();
    registry->Mount(documents);
    registry->Mount(new File::cFileSystemDisk("Tmp", GetTempFolderPath()));
    AddDeletableRoot(GetDocumentsFolderPath());
    AddDeletableRoot(GetTempFolderPath());
    CreateFolderTree(GetTempFolderPath());
    registry->Mount(new File::cFileSystemDisk("Assets", GetAssetsFolderPath()));
    registry->Mount(new File::cFileSystemDisk("Code", GetCodeFolderPath()));
}

void ShutdownProgramFileSystems()
{
    // The destructor also clears the global pointer, so a later start-up creates a new registry.
    delete gFileSystemRegistry;
    ClearDeletableRoots();
}
