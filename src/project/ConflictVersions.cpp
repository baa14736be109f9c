#include "project/ConflictVersions.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <sys/stat.h>

#include "base/DiskFiles.h"
#include "base/FolderFinder.h"
#include "base/PathUtils.h"
#include "base/RecoveryFiles.h"
#include "base/SaveGeneration.h"
#include "project/AutoSaveManifest.h"
#include "project/DocumentCheck.h"
#include "project/ProjectFolders.h"
#include "project/SaveManifest.h"
#include "project/SaveVersions.h"
#include "project/VersionFolderNames.h"

namespace
{
// A record's first line begins so (SaveManifest.h); the shortest record is
// that line, an identity and one document.
constexpr const char kRecordStart[] = "save manifest ";
constexpr long kSmallestRecord = 40;
// Between a key's record name and its identity: no plain name holds it.
constexpr char kKeySeparator = '\t';

const std::string kBeforeRecordName = std::string(kSaveManifestName) + SuffixOf(eGeneration::kSaveBefore);

// A name's stem and extension: the extension from its last dot, none
// where a dot only leads it.
std::pair<std::string, std::string> SplitName(const std::string& name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {name, ""};
    return {name.substr(0, dot), name.substr(dot)};
}

// How a sync tool made the name of its copy of a file from the file's own:
// words put between the stem and the extension, after the name or before
// it. A copy of the record tells how the tool named the copies of the
// documents it came with.
struct sCopyNaming
{
    enum class eAt
    {
        kUnknown,
        kBeforeExtension,
        kAfterName,
        kBeforeName,
    };
    eAt at = eAt::kUnknown;
    std::string words;

    static sCopyNaming Of(const std::string& copy, const std::string& original)
    {
        const auto [stem, extension] = SplitName(original);
        sCopyNaming naming;
        if (copy.size() <= original.size())
            return naming;
        const size_t extra = copy.size() - original.size();
        if (!extension.empty() && copy.compare(0, stem.size(), stem) == 0 &&
            copy.compare(copy.size() - extension.size(), extension.size(), extension) == 0)
            naming = {eAt::kBeforeExtension, copy.substr(stem.size(), extra)};
        else if (copy.compare(0, original.size(), original) == 0)
            naming = {eAt::kAfterName, copy.substr(original.size())};
        else if (copy.compare(extra, original.size(), original) == 0)
            naming = {eAt::kBeforeName, copy.substr(0, extra)};
        return naming;
    }

    // The name the tool gave its copy of the file named; "" where unknown.
    std::string Apply(const std::string& name) const
    {
        const auto [stem, extension] = SplitName(name);
        switch (at)
        {
        case eAt::kBeforeExtension:
            return stem + words + extension;
        case eAt::kAfterName:
            return name + words;
        case eAt::kBeforeName:
            return words + name;
        default:
            return {};
        }
    }
};

// The documents a save writes, their save before's, an earlier version's
// last save kept beside them, and the program's recovery files and
// temporaries; the rest is a stranger.
bool IsOwnName(const std::string& name)
{
    if (IsRecoveryFileName(name.c_str()))
        return true;
    for (const std::string& document : SaveDocumentNames())
        if (name == document || name == document + SuffixOf(eGeneration::kSaveBefore) || name == document + kKeptSuffix)
            return true;
    return false;
}

// The suffix of the save a record of the program's own names is the record
// of: "" for the last save's, ".bak" for the save before's; null for a
// stranger.
const char* OwnRecordSuffix(const std::string& name)
{
    if (name == kSaveManifestName)
        return "";
    return name == kBeforeRecordName ? SuffixOf(eGeneration::kSaveBefore) : nullptr;
}

// The folder as one listing found it: each regular file's size and time,
// those of the kept folders' files where a document is looked for there,
// and the bytes of those read, each read once.
struct sFolder
{
    struct sFile
    {
        uint64_t size = 0;
        int64_t written = 0;
        bool read = false;
        bool readable = false;
        uint32_t checksum = 0;
    };
    std::string native;
    std::map<std::string, sFile> files;
    std::map<std::string, sFile> keptFiles;
    bool keptListed = false;

