/*
 * Serves a mount's paths from a folder on the disk: JoinPath puts the root before a relative path,
 * and the operations hand the resulting native path to the system or the disk helpers. Operations
 * that change the disk first ask MayWrite, with the mount's own path. A safe write runs in two
 * halves: Open makes a temporary through OpenSafeWrite, and the stream's close comes back to
 * CommitTempFile unless a commit group adopts the file. The outcome of many calls goes into the
 * one last-error field, so read it before the next call overwrites it.
 */
#include "base/FileSystemDisk.h"

#include "base/CommitGroup.h"
#include "base/DeletableRoots.h"
#include "base/DiskFiles.h"
#include "base/HeldFiles.h"
#include "base/PathUtils.h"
#include "base/SafeWrite.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace File
{
namespace
{
using tPath = cGenStringFixed<260>;

// Success is judged by the length having grown, so a suffix that added nothing gives false.
// DiscardTemp depends on this: with the bare path it would unlink the file itself.
bool AppendSuffix(cGenString& path, const char* suffix)
{
    const int length = path.Length();
    path.AppendCString(suffix);
    return path.Length() > length;
}

// The path in the mount that a native path below the root names (the
// native path itself where the root is empty); false for one outside it.
bool MountPathOf(const cGenString& root, const char* native, tPath& path)
{
    // With root "/data", "/data/a/b" gives "a/b", while "/database/x" fails because the character
    // after the root is not a slash. The root itself fails too, its next character being the NUL.
    // Reading native[length] stays in bounds because the comparison has already matched that many
    // characters.
    const size_t length = size_t(root.Length());
    if (length == 0)
        path.AssignCStr(native);
    else if (std::strncmp(native, root.CStr(), length) != 0 || native[length] != '/')
        return false;
    else
        path.AssignCStr(native + length + 1);
    return true;
}

// Leaves the stream at its start, where the first read or write belongs. Lengths are int
// throughout, so a 3 GB file is reported as INT_MAX; a stream that cannot seek counts as 0.
int MeasureLength(FILE* handle)
{
    if (std::fseek(handle, 0, SEEK_END) != 0)
        return 0;
    const long end = std::ftell(handle);
    std::fseek(handle, 0, SEEK_SET);
    return end < 0 ? 0 : int(std::min<long>(end, INT_MAX));
}
} // namespace

// Stat keeps just the S_IFMT bits in kind, which is all these macros look at. A default status,
// with kind 0, is neither folder nor file.
bool sFileStatus::IsFolder() const { return S_ISDIR(kind); }
bool sFileStatus::IsFile() const { return S_ISREG(kind); }

cFileSystemDisk::cFileSystemDisk(const char* name, const char* root) : cFileSystem(name), mRoot(root)
{
    // MountPathOf looks for "/" right after the root, so the root must not keep backslashes.
    PathToForwardSlashes(mRoot);
}

bool cFileSystemDisk::JoinPath(const cGenString& path, cGenString& out) const
{
    // The length comparison catches a root that did not fit into out. An empty path names the root
    // itself. On failure out is emptied, so a caller that goes on regardless, as NewIterator does,
    // never works on half a path.
    out.Assign(mRoot);
    if (out.Length() == mRoot.Length() && (path.IsEmpty() || PathAppend(out, path)))
        return true;
    out.AssignCStr("");
    return false;
}

cFile* cFileSystemDisk::Open(const cGenString& path, int mode, uint32_t flags, std::string* heldElsewhere)
{
    SetLastError(kErrorNone);
    // Indexed by mode, with no text for 0; the range check in ok comes before the lookup. Both
    // writing modes empty an existing file as they open it, update included.
    static const char* const kModeTexts[] = {nullptr, "rb", "wb", "w+b"};
    tPath full;
    bool ok = mode >= kModeRead && mode <= kModeUpdate && JoinPath(path, full);
    // A refusal leaves the last error at kErrorNone, so heldElsewhere is what tells it from a
    // failed open.
    if (ok && mode != kModeRead && !MayWrite(path, eFolderWrite::kAt, heldElsewhere))
        return nullptr;
    // Must branch off before OpenFileUTF8, because "wb" would truncate the very file a safe write
    // has to keep until its commit.
    if (ok && mode == kModeWrite && (flags & kFlagSafeWrite))
        return OpenSafeWrite(path, full.CStr(), flags);
    FILE* handle = ok ? OpenFileUTF8(full.CStr(), kModeTexts[mode]) : nullptr;
    if (!handle)
    {
        SetLastError(kErrorNotFound);
        return nullptr;
    }
    const int length = MeasureLength(handle);
    return new cFileDisk(this, this, path.CStr(), length, mode, flags, handle);
}

// A save writes to a temporary file of its own beside the file it replaces,
// so two saves of one file at once never share one. The commit renames it
// over the name, so a link there is replaced, never followed: the file it
// names may be anyone's. A commit group gathering this thread's writes
// decides which file of the document that is (an auto-save's).
cFile* cFileSystemDisk::OpenSafeWrite(const cGenString& path, const char* full, uint32_t flags)
{
    cCommitGroup* group = cCommitGroup::Gathering();
    // The group may redirect the write, so the temporary, the noted errors and the later commit
    // all use target, not full.
    const std::string target = group ? group->WrittenTarget(full) : std::string(full);
    std::string temp;
    const int fd = CreateTemporaryFile(target, temp);
    FILE* handle = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!handle)
    {
        // A folder the user may not write refuses the temporary: the save
        // says so.
        if (group)
            group->NoteWriteError(target, errno);
        // Here the temporary exists but fdopen failed, so no stream owns the descriptor and both
        // must be cleaned up. The cause was noted first because these calls can change errno.
        if (fd >= 0)
        {
            ::unlink(temp.c_str());
            CloseHeld(fd);
        }
        SetLastError(kErrorNotFound);
        return nullptr;
    }
    // The stream keeps this object as its committer and may call CommitTempFile when closed or
    // destroyed, so the file system must outlive it.
    return new cFileDisk(this, this, path.CStr(), 0, kModeWrite, flags, handle, temp, target);
}

