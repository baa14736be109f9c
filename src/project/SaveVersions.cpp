#include "project/SaveVersions.h"

#include <algorithm>

#include "project/SaveManifest.h"

namespace
{
const cManifestEntry* FindEntry(const tManifestEntries& entries, const std::string& name)
{
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&](const cManifestEntry& entry) { return entry.name == name; });
    return found == entries.end() ? nullptr : &*found;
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

// The documents the record names or the save holds that are not both, and
// alike.
std::vector<std::string> Differences(const cSaveManifest& record, const tManifestEntries& found)
{
    std::vector<std::string> differ;
    for (const cManifestEntry& written : record.documents)
    {
        const cManifestEntry* held = FindEntry(found, written.name);
        if (!held || *held != written)
            differ.push_back(written.name);
    }
    for (const cManifestEntry& held : found)
        if (!FindEntry(record.documents, held.name))
            differ.push_back(held.name);
    return differ;
}

// Rule 1.
bool NamesExactly(const cSaveManifest* record, const tManifestEntries& found)
{
    return record && !found.empty() && Differences(*record, found).empty();
}

// What a record not heard for a save tells of it: the documents it names
// otherwise than they are, where it names at least one as it is.
std::vector<std::string> Told(const cSaveManifest& record, const tManifestEntries& found)
{
    std::vector<std::string> otherwise;
    bool alike = false;
    for (const cManifestEntry& held : found)
    {
        const cManifestEntry* written = FindEntry(record.documents, held.name);
        if (written && *written == held)
            alike = true;
        else if (written)
            otherwise.push_back(held.name);
    }
    return alike ? otherwise : std::vector<std::string>();
}

// The record of that slot is the save's own: heard for no save, or for the
// other save whose own record it is too (both put back as one).
bool IsItsOwn(const cSaveManifest* const own[2], const bool heard[2], int save, int record)
{
    const cSaveManifest* other = own[1 - save];
    return record == save && (!heard[save] || (other && other->identity == own[save]->identity));
}

sSaveVersion Found(tManifestEntries found)
{
    sSaveVersion version;
    version.identity = IdentityOfSave(found);
    version.gone = found.empty();
    version.found = std::move(found);
    return version;
}
} // namespace

bool sSaveVersion::IsAsWritten(const std::string& document) const
{
    return std::find(notAsWritten.begin(), notAsWritten.end(), document) == notAsWritten.end();
}

cSaveVersions cSaveVersions::Of(const std::string& folder, const std::vector<std::string>& documents)
{
    cSaveManifest lastRecord, beforeRecord;
    const bool lastRead = lastRecord.Read(folder, eGeneration::kLastSave);
    const bool beforeRead = beforeRecord.Read(folder, eGeneration::kSaveBefore);
    std::vector<std::string> names = documents;
    for (const cSaveManifest* record : {&lastRecord, &beforeRecord})
        for (const cManifestEntry& written : record->documents)
            if (std::find(names.begin(), names.end(), written.name) == names.end())
                names.push_back(written.name);
    return Hear(lastRead ? &lastRecord : nullptr, beforeRead ? &beforeRecord : nullptr,
                Describe(folder, names, eGeneration::kLastSave), Describe(folder, names, eGeneration::kSaveBefore));
}

cSaveVersions cSaveVersions::Hear(const cSaveManifest* lastRecord, const cSaveManifest* beforeRecord,
                                  tManifestEntries last, tManifestEntries before)
{
    cSaveVersions versions;
    sSaveVersion* const saves[2] = {&versions.last, &versions.before};
    *saves[0] = Found(std::move(last));
    *saves[1] = Found(std::move(before));
    const cSaveManifest* const own[2] = {lastRecord, beforeRecord};
    bool heard[2] = {false, false};
    for (int save = 0; save < 2; ++save)
        for (int record = 0; record < 2; ++record)
            if (NamesExactly(own[record], saves[save]->found))
            {
                saves[save]->state = sSaveVersion::eState::kWhole;
                saves[save]->recorded = own[record]->documents;
                heard[record] = true;
            }
    for (int save = 0; save < 2; ++save)
    {
        sSaveVersion& version = *saves[save];
        if (version.state == sSaveVersion::eState::kWhole)
            continue;
        const bool checked = own[save] && own[save]->checked && !heard[save];
        const std::vector<std::string> differ = checked ? Differences(*own[save], version.found)
                                                        : std::vector<std::string>();
        if (differ.size() == 1 && !version.gone)
        {
            version.state = sSaveVersion::eState::kNotWhole;
            version.notAsWritten = differ;
            version.recorded = own[save]->documents;
            version.identity = own[save]->identity;
            heard[save] = true;
        }
        else
            version.state = version.gone ? sSaveVersion::eState::kAbsent : sSaveVersion::eState::kUnrecorded;
    }
    // What a record that checks itself, and is heard for no save as this
    // one, sees of a save no record was heard for: told by its own, else
    // only that no record tells of it.
    for (int save = 0; save < 2; ++save)
    {
        sSaveVersion& version = *saves[save];
        for (const int record : {save, 1 - save})
        {
            if (version.state != sSaveVersion::eState::kUnrecorded || !own[record] || !own[record]->checked)
                continue;
            std::vector<std::string> told = Told(*own[record], version.found);
            if (told.empty())
                continue;
            if (IsItsOwn(own, heard, save, record))
                version.told = std::move(told);
            else
                version.untold = true;
            break;
        }
    }
    return versions;
}