    explicit sFolder(const std::string& folder) : native(folder) { List(folder, "", files); }

    static void List(const std::string& folder, const std::string& within, std::map<std::string, sFile>& into)
    {
        cFolderFinder finder(folder.c_str());
        for (bool found = finder.First(); found; found = finder.Next())
        {
            struct stat status;
            if (!finder.IsFolder() && finder.GetName()[0] != '.' &&
                ::lstat((folder + "/" + finder.GetName()).c_str(), &status) == 0 && S_ISREG(status.st_mode))
                into[within + finder.GetName()] = {uint64_t(status.st_size), int64_t(status.st_mtime)};
        }
    }

    // The kept folders' files, listed the first time a document is looked
    // for there.
    const std::map<std::string, sFile>& KeptFiles()
    {
        if (keptListed)
            return keptFiles;
        keptListed = true;
        const std::string kept = native + "/" + cKeptVersions::kFolderName;
        if (!IsRealFolder(kept.c_str()))
            return keptFiles;
        cFolderFinder finder(kept.c_str());
        for (bool found = finder.First(); found; found = finder.Next())
            if (finder.IsFolder() && finder.GetName()[0] != '.')
                List(kept + "/" + finder.GetName(),
                     std::string(cKeptVersions::kFolderName) + "/" + finder.GetName() + "/", keptFiles);
        return keptFiles;
    }

    // The file holds the bytes the entry names: read only where its size
    // is theirs, and then once.
    bool Holds(const std::string& name, const cManifestEntry& entry)
    {
        sFile* file = Find(files, name);
        if (!file)
            file = Find(keptFiles, name);
        if (!file || file->size != entry.size)
            return false;
        if (!file->read)
        {
            sFileRead found;
            file->read = true;
            file->readable = ReadFileComparing((native + "/" + name).c_str(), nullptr, found) &&
                             found.size == entry.size;
            file->checksum = found.checksum;
        }
        return file->readable && file->checksum == entry.checksum;
    }

    // Told by sizes alone, nothing read: a document the entries name may lie
    // under a name other than its own in the save (suffix): its own file
    // is not there at its size, or a stranger is.
    bool MayLieElsewhere(const tManifestEntries& entries, const char* suffix) const
    {
        return std::any_of(entries.begin(), entries.end(), [&](const cManifestEntry& entry) {
            const auto own = files.find(entry.name + suffix);
            return own == files.end() || own->second.size != entry.size ||
                   std::any_of(files.begin(), files.end(), [&](const auto& file) {
                       return file.second.size == entry.size && !IsOwnName(file.first);
                   });
        });
    }

    // A file of the top level under a name the program did not give: only
    // such a file can hold a document of a save the program's own record
    // names under another name.
    bool HoldsStrangers() const
    {
        return std::any_of(files.begin(), files.end(), [](const auto& file) { return !IsOwnName(file.first); });
    }

