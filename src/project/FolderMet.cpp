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
