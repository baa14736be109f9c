#include "project/SaveVersions.h"

#include <algorithm>

#include "audio/InstrumentPackage.h"
#include "audio/InstrumentPackageRegistry.h"
#include "project/SaveManifest.h"
#include "project/SaveReading.h"

namespace
{
// What a save without a record is known by.
constexpr const char* kUnrecordedIdentity = "unrecorded-";

bool Names(const cSaveManifest& record, const std::string& name)
{
    return std::any_of(record.documents.begin(), record.documents.end(),
                       [&](const cManifestEntry& document) { return document.name == name; });
}

// Each document the record names as it is there, and none it does not name
// there: a save wrote all of its documents, so one it had none of came from
// elsewhere.
sSaveVersion Judged(const std::string& folder, const cSaveManifest& record, eGeneration save,
                    const std::vector<std::string>& documents)
{
    sSaveVersion version;
    version.identity = record.identity;
    size_t missing = 0;
    for (const cManifestEntry& document : record.documents)
    {
        cManifestEntry found;
        if (!DescribeFile(folder + "/" + document.name + SuffixOf(save), found))
            ++missing;
        else if (found.size == document.size && found.checksum == document.checksum)
            continue;
        version.notAsWritten.push_back(document.name);
    }
    for (const std::string& name : documents)
    {
        cManifestEntry found;
        if (!Names(record, name) && DescribeFile(folder + "/" + name + SuffixOf(save), found))
            version.notAsWritten.push_back(name);
    }
    version.state = version.notAsWritten.empty() ? sSaveVersion::eState::kWhole : sSaveVersion::eState::kNotWhole;
    version.gone = missing == record.documents.size() && missing == version.notAsWritten.size();
    return version;
}

sSaveVersion Unrecorded(const std::string& folder, const std::vector<std::string>& documents, eGeneration save)
{
    sSaveVersion version;
    std::string description;
    for (const std::string& name : documents)
    {
        cManifestEntry found;
        found.name = name;
        if (DescribeFile(folder + "/" + name + SuffixOf(save), found))
            description += FormatManifestEntry(found);
    }
    if (!description.empty())
        version.state = sSaveVersion::eState::kUnrecorded;
    version.identity = FingerprintIdentity(kUnrecordedIdentity, description);
    return version;
}

// The record names the last save that is now the save before: its project
// file, which every save writes anew, is there as the ".bak" and not in
// its own place. Where the last save's project file is merely damaged or put
// back, its ".bak" holds another save's.
bool IsNowTheSaveBefore(const std::string& folder, const cSaveManifest& record)
{
    const auto project = std::find_if(record.documents.begin(), record.documents.end(),
                                      [](const cManifestEntry& d) { return d.name == cSaveReading::kProjectFile; });
    if (project == record.documents.end())
        return false;
    cManifestEntry moved = *project;
    moved.name += SuffixOf(eGeneration::kSaveBefore);
    return IsAsWritten(folder, moved) && !IsAsWritten(folder, *project);
}
} // namespace

std::vector<std::string> SaveDocumentNames()
{
    std::vector<std::string> names = {cSaveReading::kProjectFile, cSaveReading::kSongFile};
    cInstrumentPackageRegistry* packages = cInstrumentPackageRegistry::GetInstance();
    for (cInstrumentPackage* package = packages ? packages->GetFirst() : nullptr; package; package = package->GetNext())
        if (const char* file = package->GetProjectDataFile())
            names.push_back(file);
    return names;
}

bool sSaveVersion::IsAsWritten(const std::string& document) const
{
    return std::find(notAsWritten.begin(), notAsWritten.end(), document) == notAsWritten.end();
}

cSaveVersions cSaveVersions::Of(const std::string& folder, const std::vector<std::string>& documents)
{
    cSaveVersions versions;
    cSaveManifest last, before;
    const bool lastRecorded = last.Read(folder, eGeneration::kLastSave);
    if (lastRecorded && IsNowTheSaveBefore(folder, last))
    {
        versions.last = Unrecorded(folder, documents, eGeneration::kLastSave);
        versions.before = Judged(folder, last, eGeneration::kSaveBefore, documents);
        return versions;
    }
    versions.last = lastRecorded ? Judged(folder, last, eGeneration::kLastSave, documents)
                                 : Unrecorded(folder, documents, eGeneration::kLastSave);
    versions.before = before.Read(folder, eGeneration::kSaveBefore)
                          ? Judged(folder, before, eGeneration::kSaveBefore, documents)
                          : Unrecorded(folder, documents, eGeneration::kSaveBefore);
    return versions;
}
