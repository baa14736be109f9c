#pragma once

#include <string>
#include <vector>

#include "base/GenString.h"
#include "project/AutoSaveManifest.h"
#include "project/KeptVersions.h"
#include "project/SaveVersions.h"

class cFolderAside;

// A project's versions and the one a start opens. A folder holds its last
// save, the save before it (each document's ".bak"), the versions kept
// aside (KeptVersions.h) and its auto-saves: what a close keeps of a
// changed project that was saved before, never over a save. Each auto-save
// is a folder of its own in the project's "Auto-saved", named when it is
// written ("Auto-saved/2026-12-17 14.05.12 UTC 3fa9c2d1": the time in
// universal time, the microsecond in hex and random hex digits,
// VersionFolderNames.h), holding each document's ".as"
// and its manifest
// (AutoSaveManifest.h). It is built aside and takes its name whole, and is
// never written again: no two runs, no two computers sharing the project
// through a sync tool, ever write one name, so a sync never mixes two
// auto-saves nor makes a conflict copy of one. An earlier version kept its
// one auto-save beside the saves themselves, each document's ".as" and the
// manifest in the project's folder: that one is still found, offered, taken
// and kept aside, never written. Each place is a "slot": "" for the
// earlier version's, "Auto-saved/<name>" for the others.
//
// A version is whole where every document reads and belongs to it. A
// save's record (SaveManifest.h) and an auto-save's manifest are witnesses,
// never judges: they tell only which documents belong to one version
// (SaveVersions.h). An auto-save names the last save it was made over by
// that save's documents. An auto-save is whole where every file its
// manifest names is there as it names it; a file beside them it does not
// name (a sync tool's conflict copy, a file still arriving) is a stranger:
// never taken, never let go, and never a reason not to offer the auto-save.
// A place holding strangers alone, no manifest nor any document's ".as",
// holds no auto-save.
//
// Versions, not verdicts: every version whose documents read stays within
// the user's reach until the user's own answer lets it go, and a start
// writes nothing: what it finds it says. The start opens, or offers, the
// newest version that is whole. An auto-save made over the last save is
// newer than it; a save is newer than the save before. So the newest whole
// auto-save is offered (one made over the last save as it is before one
// made over an earlier save, then the one written later), its offer saying
// how many whole ones stand and since when. The answer that takes it keeps
// each other whole one aside (KeepOthersAside), so that no run's or
// computer's work stays hidden behind another's: "Auto-saved" then holds
// the one taken, and every other is a kept version, listed. Until a take,
// the others stay where they are, listed on the project page, and a later
// start offers each once it is the newest. The offer says how the
// auto-save stands beside the last save (made over it; that save not
// whole, or gone; made over the save before, a save having come since;
// made over a save now kept aside; or nothing tells), and names what each
// answer opens: its other answer opens the last save where that reads,
// else the save before where that reads, else there is none. An auto-save
// that is not whole (a file still to come, or changed) is said, the last
// save opens, and the next start looks at it again.
// Where no save reads and no auto-save is whole, the newest kept version
// that reads is offered. Without an auto-save the last save opens; where
// it is not whole, the save before, whole, opens in its place, else the
// best of both, and the load's words say which part came from where
// (src/project/SaveReading.h). The same version opens the same way, in the
// same words, at every start.
//
// Only a choice lets an auto-save go, and only its own files, each known
// by its bytes: the answer that opens a save instead keeps the offered
// auto-save aside, a version of its own (KeptVersions.h), then lets it go
// (KeepAside). A notice of one that cannot be taken is no answer. A close
// writes a new auto-save, then lets go the one its run took or wrote; a
// Save lets that one go too, as it stands in for it. Neither touches any
// other auto-save: another run's, another computer's, an earlier version's,
// one still arriving; each stays, offered by a later start. An earlier
// version marked an auto-save the user declined ("AutoSave.declined"): the
// mark declines nothing; it goes with the auto-save it names, and with the
// answer that takes that auto-save, the user's word on it.
//
// A run acts only on an auto-save it met, named by its identity: a take
// reads only that one, a keep aside keeps only that one, a delete of the
// file browser's row deletes only that one. What a save cut short leaves
// is finished before anything is judged. No archive brings a recovery file
// in or carries one out (IsRecoveryFileName).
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
    // The folder within a project's that holds its auto-saves.
    static constexpr const char* kFolderName = "Auto-saved";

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
        // No save of the project reads and no auto-save is whole: the
        // newest kept version that reads is offered.
        kKeptOffered,
    };
    // The last save beside an offered auto-save.
    enum class eLastSave : uint8_t
    {
        kWhole,
        // A document of it missing, not as written, or not read.
        kNotWhole,
        // Not one of its documents is there.
        kGone,
        // It may be whole, and the auto-save was made over the save before:
        // a save came in its place since (from another computer, another
        // window, or a close that kept its changes beside another save).
        kCameSince,
        // It may be whole, and the save the auto-save was made over is a
        // kept version now: a Save of another version kept it aside.
        kKeptAside,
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
        // reads, else the save before where that reads; there is none
        // where neither does.
        bool hasOtherAnswer = true;
        eGeneration otherAnswer = eGeneration::kLastSave;
        // kKeptOffered: the kept version offered, by its name in "Kept",
        // and why no save opens.
        std::string kept;
        // kOffered: how many whole auto-saves stand, the one offered among
        // them, and when the oldest of them was written.
        size_t wholeAutoSaves = 1;
        std::string oldestWritten;

        // The user is told of it before the folder opens.
        bool IsAsked() const
        {
            return found == eFound::kOffered || found == eFound::kNotWhole || found == eFound::kKeptOffered;
        }
        // The user chooses: its answers act on it.
        bool IsChoice() const { return found == eFound::kOffered && hasOtherAnswer; }
    };
    // What a run met of an auto-save: where it lies and each file of it by
    // its bytes, the manifest among them, so that an act lets go those
    // files alone, and only while they hold those bytes.
    struct sMet
    {
        tIdentity identity;
        std::string slot;
        tManifestEntries files;

        bool IsEmpty() const { return identity.IsEmpty(); }
    };
    // An auto-save as found, beside the folder's saves: what the decision
    // is made on.
    struct sState
    {
        bool there = false;
        tIdentity identity;
        // Where it lies, and when it was written, named as a version's
        // folder is ("2026-12-17 14.05.12 UTC 3fa9c2d1", its time to the
        // microsecond), for which is newer (IsMadeAfter).
        std::string slot;
        std::string written;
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
        // Its own files as found, to let go by their bytes.
        sMet met;
    };

    // What became of an act on the auto-save named.
    enum class eActed
    {
        kDone,
        // Another save holds the folder, or one cut short there cannot be
        // finished: nothing changed, and it is offered again.
        kHeld,
        // The folder holds no auto-save of that identity any more: nothing
        // changed.
        kAnother,
        // It could not be kept aside (why says why): it stays where it is.
        kFailed,
    };

    // Whether a close keeps the project's changes as an auto-save: only
    // beside a last save; a project never saved gets a normal save.
    static bool HasLastSave(const cGenString& folder);
    // What the start does with the folder's auto-saves: Decide, on the
    // newest of them, the folder as any save of it cut short leaves it once
    // finished.
    static sFound Find(const cGenString& folder);
    // The rule above, as one function of the folder's versions and the
    // auto-save chosen.
    static sFound Decide(const cSaveVersions& saves, const sState& autoSave);
    // Whether the folder holds any auto-save at all, whole or not.
    static bool IsThere(const cGenString& folder);
    // Every auto-save of the folder as it is now, the newest first, as the
    // file browser lists them.
    static std::vector<sState> StatesOf(const cGenString& folder);
    // The auto-save named, as it is now; the one Find would decide on where
    // identity is empty; not there where none is.
    static sState StateOf(const cGenString& folder, const cGenString& identity = cGenString());
    // The identity of the auto-save StateOf finds; empty when there is none.
    static tIdentity IdentityOf(const cGenString& folder);
    // Whether an auto-save as found reads, for its row and its load, judged
    // without opening it: every file as its manifest names it, and its
    // project file and song as a load reads them.
    struct sCheck
    {
        bool reads = false;
        // Why not, in the user's words, and in a row's few words.
        cGenStringFixed<256> problem;
        cGenStringFixed<64> brief;
    };
    static sCheck Check(const cGenString& folder, const sState& autoSave);
    // After it was read: still there, every file as met, with no save of
    // the folder at work that could have changed a file of it meanwhile.
    static bool IsStillThere(const cGenString& folder, const sMet& met);
    // The auto-save was made over the save as it is (or as its record names
    // it), or is an earlier version's, which names none: it is a more recent
    // version of that save, as its offer says.
    static bool IsMoreRecentThan(const sState& autoSave, const sSaveVersion& save);
    // The folder (a native path) of the slot of a project's folder.
    static std::string SlotFolder(const std::string& project, const std::string& slot);

    // The documents of the folder's last save, as a run meets it when it
    // reads or writes the folder: what its auto-save is made over.
    static tManifestEntries DescribeLastSave(const cGenString& folder, const std::vector<std::string>& documents);
    // Lets go the files of the auto-save met, and its folder once nothing
    // else is in it; an earlier version's mark naming it goes too. Only
    // while its place still holds the version met: the same auto-save,
    // every file met there with the bytes met; where another version stands
    // there now (an earlier version's, rewritten under the same names),
    // nothing of it goes. Within a save's commit group, the files beside the
    // saves go in its commit, which checks their bytes again. False where
    // one it met could not go. into: a temporary of the caller's, held,
    // outside any commit, where nothing is named "auto-save": a folder of
    // "Auto-saved" goes into it rather than into one of its own (a close's,
    // which its new auto-save has just left, and which keeps "Auto-saved").
    static bool LetGo(const cGenString& folder, const sMet& met, cFolderAside* into = nullptr);
    // The user deletes the auto-save named: LetGo, the folder held as a
    // save holds it. Another auto-save is never touched.
    static eActed Delete(const cGenString& folder, const cGenString& identity);
    // The user chose a save over the auto-save named: it goes aside whole,
    // a kept version, then LetGo, the folder held as a save holds it. A
    // kill between leaves both, and the next keep finds the kept copy by
    // its documents. Another auto-save is never touched. Why a keep that
    // failed did goes to why. Where the caller knows its slot, that slot
    // alone is read, and only while whole is it kept.
    static eActed KeepAside(const cGenString& folder, const cGenString& identity, cGenString& why,
                            const std::string* slot = nullptr);
    // What the take of one auto-save did with the others.
    struct sOthersKept
    {
        size_t kept = 0;
        // Whole, yet still where it was (another save at work, no room to
        // keep it): offered again by a later start. Why the first stayed.
        size_t stayed = 0;
        cGenStringFixed<256> why;
    };
    // The answer that took the auto-save met is the user's word on the
    // others too: each other whole auto-save goes aside as KeepAside keeps
    // one. One not whole (still arriving) is neither kept nor let go: a
    // later start looks at it again.
    static sOthersKept KeepOthersAside(const cGenString& folder, const sMet& taken);
    // The answer that takes the auto-save met is the user's word on it: an
    // earlier version's mark that declined it goes.
    static void ForgetDecline(const cGenString& folder, const sMet& met);
};
