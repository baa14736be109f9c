#include "base/FolderAside.h"

#include "base/CommitGroup.h"
#include "base/DeletableRoots.h"
#include "base/DiskFiles.h"
#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/HeldFiles.h"
#include "base/PathUtils.h"
#include "base/SafeWrite.h"
#include "base/StaleTemporaries.h"
#include "base/Temporaries.h"

#include <cerrno>
#include <unistd.h>

namespace
{
File::cFileSystem* Documents() { return gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr; }

bool NativePath(const cGenString& docPath, cGenStringFixed<260>& native)
{
    File::cFileSystem* documents = Documents();
    if (!documents)
        return false;
    native.Assign(*documents->GetRootPath());
    return PathAppend(native, docPath);
}
} // namespace

cFolderAside::cFolderAside(const cGenString& target)
{
    cGenStringFixed<260> native;
    if (!NativePath(target, native))
    {
        mError = ENAMETOOLONG;
        return;
    }
    if (!Documents()->MayWrite(target, eFolderWrite::kAt, &mHeldElsewhere))
        return;
    mHeld = CreateTemporaryFolder(native.CStr(), mNative);
    if (mHeld < 0)
    {
        mError = errno;
        return;
    }
    mDocPath.Assign(target);
    PathStripToDirectory(mDocPath);
    const cGenString leaf = PathGetFileName(cGenString::ConstructView(mNative.c_str()));
    if (!PathAppend(mDocPath, leaf))
        mDocPath.AssignCStr("");
}

cFolderAside::~cFolderAside()
{
    if (mHeld < 0)
        return;
    // Its marker goes last, so that a kill midway leaves it for the sweep;
    // let go of first: a network mount keeps a file removed while open
    // under a name of its own, which would keep the folder from going.
    DeleteAllButItsLock(mNative);
    CloseHeld(mHeld);
    // Emptied, it holds its marker alone; whatever came meanwhile goes too.
    const std::string marker = mNative + "/" + kTemporaryFolderMarker;
    if (::unlink(marker.c_str()) != 0 || !RemoveEmptiedFolder(mNative.c_str()))
        DeleteFileOrDirectory(mNative.c_str());
}

bool cFolderAside::PathOf(const char* name, cGenString& docPath) const
{
    if (mHeld < 0 || mDocPath.IsEmpty())
        return false;
    docPath.Assign(mDocPath);
    return docPath.Length() == mDocPath.Length() && PathAppend(docPath, cGenString::ConstructView(name));
}

// Whole on the disk before it takes the name, as a save's files are before
// their commit: a power cut never leaves the name on empty or short files.
// Then the name itself is put on the disk.
bool cFolderAside::MoveOut(const char* name, const cGenString& target, std::string* heldElsewhere) const
{
    // What the writes of this thread's commit group synced as they closed
    // is not synced again.
    const cCommitGroup* group = cCommitGroup::Gathering();
    const auto synced = [group](const char* path) { return group && group->IsSynced(path); };
    cGenStringFixed<260> entry, from, to;
    if (!PathOf(name, entry) || !NativePath(entry, from) || !NativePath(target, to) || !SyncTreeToDisk(from, synced) ||
        !Documents()->MayWrite(target, eFolderWrite::kAt, heldElsewhere) || !RenameNoReplace(from.CStr(), to.CStr()))
        return false;
    PathStripToDirectory(to);
    SyncToDisk(to.CStr());
    return true;
}
