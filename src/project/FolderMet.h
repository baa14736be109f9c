#pragma once

#include <string>
#include <vector>

#include "project/AutoSave.h"
#include "project/ManifestEntry.h"

struct cSaveVersions;

// What a run met of its project's folder, in one place: the last save as
// the run read or wrote it, how far the project stands for that save, and
// the auto-save the run took or wrote. The project's is set whole, each
// time by one maker below: where a load ends (by the way it ended), where
// a save's commit ends, and where a new project takes a folder holding no
// save (cProject). Read by a Save's compare-and-swap (which last save
// becomes the save before), by an auto-save (made over lastSave, replacing
// only autoSave) and by the project's modified state.
struct sFolderMet
{
    // The last save's documents as the run read or wrote them: what its
    // auto-saves are made over, and what a Save finds the folder's as.
    tManifestEntries lastSave;
    // The run opened that last save whole (an auto-save made over it too),
    // or wrote it: a Save may make it the save before.
    bool lastSaveOpenedWhole = false;
    // A record vouched for it, or the run wrote it: the save before may go.
    bool lastSaveVouched = false;
    // The project holds what opened in place of a last save that did not
    // read whole, or an auto-save of that: its auto-saves say so.
    bool insteadOfDamagedSave = false;
    // The project holds what its last save does not: it was read from an
    // auto-save or a kept version, or in the last save's place, or written
    // to an auto-save since.
    bool aheadOfLastSave = false;
    // The auto-save the run took or wrote, by its files: the one a Save
    // stands in for and a close replaces; empty for none.
    cAutoSave::sMet autoSave;

    // As a run meets the folder before it reads it: the last save's
    // documents among those a save writes, as found.
    static sFolderMet Meeting(const cSaveVersions& saves, const std::vector<std::string>& documents);
    // A load ended, from the folder met: a save opened whole (the last save,
    // or the save before, in the place of a last save that may not be
    // whole); what opened in the last save's place, told; a kept version;
    // an auto-save taken, made over the last save as it is or not.
    sFolderMet OpenedWhole(eGeneration opened, bool lastSaveMayBeWhole) const;
    sFolderMet OpenedInPlaceOfLastSave() const;
    sFolderMet OpenedKept() const;
    sFolderMet TookAutoSave(const cAutoSave::sState& taken, bool overLastSaveAsItIs) const;
    // Once a save's commit has put its documents in place: the last save
    // is the one the run wrote, as its record names it.
    static sFolderMet Written(const tManifestEntries& documents);
    // Once an auto-save's commit has put it beside the last save met: the
    // project is ahead of that save, by the auto-save sealed.
    sFolderMet AutoSaved(const cAutoSave::sMet& written) const;
};
