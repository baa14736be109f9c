#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/HeldFolderHost.h"
#include "base/HeldUntilCommit.h"
#include "base/LockFile.h"
#include "base/RecoveryFiles.h"

// Several files of one folder saved as one. While a group lives, the safe
// writes its thread closes on files directly in the folder keep their
// temporaries (held open, so no sweep takes them) and the deletes asked
// there wait. Commit lists them all in the folder's commit journal, makes
// each temporary its file, does each delete and removes the journal: a save
// cut short before the journal is written leaves every file as it was, one
// cut short after it is finished by the next load or start. A group that
// is destroyed uncommitted removes its temporaries and changes nothing.
// A group holds its folder locked while it lives (a lock file of its own in
// the folder, kCommitLockName: a network mount locks no folder), so that a
// save checks for an interrupted commit, writes and commits with no other
// save of the folder at work between: two saves that overlap never leave
// one's files beside the other's.
//
// A group writes one generation of the folder's documents: the save itself,
// or an auto-save (src/project/AutoSave.h). The writers know nothing of
// which: an auto-save's group puts each document its thread writes in the
// folder under the document's name plus kAutoSaveSuffix (RecoveryFiles.h)
// in the auto-save's own folder, built aside (WriteAutoSaveInto), from the
// temporary on: each file is put in place there by its own write, and the
// folder takes its name whole. The program's own recovery files (the
// auto-save's manifest) keep their names, and deletes remove what they
// name. An earlier version's auto-save group wrote those files beside the
// documents, its journal naming them: such journals are still finished.
// What a commit does with the file a write replaces: keeps it as the
// ".bak", drops it (and any ".bak" with it), or drops it leaving the ".bak"
// as it is, for a save that copied it aside first (src/project/
// KeptVersions.h). A version that kept it aside in the folder itself named
// it ".kept" (kKeptSuffix, RecoveryFiles.h), the ".bak" left as it is: such journals are
// still finished so, and a load takes such files into a kept version.
enum class eCommitBackup : uint8_t
{
    kKeep,
    kDrop,
    kLeave,
    kAside,
};
class cCommitGroup
{
public:
    // folder: a native path.
    explicit cCommitGroup(const char* folder);
    ~cCommitGroup();
    cCommitGroup(const cCommitGroup&) = delete;
    cCommitGroup& operator=(const cCommitGroup&) = delete;

    // True when another group (another save, of this program or another
    // instance) holds the folder: this one commits nothing. Where the file
    // system has no locks the folder is never found taken.
    bool IsFolderTaken() const { return mFolderTaken; }

    // False when a file could not be put in place; the journal then stays
    // for the next load to finish. False, changing nothing, when the folder
    // is taken.
    bool Commit();

    // The group that gathers what this thread writes now, or null: the
    // writers (file streams, deletes) find it here, as the innermost group
    // still alive on their thread.
    static cCommitGroup* Gathering();
    // The file a safe write this thread opens for target (a native path)
    // makes: once the group writes an auto-save, a document directly in the
    // folder becomes its auto-save's file; anything else stays the target.
    std::string WrittenTarget(const std::string& target) const;
    // The group writes an auto-save, into folder (a native path: one built
    // aside for the auto-save) rather than into the group's own folder.
    void WriteAutoSaveInto(const std::string& folder) { mAutoSaveFolder = folder; }
    // The file a safe write made for target (a native path) takes its
    // name in the folder built aside, whose gate of the documents' writers
    // is asked as the folder takes its name (FolderAside.h): its own close
    // leaves the gate to that.
    bool IsBuiltAside(const std::string& target) const;
    // A write's own close synced target (a native path) before it took its
    // name: the sync of the folder it was built in leaves it, so that each
    // file goes on the disk once.
    void NoteSynced(const std::string& target) { mSynced.push_back(target); }
    bool IsSynced(const std::string& path) const;
    // A safe write the group did not take put target (a native path) in
    // place holding size bytes of that CRC-32, as counted while it was
    // written; WrittenAs tells it again, false for a file not so noted.
    void NoteWritten(const std::string& target, uint64_t size, uint32_t checksum);
    bool WrittenAs(const std::string& target, uint64_t& size, uint32_t& checksum) const;
    // Takes over a finished safe write (its temporary still open) whose
    // target lies directly in the folder; false leaves it to the caller.
    bool Adopt(FILE* handle, const std::string& temp, const std::string& target, bool dropBackup);
    // Takes a delete of a file in the folder, or a few folders down (never
    // a folder); false leaves it to the caller. The journal records the
    // bytes the file holds now, and the commit, or a start that finishes
    // it after a kill, deletes the group's files only while each holds the
    // bytes recorded: where one does not, another version came under the
    // names, and none goes.
    bool AdoptDelete(const char* path);
    // Takes a folder's move within the folder (native paths, a few folders
    // down) into the commit, before its files: a version kept aside whose
    // files are second names of files the commit replaces takes its name
    // only with the commit, never before it, when a kill between would
    // leave a kept file and a file of the folder one. aside, where given, is
    // the temporary the folder was built in, taken and kept until then.
    // Where the name is taken at the commit, the first free one of "<name>
    // 2" and on.
    template <class tHeld>
    bool AdoptFolderMove(const std::string& from, const std::string& to, std::unique_ptr<tHeld>& aside)
    {
        if (!AdoptFolderMoveHolding(from, to, aside.get()))
            return false;
        // The group holds it now.
        aside.release();
        return true;
    }
    // The writes taken of the files named (plain names in the folder) that
    // would keep the file they replace as its ".bak" do with it as backup
    // says instead: where the last save is not whole, a save leaves the
    // save before as it is, and keeps the last save aside, rather than make
    // it the fall-back or drop what of it may still read.
    void SetBackups(const std::vector<std::string>& names, eCommitBackup backup);
    // A write for a file of the folder failed with the system's error: the
    // save that gathers it can tell a full disk from other causes. The first
    // one stays; GetWriteError gives it, or 0.
    void NoteWriteError(const std::string& target, int error);
    int GetWriteError() const { return mWriteError; }
    // The folder (native path) and the writes taken so far, each as the
    // native paths of its temporary and its target, in the order closed:
    // a save can describe what it is about to put in place.
    const std::string& GetFolder() const { return mFolder; }
    std::vector<std::pair<std::string, std::string>> GetWrites() const;
    // The size and CRC-32 of what the write of a temporary holds, read
    // through the group's own descriptor of it: the temporary is held, and
    // no one opens it again (HeldFiles.h). False for another temporary or a
    // read that fails.
    bool ChecksumWrite(const std::string& temp, uint64_t& size, uint32_t& checksum) const;

private:
    struct cWrite
    {
        FILE* handle;
        std::string temp;
        std::string target;
        eCommitBackup backup;
    };

