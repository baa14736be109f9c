#include "project/SaveVersions.h"

#include <algorithm>

#include "audio/InstrumentPackage.h"
#include "audio/InstrumentPackageRegistry.h"
#include "project/SaveManifest.h"
#include "project/SaveReading.h"

namespace
{
const cManifestEntry* FindEntry(const tManifestEntries& entries, const std::string& name)
{
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&](const cManifestEntry& entry) { return entry.name == name; });
    return found == entries.end() ? nullptr : &*found;
}

bool HoldsAsWritten(const tManifestEntries& found, const cManifestEntry& written)
{
    const cManifestEntry* entry = FindEntry(found, written.name);
    return entry && *entry == written;
}

// The documents named, as the save's files hold them.
tManifestEntries Describe(const std::string& folder, const std::vector<std::string>& names, eGeneration save)
{
    tManifestEntries found;
    for (const std::string& name : names)
    {
        cManifestEntry entry;
        entry.name = name;
        if (DescribeFile(folder + "/" + name + SuffixOf(save), entry))
            found.push_back(entry);
    }
    return found;
}

// What a record is worth for a save: how many of its documents it names as
// that save holds them while the other save holds them otherwise, which
// tells that it is this save's; how many it names otherwise; and whether it
// names the save's project file as it is, which every save writes anew.
struct cHearing
{
    int telling = 0;
    int otherwise = 0;
    bool project = false;
};

cHearing Hear(const cSaveManifest& record, const tManifestEntries& self, const tManifestEntries& other)
{
    cHearing hearing;
    for (const cManifestEntry& written : record.documents)
    {
        const bool held = HoldsAsWritten(self, written);
        if (!held)
            ++hearing.otherwise;
        else if (FindEntry(other, written.name) && !HoldsAsWritten(other, written))
            ++hearing.telling;
        hearing.project = hearing.project || (held && written.name == cSaveReading::kProjectFile);
    }
    return hearing;
}

// The record names every document of the save as it is.
bool Fits(const cSaveManifest* record, const tManifestEntries& found)
{
    return record && !found.empty() && Hear(*record, found, {}).otherwise == 0;
}

// Which record tells of which save. A record tells of a save where it names
// one of the save's documents as the save holds it and the other save
// holds it otherwise; or, where it is the save's own and the other save is
// whole by its own record or there is none (so no save of an earlier
// version came between the two), where it names all of the save's
// documents but one as they are: what was put back, replaced or changed
// alone. A record put back over the other's is that one. Of the ways to
// hear the records, the one that tells of the most saves wins, then the one
// that names fewest documents otherwise, then the one whose records name
// the saves' project files as they are, then the one that keeps most
// records with their own saves. A last save with no document at all is told
// by its own record, which nothing there contradicts. Index 0 is the last
// save, 1 the save before; told gets each one's record, or null.
void Assign(const cSaveManifest* const (&own)[2], const tManifestEntries* const (&found)[2],
            const cSaveManifest* (&told)[2])
{
    const bool copied = own[0] && own[1] && own[0]->identity == own[1]->identity;
    bool tells[2][2] = {};
    int score[2][2][2] = {};
    for (int record = copied ? 1 : 0; record < 2; ++record)
        for (int save = 0; save < 2; ++save)
        {
            if (!own[record] || found[save]->empty())
                continue;
            const cHearing hearing = Hear(*own[record], *found[save], *found[1 - save]);
            const bool companion = found[1 - save]->empty() || Fits(own[1 - save], *found[1 - save]);
            tells[record][save] = hearing.telling > 0 || (record == save && companion && hearing.otherwise <= 1);
            score[record][save][0] = -hearing.otherwise;
            score[record][save][1] = hearing.project ? 1 : 0;
        }
    const bool gone = found[0]->empty();
    int best[4] = {-1, 0, 0, 0};
    for (int last = -1; last < 2; ++last)
        for (int before = -1; before < 2; ++before)
        {
            const bool lastTold = last >= 0 && (gone ? last == 0 && !copied : tells[last][0]);
            if ((last >= 0 && !lastTold) || (before >= 0 && !tells[before][1]) || (last >= 0 && last == before))
                continue;
            int way[4] = {int(last >= 0) + int(before >= 0), 0, 0, int(last == 0) + int(before == 1)};
            for (int detail = 0; detail < 2; ++detail)
                way[1 + detail] = (last >= 0 ? score[last][0][detail] : 0) +
                                  (before >= 0 ? score[before][1][detail] : 0);
            if (std::lexicographical_compare(best, best + 4, way, way + 4))
            {
                std::copy(way, way + 4, best);
                told[0] = last >= 0 ? own[last] : nullptr;
                told[1] = before >= 0 ? own[before] : nullptr;
            }
        }
}

sSaveVersion Judged(const cSaveManifest& record, tManifestEntries found, const std::vector<std::string>& documents)
{
    sSaveVersion version;
    version.identity = record.identity;
    for (const cManifestEntry& written : record.documents)
        if (!HoldsAsWritten(found, written))
            version.notAsWritten.push_back(written.name);
    // A save writes all of its documents: one its record does not name came
    // from elsewhere, where the record checked that it names them all.
    for (const std::string& name : documents)
        if (record.checked && FindEntry(found, name) && !FindEntry(record.documents, name))
            version.notAsWritten.push_back(name);
    version.state = version.notAsWritten.empty() ? sSaveVersion::eState::kWhole : sSaveVersion::eState::kNotWhole;
    version.gone = found.empty();
    version.found = std::move(found);
    return version;
}

sSaveVersion Unrecorded(tManifestEntries found)
{
    sSaveVersion version;
    version.state = found.empty() ? sSaveVersion::eState::kAbsent : sSaveVersion::eState::kUnrecorded;
    version.identity = IdentityOfSave(found);
    version.found = std::move(found);
    return version;
}

sSaveVersion Judge(const cSaveManifest* record, tManifestEntries found, const std::vector<std::string>& documents)
{
    return record ? Judged(*record, std::move(found), documents) : Unrecorded(std::move(found));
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
    cSaveManifest lastRecord, beforeRecord;
    const cSaveManifest* lastOwn = lastRecord.Read(folder, eGeneration::kLastSave) ? &lastRecord : nullptr;
    const cSaveManifest* beforeOwn = beforeRecord.Read(folder, eGeneration::kSaveBefore) ? &beforeRecord : nullptr;
    std::vector<std::string> names = documents;
    for (const cSaveManifest* record : {lastOwn, beforeOwn})
        for (const cManifestEntry& written : record ? record->documents : tManifestEntries())
            if (std::find(names.begin(), names.end(), written.name) == names.end())
                names.push_back(written.name);
    tManifestEntries last = Describe(folder, names, eGeneration::kLastSave);
    tManifestEntries before = Describe(folder, names, eGeneration::kSaveBefore);

    const cSaveManifest* const own[2] = {lastOwn, beforeOwn};
    const tManifestEntries* const found[2] = {&last, &before};
    const cSaveManifest* told[2] = {nullptr, nullptr};
    Assign(own, found, told);

    cSaveVersions versions;
    versions.before = Judge(told[1], std::move(before), documents);
    versions.last = Judge(told[0], std::move(last), documents);
    return versions;
}

bool cSaveVersions::FindSave(const std::string& identity, eGeneration& save) const
{
    for (const eGeneration candidate : {eGeneration::kLastSave, eGeneration::kSaveBefore})
    {
        if (!identity.empty() && Get(candidate).state != sSaveVersion::eState::kAbsent &&
            Get(candidate).identity == identity)
        {
            save = candidate;
            return true;
        }
    }
    return false;
}
