#pragma once

#include "base/GenString.h"

// A project's auto-save: what the close keeps of a changed project that was
// saved before, beside its last save and never over it, until the user
// takes it, declines it, deletes it or saves. This class is all of it; the
// writers only put ".as" after their names (src/base/RecoveryFiles.h).
//
// Its files: each document of the save ("Package.prj", "Package.sng", the
// synthesizer's "Kest.bnk") under its name plus ".as", and
// "AutoSave.manifest", which names each of them with its size and checksum.
// One commit (src/base/CommitGroup.h) puts them all in place, the manifest
// last; a commit cut short is finished before anything looks at them.
//
// Will the next start offer it, and what does it load? After finishing any
// save of the folder cut short, the start offers the auto-save when the
// folder holds "Package.prj.as", no "AutoSave.declined", and every file the
// manifest names is there as written. "Auto Save" reads each document's
// ".as" file and no other generation; any one that does not read fails the
// load whole, and the last save opens instead. One that is not whole is not
// offered: the start says so and opens the last save. An auto-save an
// earlier version wrote has no manifest: it is offered as that version
// offered it, on "Package.prj.as", and its files are checked as they are
// read (a document it has no file of, the bank then, is read as last saved).
//
// "My Last Save" marks it declined; the next auto-save removes the mark. A
// normal save removes every file of it in its own commit; so does the file
// browser's delete of its "(autosave)" row. No archive brings one in or
// carries one out (IsRecoveryFileName).
//
// Folders are paths in the "Doc" mount. Find runs on the main thread at
// start, the others where their save or load runs.
class cAutoSave
{
public:
    enum class eFound
    {
        kNone,
        kOffered,
        kDeclined,
        // There, but a file is missing or not as written: not offered.
        kNotWhole,
        // A save of the folder cut short could not be finished (another is
        // at work, or the folder is read-only): the load says why.
        kSaveUnfinished,
    };
    struct sFound
    {
        eFound found = eFound::kNone;
        // Why it is not whole, in the user's words.
        cGenStringFixed<256> problem;
    };

    // Whether a close keeps the project's changes as an auto-save: only
    // beside a last save; a project never saved gets a normal save.
    static bool HasLastSave(const cGenString& folder);
    // What the start does with the folder's auto-save.
    static sFound Find(const cGenString& folder);
    // Whether the folder holds one at all, whole or not, declined or not:
    // the file browser lists it.
    static bool IsThere(const cGenString& folder);
    // Before it is taken; false, with why, when it is not whole.
    static bool CheckWhole(const cGenString& folder, cGenString& problem);

    // The auto-save's last step, in its commit group: the manifest of the
    // ".as" files the group holds, so that the group puts it in place after
    // them; their earlier generation and the decline mark go in the same
    // commit. False when the manifest could not be written.
    static bool Seal(const cGenString& folder);
    // In a normal save's commit group: every file of the auto-save goes
    // with that save, which stands in for it.
    static void Remove(const cGenString& folder);
    // The user deletes it: every file of it in one commit, the folder held
    // as a save holds it. False when another save holds it, or a save cut
    // short there cannot be finished.
    static bool Delete(const cGenString& folder);
    // The user chose the last save: the auto-save stays, still listed, but
    // is offered no more until a newer one is written. False, as Delete,
    // when it could not be marked (it is then offered again).
    static bool Decline(const cGenString& folder);
};
