#pragma once

#include <cstdint>
#include <string>

#include "base/GenString.h"
#include "base/SaveGeneration.h"
#include "project/AutoSave.h"

// Which version of a project's folder a start opens, and what the user is
// told or asked first. The folder's versions are the evidence: its two
// saves (SaveVersions.h), their documents as a load reads them
// (DocumentCheck.h), its auto-saves (AutoSave.h) and the versions kept aside
// (KeptVersions.h).
//
// Versions, not verdicts: every version whose documents read stays within
// the user's reach until the user's own answer lets it go, and a start
// writes nothing: what it finds it says. The start opens, or offers, the
// newest version that is whole. An auto-save made over the last save is
// newer than it; a save is newer than the save before. So the newest whole
// auto-save is offered (one made over the last save as it is before one
// made over an earlier save, then the one written later), its offer saying
// how many whole ones stand and since when; the answer that takes it keeps
// each other whole one aside (cAutoSave::KeepOthersAside). Until a take,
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
// Of runs on the main thread, on the folder as any save of it cut short
// leaves it once finished; it reads the auto-saves' manifests, and the
// documents of the one it decides on alone.
class cStartDecision
{
public:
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

    // The folder's answer: what opens, and what is offered or told first.
    static cStartDecision Of(const cGenString& folder);

    eFound found = eFound::kNone;
    // The auto-save found, when there is one.
    cAutoSave::tIdentity identity;
    // Why it is not offered, in the user's words.
    cGenStringFixed<256> problem;
    // Offered: the last save beside it; whether it was made over that last
    // save, and so is newer; whether it holds changes made to what opened
    // in place of a last save that was not whole, older than that save.
    eLastSave lastSave = eLastSave::kWhole;
    bool overLastSave = true;
    bool insteadOfDamagedSave = false;
    // The answer that does not take it opens the last save where that
    // reads, else the save before where that reads; there is none where
    // neither does.
    bool hasOtherAnswer = true;
    eGeneration otherAnswer = eGeneration::kLastSave;
    // kKeptOffered: the kept version offered, by its name in "Kept", and why
    // no save opens.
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