    static sFile* Find(std::map<std::string, sFile>& in, const std::string& name)
    {
        const auto found = in.find(name);
        return found == in.end() ? nullptr : &found->second;
    }
};

// A file of the folder that may hold a version's document: neither a
// recovery file of ours nor a record.
bool MayHoldDocument(const std::string& name, const std::set<std::string>& records)
{
    return !records.count(name) && !IsRecoveryFileName(PathGetFileName(cGenString::ConstructView(name.c_str())).CStr());
}

// Each document's bytes in a file. A stranger record's: the name the tool
// made of it as it made the record's; the document's own name, or its save
// before's; else, as two documents may hold the same bytes, a file no other
// document took, then any; the top level first, then the kept folders. The
// program's own record's: its own save's name, else only a stranger, as its
// own save's other names tell of another save. False where one is nowhere.
bool MapDocuments(sFolder& folder, const std::string& record, const std::vector<cManifestEntry>& entries,
                  const std::set<std::string>& records, std::vector<sVersionFile>& documents)
{
    const char* own = OwnRecordSuffix(record);
    const sCopyNaming naming = sCopyNaming::Of(record, kSaveManifestName);
    const auto mayHold = [&](const std::string& name) {
        return MayHoldDocument(name, records) && (!own || !IsOwnName(name));
    };
    std::set<std::string> taken;
    for (const cManifestEntry& entry : entries)
    {
        const std::vector<std::string> preferred =
            own ? std::vector<std::string>{entry.name + own}
                : std::vector<std::string>{naming.Apply(entry.name), entry.name,
                                           entry.name + SuffixOf(eGeneration::kSaveBefore)};
        std::string holder;
        for (const std::string& name : preferred)
            if (holder.empty() && !name.empty() && folder.Holds(name, entry))
                holder = name;
        for (int pass = 0; holder.empty() && pass < (own ? 2 : 4); ++pass)
        {
            const auto& files = pass < 2 ? folder.files : folder.KeptFiles();
            for (auto file = files.begin(); holder.empty() && file != files.end(); ++file)
                if (mayHold(file->first) && (pass % 2 == 1 || !taken.count(file->first)) &&
                    folder.Holds(file->first, entry))
                    holder = file->first;
        }
        if (holder.empty())
            return false;
        taken.insert(holder);
        documents.push_back({holder, entry});
    }
    return true;
}

// Every document the record names is the save's own under its own name.
bool IsSaveOwn(sFolder& folder, const tManifestEntries& entries, const char* suffix)
{
    return std::all_of(entries.begin(), entries.end(),
                       [&](const cManifestEntry& entry) { return folder.Holds(entry.name + suffix, entry); });
}

// A file of the top level that may be a record: a stranger, or the
// program's own where a stranger lies beside it, of a record's size. (A
// hidden file is one still arriving, never listed.)
bool MayBeRecord(const std::string& name, const sFolder::sFile& file, bool strangers)
{
    return (OwnRecordSuffix(name) ? strangers : !IsOwnName(name)) && file.size >= uint64_t(kSmallestRecord) &&
           file.size <= uint64_t(kMaxAutoSaveManifestBytes);
}

// The records of the top level that check themselves, by name, with the
// bytes each was read as.
std::map<std::string, std::pair<cSaveManifest, cManifestEntry>> RecordsIn(const sFolder& folder)
{
    std::map<std::string, std::pair<cSaveManifest, cManifestEntry>> records;
    const bool strangers = folder.HoldsStrangers();
    for (const auto& [name, file] : folder.files)
    {
        std::string text;
        cSaveManifest record;
        if (MayBeRecord(name, file, strangers) &&
            ReadSmallFile(folder.native + "/" + name, kMaxAutoSaveManifestBytes, text) &&
            text.compare(0, std::strlen(kRecordStart), kRecordStart) == 0 && record.Parse(text) && record.checked)
        {
            cManifestEntry bytes = DescribeText(kSaveManifestName, text);
            records.emplace(name, std::make_pair(std::move(record), bytes));
        }
    }
    return records;
}

std::vector<sProjectVersion> VersionsIn(sFolder& folder)
{
    const auto records = RecordsIn(folder);
    std::set<std::string> recordNames;
    for (const auto& [name, record] : records)
        recordNames.insert(name);
    std::map<std::string, size_t> byIdentity;
    std::set<std::string> notVersions;
    std::vector<sProjectVersion> versions;
    for (const auto& [name, record] : records)
    {
        const cSaveManifest& manifest = record.first;
        const std::string identity = IdentityOfSave(manifest.documents);
        const sVersionFile copy{name, record.second};
        if (const auto known = byIdentity.find(identity); known != byIdentity.end())
        {
            versions[known->second].records.push_back(copy);
            continue;
        }
        // The program's own record is its save's, unless a document of it
        // may lie elsewhere: only then are the documents read.
        const char* own = OwnRecordSuffix(name);
        if (notVersions.count(identity) || (own && !folder.MayLieElsewhere(manifest.documents, own)))
            continue;
        sProjectVersion version;
        version.place = sProjectVersion::ePlace::kFromSyncConflict;
        version.where = name;
        version.records = {copy};
        version.made = folder.files.at(name).written;
        if (!MapDocuments(folder, name, manifest.documents, recordNames, version.documents) ||
            IsSaveOwn(folder, manifest.documents, "") ||
            IsSaveOwn(folder, manifest.documents, SuffixOf(eGeneration::kSaveBefore)))
        {
            notVersions.insert(identity);
            continue;
        }
        byIdentity[identity] = versions.size();
        versions.push_back(std::move(version));
    }
    return versions;
}

// A version as a keep takes it: its documents from where they lie, its
// record as the kept version's.
cKeptVersions::sVersion ToKeep(const sProjectVersion& version)
{
    cKeptVersions::sVersion keep;
    for (const sVersionFile& document : version.documents)
        keep.documents.push_back({document.file, document.bytes.name});
    keep.records = {{version.records.front().file, kSaveManifestName}};
    return keep;
}
} // namespace