    struct cDelete
    {
        std::string name;
        uint64_t size;
        uint32_t checksum;
    };

    struct cMove
    {
        std::string from;
        std::string to;
        std::unique_ptr<cHeldUntilCommit> aside;
    };

    // A folder's move taken, held (where given) until the commit ends;
    // false, nothing held, where the move is not the group's.
    bool AdoptFolderMoveHolding(const std::string& from, const std::string& to, cHeldUntilCommit* held);
    // The name within the folder, or empty when the path lies elsewhere;
    // the path within it, a few folders down.
    std::string NameInFolder(const std::string& path) const;
    std::string PathInFolder(const std::string& path) const;
    void Release(bool removeTemporaries);
    void LockFolder();

    // The group's writes, and what its thread lets go while it lives, ask
    // the held-folder host of each folder once.
    cHeldFolderAct mHeldFolderAct;
    std::string mFolder;
    // Where an auto-save's documents go: the group's folder, or one aside.
    std::string mAutoSaveFolder;
    std::vector<cWrite> mWrites;
    std::vector<cDelete> mDeletes;
    std::vector<cMove> mMoves;
    struct cWritten
    {
        std::string target;
        uint64_t size;
        uint32_t checksum;
    };
    std::vector<cWritten> mWritten;
    std::vector<std::string> mSynced;
    cCommitGroup* mOuter;
    cLockFile mFolderLock;
    // The folder's identity on the disk, marked as at work in this process.
    std::pair<uint64_t, uint64_t> mFolderKey;
    bool mMarkedAtWork = false;
    int mWriteError = 0;
    bool mFolderTaken = false;
    bool mCommitted = false;
};

// What became of a folder's interrupted commit.
enum class eInterruptedCommit
{
    kNone,     // there was none
    kFinished, // it was finished now
    kForeign,  // a file of the journal's name that no commit of ours wrote: left alone
    kPending,  // a live writer may still be at it: left alone
    kFailed,   // a file could not be put in place (a read-only folder): the journal stays
};

struct sInterruptedCommit
{
    eInterruptedCommit state = eInterruptedCommit::kNone;
    // Why one stays pending or failed: EWOULDBLOCK while another writer
    // holds the journal, ENOLCK where the file system has no locks and the
    // journal is recent, 0 for a recent one left to a later start, or the
    // system's error of the step that failed.
    int error = 0;
};

// Finishes a commit that was cut short in the folder (native path).
// leaveRecent leaves a journal written within the quiet time
// (Temporaries.h) to its writer even when no lock holds it, as the
// start-up sweep does; a load takes an unlocked journal at once, unless the
// file system has no locks at all.
sInterruptedCommit FinishInterruptedCommit(const char* folder, bool leaveRecent = false);
// Removes the commit lock a group a kill stopped left in the folder (native
// path); true when none is there now, false, nothing changed, while a group
// holds it.
bool RemoveUnheldCommitLock(const char* folder);
// Whether a commit of the folder (native path) is at work now, in this run,
// another or an earlier version: its journal is there and held, or, where
// the file system has no locks, recent. Nothing is finished or changed.
bool IsCommitAtWork(const char* folder);
