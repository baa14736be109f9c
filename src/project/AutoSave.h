#pragma once

#include <string>
#include <vector>

#include "base/GenString.h"
#include "project/AutoSaveManifest.h"

// A project's auto-save: what the close keeps of a changed project that was
// saved before, beside its last save and never over it, until the user
// takes it, declines it, deletes it or saves. This class is all of its
// decisions, its manifest's format is AutoSaveManifest.h's, and the writers
// know nothing of it: the project's save opens an auto-save's commit group,
// which puts each document under its name plus ".as" (src/base/CommitGroup.h).
//
// Its files: each document of the save ("Package.prj", "Package.sng", the
// synthesizer's "Kest.bnk") under its name plus ".as", and
// "AutoSave.manifest", which names each of them with its size and checksum,
// gives the auto-save an identity of its own, and names the last save it was
// made over: each document of it as the run that wrote the auto-save read or
// last wrote it. One commit puts them all in place, the manifest last, and
// takes along any ".as" of an earlier auto-save it did not write; a commit
// cut short is finished before anything looks at them.
//
// Will the next start offer it, and what does it load? After finishing any
// save of the folder cut short, the start offers the auto-save when the
// folder holds "Package.prj.as", no decline of this very auto-save, every
// file the manifest names is there as written and no ".as" it does not
// name, and the folder's last save is still the one it was made over.
// "Auto Save" reads each document's ".as" file and no other generation; any
// one that does not read fails the load whole, and the last save opens
// instead. One that is not whole, or was made over another save, is not
// offered: the start says so and opens the last save. Where a document of
// the last save is no longer as the auto-save met it, only the load's own
// reading of that last save (cProject::Load) tells another save from
// damage: one that reads whole was replaced, and the auto-save is not
// offered; one that does not read (cut short, gone) is damage, and the
// auto-save, whole, is the newest version that reads whole: it is offered,
// in words that say so. An auto-save an
// earlier version wrote without a manifest is offered as that version
// offered it, on "Package.prj.as", and its files are checked as they are
// read (a document it has no file of, the bank then, is read as last saved).
//
// A run acts only on an auto-save it met. A project is open in one run at a
// time (src/project/ProjectLock.h), and every load of a folder that holds an
// auto-save meets it: the start and the project page alike offer it before
// the last save opens, so the user takes it or declines it. The project
// remembers the one its run read, wrote or declined; a close replaces that
// one only, a normal save removes that one only (another stays, and the
// save says so), and a close that meets another asks, saying whether it was
// there when the run opened the folder or another run wrote it since.
// Where the file system gives no lock, two runs may still meet in the
// folder: every act then names the auto-save it means by its identity and
// does nothing to another, a compare-and-swap (a take reads only that one,
// a decline marks only that one, a delete of the file browser's "(autosave)"
// row deletes only that one). No archive brings one in or carries one out
// (IsRecoveryFileName).
//
// Folders are paths in the "Doc" mount. Find runs on the main thread at
// start, the others where their save or load runs.
class cAutoSave
{
public:
    // Which auto-save: its manifest's identity, or, for one an earlier
    // version wrote, one its files give; empty for none.
    using tIdentity = cGenStringFixed<40>;

    enum class eFound
    {
        kNone,
        kOffered,
        kDeclined,
        // There, but a file is missing or not as written: not offered.
        kNotWhole,
        // Whole, but the folder's last save is no longer the one it was
        // made over (a sync, a copy, a restore replaced it): not offered.
        kOverAnotherSave,
        // Whole, but a document of the last save it was made over is no
        // longer as it was then: replaced, or damaged, as a reading of that
        // last save tells (FindAfterReading).
        kOverChangedSave,
        // A save of the folder cut short could not be finished (another is
        // at work, or the folder is read-only): the load says why.
        kSaveUnfinished,
    };
    struct sFound
    {
        eFound found = eFound::kNone;
        // The auto-save found, when there is one.
        tIdentity identity;
        // Why it is not offered, in the user's words.
        cGenStringFixed<256> problem;
        // Offered, it holds what opened in place of a damaged last save:
        // older than that last save, not more recent.
        bool insteadOfDamagedSave = false;
        // Offered, the last save it was made over was damaged since: it is
        // the newest version that reads whole.
        bool overDamagedSave = false;

