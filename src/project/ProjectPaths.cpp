/*
 * Turns a folder of the "Doc" mount into a disk path, built in a fixed buffer so that native
 * changes only on success.
 */
#include "project/ProjectPaths.h"

#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/PathUtils.h"

bool NativeProjectPath(const cGenString& folder, std::string& native)
{
    File::cFileSystem* documents = gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr;
    cGenStringFixed<520> path;
    if (!documents)
        return false;
    path.Assign(*documents->GetRootPath());
    if (!PathAppend(path, folder))
        return false;
    native = path.CStr();
    return true;
}