bool cFileSystemDisk::Exists(const cGenString& path)
{
    // A missing path is an answer, not an error, so the last error stays clear, unlike in Stat.
    // stat follows links: one whose target is gone does not exist here.
    SetLastError(kErrorNone);
    tPath full;
    struct stat status;
    return JoinPath(path, full) && ::stat(full.CStr(), &status) == 0;
}

bool cFileSystemDisk::Copy(const cGenString& source, const cGenString& target, uint32_t flags,
                           std::string* heldElsewhere)
{
    // Only the target is gated, as the source is not written. A refusal returns before
    // SetLastError, so the field still holds an earlier call's result; CreateFolder, Delete,
    // CommitTemp and Rename do the same.
    if (!MayWrite(target, eFolderWrite::kAt, heldElsewhere))
        return false;
    tPath from, to;
    const bool ok = JoinPath(source, from) && JoinPath(target, to) &&
                    CopyDiskFile(from.CStr(), to.CStr(), (flags & 1u) != 0);
    SetLastError(ok ? kErrorNone : kErrorCopyFailed);
    return ok;
}

bool cFileSystemDisk::CreateFolder(const cGenString& path, std::string* heldElsewhere)
{
    if (!MayWrite(path, eFolderWrite::kAt, heldElsewhere))
        return false;
    tPath full;
    const bool ok = JoinPath(path, full) && CreateFolderTree(full.CStr());
    SetLastError(ok ? kErrorNone : kErrorFolderFailed);
    return ok;
}

void cFileSystemDisk::WalkFolder(const cGenString& path)
{
    cFileSystem::cFileIterator* iterator = NewIterator(path);
    for (bool found = iterator->First(); found; found = iterator->Next())
    {
    }
    delete iterator;
}

bool cFileSystemDisk::Delete(const cGenString& path, std::string* heldElsewhere, std::vector<std::string>* spared)
{
    if (!MayWrite(path, eFolderWrite::kWhole, heldElsewhere))
        return false;
    tPath full;
    std::vector<std::string> left;
    // Inside a folder being saved as one, the delete waits for its commit.
    cCommitGroup* group = cCommitGroup::Gathering();
    // When the group does not adopt the delete, it is carried out at once. An adopted one returns
    // true while the entry is still there, and adds nothing to spared.
    const bool ok = JoinPath(path, full) &&
                    ((group && IsUnderDeletableRoot(full.CStr()) && group->AdoptDelete(full.CStr())) ||
                     DeleteSparingHidden(full.CStr(), spared ? *spared : left));
    SetLastError(ok ? kErrorNone : kErrorFolderFailed);
    return ok;
}