std::vector<sFoundVersion> FindVersionsFromSyncConflict(const cGenString& folder)
{
    std::vector<sFoundVersion> found;
    std::string native;
    if (!NativeProjectPath(folder, native))
        return found;
    sFolder listed(native);
    const cKeptVersions kept(folder);
    for (sProjectVersion& version : VersionsIn(listed))
    {
        cKeptVersions::sVersion keep = ToKeep(version);
        found.push_back({std::move(version), kept.Holding(keep)});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const sFoundVersion& a, const sFoundVersion& b) { return a.version.made > b.version.made; });
    return found;
}

cConflictVersions::cConflictVersions(const cGenString& folder) : mFolder(folder) {}

std::vector<cConflictVersions::sVersion> cConflictVersions::List() const
{
    std::vector<sVersion> versions = All();
    versions.erase(
        std::remove_if(versions.begin(), versions.end(), [](const sVersion& version) { return !version.kept.empty(); }),
        versions.end());
    return versions;
}

std::vector<cConflictVersions::sVersion> cConflictVersions::All() const
{
    return FindVersionsFromSyncConflict(mFolder);
}

std::string cConflictVersions::KeyOf(const sVersion& version)
{
    return version.version.where + kKeySeparator + IdentityOfSave(version.version.Entries());
}

bool cConflictVersions::IsKey(const std::string& text) { return text.find(kKeySeparator) != std::string::npos; }

bool cConflictVersions::Find(const std::string& key, sVersion& version) const
{
    for (sVersion& found : All())
        if (KeyOf(found) == key)
        {
            version = std::move(found);
            return true;
        }
    return false;
}

std::vector<std::string> cConflictVersions::Titles(const std::vector<sVersion>& versions) const
{
    std::vector<std::string> names;
    for (const sVersion& version : versions)
        names.push_back(VersionFolderNameAt(time_t(version.version.made)));
    return VersionTitles(PathGetFileName(mFolder).CStr(), "from a sync conflict", names);
}

uint64_t cConflictVersions::SizeOf(const sVersion& version) const
{
    std::vector<std::string> files;
    for (const std::vector<sVersionFile>* kind : {&version.version.documents, &version.version.records})
        for (const sVersionFile& file : *kind)
            files.push_back(file.file);
    return cKeptVersions(mFolder).SizeOfFiles(files);
}

