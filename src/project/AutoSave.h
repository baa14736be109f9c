#pragma once

#include <string>
#include <vector>

#include "base/GenString.h"
#include "project/AutoSaveManifest.h"
#include "project/KeptVersions.h"
#include "project/SaveVersions.h"

class cFolderAside;

// A project's auto-saves, among its versions. A folder holds its last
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
// Which of the folder's versions a start opens or offers, and in what
// words, is the start's decision (StartDecision.h), made on what this class
// finds. The answer that takes an auto-save keeps each other whole one
// aside (KeepOthersAside), so that no run's or computer's work stays hidden
// behind another's: "Auto-saved" then holds the one taken, and every other
// is a kept version, listed.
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
// Folders are paths in the "Doc" mount. Each runs where its save, load or
// start runs.
class cAutoSave
{
public:
    // Which auto-save: its manifest's identity, or, for one an earlier
    // version wrote, one its files give; empty for none.
    using tIdentity = cGenStringFixed<40>;
    // The folder within a project's that holds its auto-saves.
    static constexpr const char* kFolderName = "Auto-saved";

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
    // Whether the folder holds any auto-save at all, whole or not.
    static bool IsThere(const cGenString& folder);
    // Every auto-save of the folder as it is now, the newest first, as the
    // file browser lists them.
    static std::vector<sState> StatesOf(const cGenString& folder);
    // The auto-save named, as it is now; the newest (StatesOf) where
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
    // Every auto-save of the folder (a native path, as a start works it out
    // once) as its manifest and the folder tell, no document read: whole as
    // far as that tells, nothing met. What a start orders them by (Newest).
    static std::vector<sState> Glance(const std::string& native);
    // The newest of the auto-saves glanced, as StatesOf sorts them, read by
    // its bytes: each is read only where it is the next that could be
    // offered, so a start reads the documents of the one it decides on, not
    // of every one beside it; each read stands in glanced for its glance.
    // The newest as read where none is whole; not there where there is none.
    static sState Newest(const std::string& native, const sSaveVersion& last, std::vector<sState>& glanced);
    // The auto-save was made over the save as it is (or as its record names
    // it), or is an earlier version's, which names none: it is a more recent
    // version of that save, as its offer says.
    static bool IsMoreRecentThan(const sState& autoSave, const sSaveVersion& save);
    // However it tells what it was made over, it was made over that save:
    // its manifest names the save's documents as they are, or as the save's
    // record names them where one of them changed since, or names the save's
    // identity.
    static bool IsMadeOver(const sState& autoSave, const sSaveVersion& save);
    // The same of the save a record names (a kept version's).
    static bool IsMadeOver(const sState& autoSave, const cSaveManifest& record);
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
