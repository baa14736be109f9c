#include "project/FolderMet.h"

#include <algorithm>

#include "project/SaveVersions.h"

sFolderMet sFolderMet::Meeting(const cSaveVersions& saves, const std::vector<std::string>& documents)
{
    sFolderMet met;
    for (const cManifestEntry& found : saves.last.found)
        if (std::find(documents.begin(), documents.end(), found.name) != documents.end())
            met.lastSave.push_back(found);
    met.lastSaveVouched = saves.last.IsVouched();
    return met;
}

sFolderMet sFolderMet::OpenedWhole(eGeneration opened, bool lastSaveMayBeWhole) const
{
    sFolderMet met = *this;
    met.lastSaveOpenedWhole = opened == eGeneration::kLastSave;
    met.aheadOfLastSave = opened == eGeneration::kSaveBefore;
    // The save before, chosen over a last save that is not whole, is what
    // opened in its place: its close's auto-save says so.
    met.insteadOfDamagedSave = opened == eGeneration::kSaveBefore && !lastSaveMayBeWhole;
    return met;
}

sFolderMet sFolderMet::OpenedInPlaceOfLastSave() const
{
    sFolderMet met = *this;
    met.insteadOfDamagedSave = true;
    met.aheadOfLastSave = true;
    return met;
}

sFolderMet sFolderMet::OpenedKept() const
{
    sFolderMet met = *this;
    met.aheadOfLastSave = true;
    return met;
}

sFolderMet sFolderMet::TookAutoSave(const cAutoSave::sState& taken, bool overLastSaveAsItIs) const
{
    sFolderMet met = *this;
    met.autoSave = taken.met;
    met.aheadOfLastSave = true;
    met.insteadOfDamagedSave = taken.insteadOfDamagedSave;
    // Made over the last save as it is, the auto-save is that save's newer
    // version: a Save makes the last save the save before.
    met.lastSaveOpenedWhole = !taken.insteadOfDamagedSave && overLastSaveAsItIs;
    return met;
}

sFolderMet sFolderMet::Written(const tManifestEntries& documents)
{
    sFolderMet met;
    met.lastSave = documents;
    met.lastSaveOpenedWhole = true;
    met.lastSaveVouched = true;
    return met;
}

sFolderMet sFolderMet::AutoSaved(const cAutoSave::sMet& written) const
{
    sFolderMet met = *this;
    met.aheadOfLastSave = true;
    met.autoSave = written;
    return met;
}
