/*
 * NativePath puts the mount's root on disk before a path, while InFolder adds no root, so its
 * result stays relative to the mount.
 */
#include "project/ProjectStorage.h"

#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/PathUtils.h"

// The "Doc" mount and the paths of a project's files in it.

File::cFileSystem* ProjectStorage::Documents()
{
    return gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr;
}

bool ProjectStorage::NativePath(File::cFileSystem& documents, const cGenString& path, tPath& native)
{
    native.Assign(*documents.GetRootPath());
    return PathAppend(native, path);
}

ProjectStorage::tPath ProjectStorage::InFolder(const cGenString& folder, const char* name, const char* suffix)
{
    tPath path(folder);
    PathAppend(path, cGenString::ConstructView(name));
    // Joined without a separator: "Package.prj" with ".bak" ends as "Package.prj.bak".
    path.AppendCString(suffix);
    return path;
}
