#pragma once

#include <string>
#include <vector>

#include "base/GenString.h"
#include "project/AutoSaveManifest.h"
#include "project/KeptVersions.h"
#include "project/SaveVersions.h"

// A project's versions and the one a start opens. A folder holds up to three
// versions of the project's documents in place: the last save, the save
// before it (each document's ".bak") and an auto-save beside the last save
// (each document's ".as"), which the close keeps of a changed project that
// was saved before, never over a save; and the versions kept aside, each in
// a folder of its own (KeptVersions.h). A version is whole where every
// document reads and belongs to it. A save's record (SaveManifest.h) and an
// auto-save's manifest (AutoSaveManifest.h) are witnesses, never judges:
// what does not read is damaged whatever they say, and they tell only which
// documents belong to one version (SaveVersions.h). An auto-save names the
// last save it was made over by that save's documents.
//
// Versions, not verdicts: every version whose documents read stays within
// the user's reach until the user's own answer lets it go, and a start
// writes nothing: what it finds it says. The start opens, or offers, the
// newest version that is whole. An auto-save made over the last save is
// newer than it; a save is newer than the save before. So an auto-save is
// offered wherever it is whole: the offer says how it stands beside the
// last save (made over it; that save not whole, or gone; made over the save
// before, a save having come since; or nothing tells), and names what each
// answer opens (its other answer opens the last save, where that may be
// whole, else the save before, where that may be, else there is none).
// One that is not whole (a file still to come, or changed) is said, the
// last save opens, and the next start looks at it again. Without an
// auto-save the last save opens; where it is not whole, the save before,
// whole, opens in its place, else the best of both, and the load's words
// say which part came from where (src/project/SaveReading.h). "Damaged" is
// said only of a document that did not read. The same version opens the
// same way, in the same words, at every start: nothing a load opens counts
// as changed, and only the user's edits give a close anything to write.
// Each start names the versions kept aside.
//
// Only a choice lets an auto-save go: the answer that opens a save instead
// keeps the auto-save aside, a version of its own (KeptVersions.h), and
// then its files go (KeepAside). A notice of one that cannot be taken is
// no answer. A close replaces only the auto-save its run took or wrote,
// and keeps any other aside first; so does a Save, which stands in for the
// auto-save its run took or wrote (it goes in the same commit), and makes
// the last save the save before only where it is the one the run opened
// whole or wrote, unchanged since (a compare-and-swap): any other is kept
// aside, the save before as it was. An earlier version marked an auto-save
// the user declined ("AutoSave.declined"): the mark declines nothing, and
// goes with the auto-save, at an answer or a Save, never at a start.
//
// A run acts only on an auto-save it met. A project is open in one run at a
// time (src/project/ProjectLock.h); where the file system gives no lock, two
// runs may still meet in the folder, and every act names the auto-save it
// means by its identity and does nothing to another, a compare-and-swap (a
// take reads only that one, a keep aside keeps only that one, a delete of the
// file browser's "(autosave)" row deletes only that one). What a save cut
// short leaves is finished before anything is judged. No archive brings a
// recovery file in or carries one out (IsRecoveryFileName).
//
// Folders are paths in the "Doc" mount. Find runs on the main thread at
// start and reads the folder once, by its path on the disk; the others run
// where their save or load runs.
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
        // There, but a file is missing or not as written: said, not
        // offered, and looked at again at the next start.
        kNotWhole,
        // A save of the folder cut short could not be finished (another is
        // at work, or the folder is read-only): the load says why.
        kSaveUnfinished,
    };
    // The last save beside an offered auto-save.
    enum class eLastSave : uint8_t
    {
        kWhole,
        // A document of it missing or not as written.
        kNotWhole,
        // Not one of its documents is there.
        kGone,
        // It may be whole, and the auto-save was made over the save before:
        // a save came in its place since (from another computer, another
        // window, or a close that kept its changes beside another save).
        kCameSince,
        // It may be whole, but nothing tells what the auto-save was made
        // over (its manifest lost, or an earlier version's).
        kUntold,
    };
    struct sFound
    {
        eFound found = eFound::kNone;
        // The auto-save found, when there is one.
        tIdentity identity;
        // Why it is not offered, in the user's words.
        cGenStringFixed<256> problem;
        // Offered: the last save beside it; whether it was made over that
        // last save, and so is newer; whether it holds changes made to what
        // opened in place of a last save that was not whole, older than
        // that save.
        eLastSave lastSave = eLastSave::kWhole;
        bool overLastSave = true;
        bool insteadOfDamagedSave = false;
        // The answer that does not take it opens the last save where that
        // may be whole, else the save before where that may be; there is
        // none where neither may.
        bool hasOtherAnswer = true;
        eGeneration otherAnswer = eGeneration::kLastSave;

        // The user is told of it before the folder opens.
        bool IsAsked() const { return found == eFound::kOffered || found == eFound::kNotWhole; }
        // The user chooses: its answers act on it.
        bool IsChoice() const { return found == eFound::kOffered && hasOtherAnswer; }
    };
    // The folder's auto-save as found, beside its saves: what the decision
    // is made on.
    struct sState
    {
        bool there = false;
        tIdentity identity;
        // Every file of it there as its manifest names it; else why not.
        bool whole = false;
        cGenStringFixed<256> problem;
        // What it was made over, as its manifest names it: that save's
        // documents as then (none where the manifest does not read), and
        // its identity where an earlier version named that too.
        std::string lastSaveIdentity;
        tManifestEntries lastSave;
        // The documents of its files.
        std::vector<std::string> documents;
        // An earlier version's, which names no last save: offered as that
        // version offered it.
        bool earlier = false;
        bool insteadOfDamagedSave = false;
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
        // It could not be kept aside (errno says why): it stays where it is.
        kFailed,
    };

    // Whether a close keeps the project's changes as an auto-save: only
    // beside a last save; a project never saved gets a normal save.
    static bool HasLastSave(const cGenString& folder);
    // What the start does with the folder's auto-save: Decide, on the
    // folder as any save of it cut short leaves it once finished.
    static sFound Find(const cGenString& folder);
    // The rule above, as one function of the folder's versions.
    static sFound Decide(const cSaveVersions& saves, const sState& autoSave);
    // Whether the folder holds one at all, whole or not: the file browser
    // lists it.
    static bool IsThere(const cGenString& folder);
    // The folder's auto-save as it is now; empty when there is none.
    static tIdentity IdentityOf(const cGenString& folder);
    // The folder's auto-save as it is now, read once.
    static sState StateOf(const cGenString& folder);
    // After it was read: still the one named, with no save of the folder at
    // work that could have changed a file of it meanwhile.
    static bool IsStillThere(const cGenString& folder, const cGenString& identity);
    // The auto-save was made over the save as it is (or as its record names
    // it), or is an earlier version's, which names none: it is a more recent
    // version of that save, as its offer says.
    static bool IsMoreRecentThan(const sState& autoSave, const sSaveVersion& save);

    // The documents of the folder's last save, as a run meets it when it
    // reads or writes the folder: what its auto-save is made over.
    static tManifestEntries DescribeLastSave(const cGenString& folder, const std::vector<std::string>& documents);
    // The auto-save's last step, in its commit group: the manifest of the
    // ".as" files the group holds, made over the last save its run met, so
    // that the group puts it in place after them, marked when that last
    // save did not read whole and the project holds what opened in its
    // place; their earlier generation, any other ".as" and an earlier
    // version's decline mark go in the same commit. The new auto-save's identity goes to identity.
    // False when the manifest could not be written, with why in problem.
    static bool Seal(const cGenString& folder, const tManifestEntries& lastSave, bool insteadOfDamagedSave,
                     tIdentity& identity, cGenString& problem);
    // In a normal save's commit group: every file of the auto-save goes
    // with that save, which stands in for it.
    static void Remove(const cGenString& folder);
    // The user deletes the auto-save named: every file of it in one commit,
    // the folder held as a save holds it. Another auto-save, written since
    // by another run, is never deleted; where none is left, what remains of
    // one goes.
    static eActed Delete(const cGenString& folder, const cGenString& identity);
    // The user chose a save over the auto-save named: it goes aside whole,
    // a kept version, then its files go in one commit, the folder held as a
    // save holds it. A kill between leaves both, and the next keep finds
    // the kept copy by its documents. Another auto-save, written since by
    // another run, is never touched.
    static eActed KeepAside(const cGenString& folder, const cGenString& identity);
};
