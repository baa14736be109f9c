#pragma once

#include <functional>
#include <string>
#include <vector>

// The program's renames, links, syncs and file locks go through stand-ins in
// CommitStepKill.cpp, linked into a test program, which count them and can
// make them behave as other machines and file systems would.

// The process kills itself (SIGKILL) on entering its step-th rename or link
// from now on, as a power cut or a crash would stop it between two steps of
// a commit; 0 disarms.
void KillAtCommitStep(int step);
// The same, the kill landing once the rename or link is done, as on a
// network mount, whose server finishes what it was sent whatever becomes of
// the client.
void KillAfterCommitStep(int step);

// The process stops itself (SIGSTOP) on entering a rename or link whose
// target's name is the first of the names given (separated by spaces; a
// name ending in a slash, "Kept/", names the folder it goes into), then
// on one to the next name, and so on, as a save on a slow disk stands still
// between two steps of its commit: the parent sees it stopped (waitpid with
// WUNTRACED) and lets it go on with SIGCONT. An empty text holds nowhere.
void HoldAtRenamesTo(const char* names);

// While set, a rename that would swap two names in one step fails as on a
// file system that cannot, so the commits take their two-step way.
void RefuseRenameSwaps(bool refuse);

// While set, a rename with flags (a swap, a no-replace) fails with EINVAL,
// as on NTFS through FUSE.
void RefuseRenameFlags(bool refuse);
// The same, and a hard link fails with EPERM, as on a USB stick's exFAT or
// FAT through FUSE.
void RefuseRenameFlagsAndLinks(bool refuse);

// While set, a file this process removes while it holds it open stays in
// its folder under a hidden name (".fuse_hidden<n>") until its last
// descriptor here closes, as a FUSE mount keeps it (NFS's ".nfs..." too).
void HideFilesRemovedWhileOpen(bool hide);
// One of the three above set for a scope's length:
// `const cStandInWhile stick(RefuseRenameFlagsAndLinks);`.
class cStandInWhile
{
public:
    explicit cStandInWhile(void (*set)(bool)) : mSet(set) { mSet(true); }
    ~cStandInWhile() { mSet(false); }
    cStandInWhile(const cStandInWhile&) = delete;
    cStandInWhile& operator=(const cStandInWhile&) = delete;

private:
    void (*mSet)(bool);
};

// While set, every rename and link fails with this error, as on a folder
// that became read-only (EROFS); 0 lets them through again.
void FailRenamesWith(int error);
// The same for a scope's length: `const cRenamesFailWith readOnly(EROFS);`.
class cRenamesFailWith
{
public:
    explicit cRenamesFailWith(int error) { FailRenamesWith(error); }
    ~cRenamesFailWith() { FailRenamesWith(0); }
    cRenamesFailWith(const cRenamesFailWith&) = delete;
    cRenamesFailWith& operator=(const cRenamesFailWith&) = delete;
};

enum class eFileLocks
{
    // As the folder's kind gives them (FolderKindOfRun).
    kReal,
    // Every lock is granted, as when the holder is on another machine whose
    // locks this one does not see.
    kUnseen,
    // Every lock fails with ENOLCK, as on a network mount whose lock service
    // cannot be reached.
    kUnavailable,
    // As a network mount carries a whole-file lock out: a record lock over
    // the whole file (the kernel's own), so an exclusive lock needs a
    // descriptor open for writing (EBADF otherwise), a process never meets
    // its own locks, and the close of any descriptor of the file lets go of
    // the process's lock on it.
    kNetwork,
};
// Every file's locks, or, with a name, only those of files of that name (a
// project's lock, src/project/ProjectLock.h), the others as they are.
void SetFileLocks(eFileLocks locks, const char* onlyName = nullptr);
// The locks as asked for a scope's length, then as the folder's kind gives
// them.
struct cFileLocksAs
{
    explicit cFileLocksAs(eFileLocks locks, const char* onlyName = nullptr) { SetFileLocks(locks, onlyName); }
    ~cFileLocksAs() { SetFileLocks(eFileLocks::kReal); }
    cFileLocksAs(const cFileLocksAs&) = delete;
    cFileLocksAs& operator=(const cFileLocksAs&) = delete;
};
// The mode's name, as a child process is told it, and back; kReal for a
// name not known.
const char* FileLocksName(eFileLocks locks);
eFileLocks FileLocksNamed(const char* name);

// The kinds of folder the program's data may live in: the tests of what
// keeps a user's work run on each (QUIL_FOLDER_KIND names the run's, local
// by default), and their children inherit it. A projects folder the user
// may not write is made by the tests that need one (WithoutRootsRights.h).
enum class eFolderKind
{
    kLocal,
    // A network mount: every lock as kNetwork gives it.
    kNetwork,
    // A mount without locks: every lock fails with ENOLCK.
    kNoLocks,
};
eFolderKind FolderKindOfRun();
const char* FolderKindName(eFolderKind kind);

// The act runs once, in the next lock asked for (as SetFileLocks chooses
// files), after the file was opened and before it is locked, as another
// run acting at that moment would; an empty act runs nothing.
void BeforeNextFileLock(std::function<void()> act);

// While set, the program's syncs and renames are kept in the order they are
// made, as "sync <path>" and "rename <from> -> <to>", each path whole and
// without links as the system resolves it; TakeDiskSteps hands them over and
// forgets them.
void RecordDiskSteps(bool record);
std::vector<std::string> TakeDiskSteps();