bool cConflictVersions::Reads(const sVersion& version, cGenString& problem, cGenString& brief) const
{
    sDocumentFault fault;
    if (cProjectVersions(mFolder).Reads(version.version, fault))
        return true;
    problem.Assign(fault.why);
    if (!fault.missing.IsEmpty())
        brief.Printf("Does not read: '%s' is missing", fault.missing.CStr());
    else
        brief.Printf("Does not read: %s", fault.brief);
    return false;
}

cKeptVersions::eKept cConflictVersions::Keep(const sVersion& met, std::string& kept)
{
    cProjectVersions versions(mFolder);
    const cKeptVersions::eKept result = versions.KeepAside(met.version, kept);
    mWhy.AssignCStr(versions.Why());
    return result;
}

// Each copy of the record, and each document under the name the tool made
// of it as it made that copy's, where that file holds the document's
// bytes; a copy of the program's own name tells of no tool's naming.
std::vector<sVersionFile> cConflictVersions::ToolFiles(const sProjectVersion& version) const
{
    std::vector<sVersionFile> files;
    std::string native;
    NativeProjectPath(mFolder, native);
    const auto add = [&](const sVersionFile& file) {
        if (std::none_of(files.begin(), files.end(), [&](const sVersionFile& each) { return each.file == file.file; }))
            files.push_back(file);
    };
    for (const sVersionFile& record : version.records)
    {
        if (OwnRecordSuffix(record.file))
            continue;
        add(record);
        const sCopyNaming naming = sCopyNaming::Of(record.file, kSaveManifestName);
        for (const sVersionFile& document : version.documents)
        {
            const std::string name = naming.Apply(document.bytes.name);
            struct stat status;
            if (!name.empty() && ::lstat((native + "/" + name).c_str(), &status) == 0)
                add({name, document.bytes});
        }
    }
    return files;
}

std::vector<std::string> cConflictVersions::Staying(const sProjectVersion& version) const
{
    const std::vector<sVersionFile> tools = ToolFiles(version);
    std::vector<std::string> staying;
    for (const std::vector<sVersionFile>* kind : {&version.documents, &version.records})
        for (const sVersionFile& file : *kind)
            if (std::none_of(tools.begin(), tools.end(),
                             [&](const sVersionFile& tool) { return tool.file == file.file; }) &&
                !IsOwnName(file.file) && std::find(staying.begin(), staying.end(), file.file) == staying.end())
                staying.push_back(file.file);
    return staying;
}

bool cConflictVersions::Delete(const sProjectVersion& met)
{
    mWhy.AssignCStr("");
    const size_t left = cProjectVersions(mFolder).LetGo(met, ToolFiles(met));
    if (left)
        mWhy.Printf("%zu of its files have changed since it was listed, another version needs them, or they could "
                    "not be deleted",
                    left);
    return left == 0;
}

std::vector<cConflictVersions::sVersion> cConflictVersions::KeptIn(const std::string& kept) const
{
    std::vector<sVersion> versions = All();
    versions.erase(
        std::remove_if(versions.begin(), versions.end(), [&](const sVersion& version) { return version.kept != kept; }),
        versions.end());
    return versions;
}

bool cConflictVersions::DeleteKept(const std::string& kept, std::vector<sProjectVersion>& keptFirst)
{
    mWhy.AssignCStr("");
    const std::vector<sVersion> held = KeptIn(kept);
    cKeptVersions place(mFolder);
    cProjectVersions versions(mFolder);
    if (!versions.KeepAsideNeeding(place.FilesIn(kept), keptFirst))
    {
        mWhy.AssignCStr(versions.Why());
        return false;
    }
    if (!place.Delete(kept))
    {
        mWhy.AssignCStr(place.Why());
        return false;
    }
    size_t left = 0;
    for (const sVersion& version : held)
        left += versions.LetGo(version.version, ToolFiles(version.version));
    if (left)
        mWhy.Printf("%zu of the sync tool's files of it stayed: they changed since, or another version needs them",
                    left);
    return true;
}