bool cFileSystemDisk::Stat(const cGenString& path, sFileStatus* status)
{
    tPath full;
    struct stat record;
    if (!JoinPath(path, full) || ::stat(full.CStr(), &record) != 0)
    {
        SetLastError(kErrorNotFound);
        return false;
    }
    SetLastError(kErrorNone);
    status->kind = record.st_mode & S_IFMT;
    status->size = uint32_t(record.st_size);
    status->accessTime = record.st_atime;
    status->modifyTime = record.st_mtime;
    status->changeTime = record.st_ctime;
    return true;
}

bool cFileSystemDisk::Describe(cGenString& out, const cGenString& path)
{
    tPath full;
    if (!JoinPath(path, full))
    {
        out.AssignCStr("");
        return false;
    }
    return DescribeFile(full.CStr(), out);
}

float cFileSystemDisk::GetPathValue(const cGenString&) { return 0.0f; }

int cFileSystemDisk::GetFileSize(const cGenString& path)
{
    sFileStatus status;
    // 0 means an empty file or a failed Stat; the last error tells them apart.
    return Stat(path, &status) ? int(status.size) : 0;
}

bool cFileSystemDisk::GetTotalSize(const cGenString& path, uint32_t* bytes, uint32_t* files)
{
    *bytes = 0;
    *files = 0;
    sFileStatus status;
    if (!Stat(path, &status))
        return false;
    if (status.IsFolder())
    {
        tPath full;
        // The result needs no check, since Stat has just joined the same path successfully.
        JoinPath(path, full);
        AccumulateFolderSize(full, bytes, files);
    }
    else
    {
        *bytes = status.size;
        *files = 1;
    }
    return true;
}

bool cFileSystemDisk::CommitTemp(const cGenString& path, bool dropBackup, std::string* heldElsewhere)
{
    if (!MayWrite(path, eFolderWrite::kAt, heldElsewhere))
        return false;
    tPath full;
    bool ok = JoinPath(path, full);
    if (ok)
    {
        // A folder written under its ".tmp" name commits the same way as a file.
        struct stat status;
        const std::string temp = std::string(full.CStr()) + ".tmp";
        // lstat does not follow links, so a link to a folder is committed as a file, as is a
        // temporary that does not exist.
        const bool folder = lstat(temp.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        ok = folder ? CommitSafeFolder(full.CStr(), dropBackup) : CommitSafeWrite(full.CStr(), dropBackup);
    }
    SetLastError(ok ? kErrorNone : kErrorCommitFailed);
    return ok;
}

// A stream opened before another run took the folder commits nothing into
// it: its temporary, its own, goes, and the folder is as that run found it.
bool cFileSystemDisk::CommitTempFile(const char* temp, const char* target, bool dropBackup, std::string* heldElsewhere)
{
    // The gate takes mount paths but the stream holds native ones, hence the way back through
    // MountPathOf. A target outside the root is committed without asking this mount's gate.
    tPath path;
    if (MountPathOf(mRoot, target, path) && !MayWrite(path, eFolderWrite::kAt, heldElsewhere))
    {
        ::unlink(temp);
        return false;
    }
    const bool ok = CommitSafeWriteFrom(temp, target, dropBackup);
    SetLastError(ok ? kErrorNone : kErrorCommitFailed);
    return ok;
}

bool cFileSystemDisk::DiscardTemp(const cGenString& path, std::string* heldElsewhere)
{
    tPath full;
    // The order matters: the gate comes first, and unlink runs only once the suffix is on. False
    // also when there was no temporary to remove.
    return MayWrite(path, eFolderWrite::kAt, heldElsewhere) && JoinPath(path, full) && AppendSuffix(full, ".tmp") &&
           ::unlink(full.CStr()) == 0;
}

bool cFileSystemDisk::Rename(const cGenString& from, const cGenString& to, std::string* heldElsewhere)
{
    // The source is asked about as a whole because everything below it moves away. Both gates are
    // passed before anything changes.
    if (!MayWrite(from, eFolderWrite::kWhole, heldElsewhere) || !MayWrite(to, eFolderWrite::kAt, heldElsewhere))
        return false;
    tPath source, target;
    const bool ok = JoinPath(from, source) && JoinPath(to, target) && RenameNoReplace(source.CStr(), target.CStr());
    // kErrorNotFound stands for every failure here, a target that already exists included.
    SetLastError(ok ? kErrorNone : kErrorNotFound);
    return ok;
}

cFileSystem::cFileIterator* cFileSystemDisk::NewIterator(const cGenString& folder)
{
    SetLastError(kErrorNone);
    tPath full;
    JoinPath(folder, full);
    return new cFileIterator(full.CStr());
}

} // namespace File