        // The user is asked about it before the folder opens.
        bool IsAsked() const
        {
            return found == eFound::kOffered || found == eFound::kNotWhole || found == eFound::kOverAnotherSave;
        }
    };

    // What became of an act on the auto-save named.
    enum class eActed
    {
        kDone,
        // Another save holds the folder, or one cut short there cannot be
        // finished: nothing changed, and it is offered again.
        kHeld,
        // The folder's auto-save is no longer the one named: nothing changed.
        kAnother,
    };

    // Whether a close keeps the project's changes as an auto-save: only
    // beside a last save; a project never saved gets a normal save.
    static bool HasLastSave(const cGenString& folder);
    // What the start does with the folder's auto-save.
    static sFound Find(const cGenString& folder);
    // Find, once the load has read the last save: unread names each of its
    // documents that did not read from it (cProject::ReadOneSave). A
    // document that changed since the auto-save was made and reads was
    // replaced by another save; one that does not read is damage.
    static sFound FindAfterReading(const cGenString& folder, const std::vector<std::string>& unread);
    // Whether the folder holds one at all, whole or not, declined or not:
    // the file browser lists it.
    static bool IsThere(const cGenString& folder);
    // The folder's auto-save as it is now; empty when there is none.
    static tIdentity IdentityOf(const cGenString& folder);
    // The folder's auto-save when the user chose the last save over it;
    // empty otherwise.
    static tIdentity DeclinedOf(const cGenString& folder);
    // Before it is taken: false, with why, when it is not whole.
    static bool CheckWhole(const cGenString& folder, cGenString& problem);
    // After it was read: still the one named, with no save of the folder at
    // work that could have changed a file of it meanwhile.
    static bool IsStillThere(const cGenString& folder, const cGenString& identity);
    // The folder's auto-save holds what opened in place of a damaged last
    // save, as its manifest says.
    static bool IsInsteadOfDamagedSave(const cGenString& folder);

    // The documents of the folder's last save, as a run meets it when it
    // reads or writes the folder: what its auto-save is made over.
    static tAutoSaveEntries DescribeLastSave(const cGenString& folder, const std::vector<std::string>& documents);
    // The auto-save's last step, in its commit group: the manifest of the
    // ".as" files the group holds, made over the last save its run met, so
    // that the group puts it in place after them, marked when that last
    // save did not read whole and the project holds what opened in its
    // place; their earlier generation, any other ".as" and the decline mark
    // go in the same commit. The new auto-save's identity goes to identity.
    // False when the manifest could not be written, with why in problem.
    static bool Seal(const cGenString& folder, const tAutoSaveEntries& lastSave, bool insteadOfDamagedSave,
                     tIdentity& identity, cGenString& problem);
    // In a normal save's commit group: every file of the auto-save goes
    // with that save, which stands in for it.
    static void Remove(const cGenString& folder);
    // The user deletes the auto-save named: every file of it in one commit,
    // the folder held as a save holds it. Another auto-save, written since
    // by another run, is never deleted; where none is left, what remains of
    // one goes.
    static eActed Delete(const cGenString& folder, const cGenString& identity);
    // The user chose the last save over the auto-save named: it stays, still
    // listed, but is offered no more. Another auto-save, written since by
    // another run, is never marked.
    static eActed Decline(const cGenString& folder, const cGenString& identity);
    // "My Last Save" at an offer: Decline, and a decline another save kept
    // from being marked said on the status bar; the next start offers that
    // auto-save again.
    static void DeclineAsAsked(const cGenString& folder, const cGenString& identity);
};
