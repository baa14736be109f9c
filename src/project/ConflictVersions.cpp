#include "project/ConflictVersions.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <sys/stat.h>

#include "base/DiskFiles.h"
#include "base/FileSystem.h"
#include "base/FolderFinder.h"
#include "base/PathUtils.h"
#include "base/RecoveryFiles.h"
#include "base/SaveGeneration.h"
#include "project/AutoSaveManifest.h"
#include "project/DocumentCheck.h"
#include "project/ProjectFolders.h"
#include "project/ProjectStorage.h"
#include "project/SaveManifest.h"
#include "project/SaveVersions.h"
#include "project/VersionFolderNames.h"

using namespace ProjectStorage;

namespace
{
// A record's first line begins so (SaveManifest.h); the shortest record is
// that line, an identity and one document.
constexpr const char kRecordStart[] = "save manifest ";
constexpr long kSmallestRecord = 40;
// Between a key's record name and its identity: no plain name holds it.
constexpr char kKeySeparator = '\t';

std::string Native(const cGenString& path)
{
    std::string native;
    return NativeProjectPath(path, native) ? native : std::string();
}

bool SameEntries(tManifestEntries a, tManifestEntries b)
{
    const auto byName = [](const cManifestEntry& x, const cManifestEntry& y) { return x.name < y.name; };
    std::sort(a.begin(), a.end(), byName);
    std::sort(b.begin(), b.end(), byName);
    return a == b;
}
} // namespace

// The folder's top level as one listing found it: each regular file's size
// and time, and the bytes of those read, each read once.
struct cConflictVersions::sFolder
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

    explicit sFolder(const std::string& folder) : native(folder)
    {
        cFolderFinder finder(folder.c_str());
        for (bool found = finder.First(); found; found = finder.Next())
        {
            struct stat status;
            if (!finder.IsFolder() && ::lstat((folder + "/" + finder.GetName()).c_str(), &status) == 0 &&
                S_ISREG(status.st_mode))
                files[finder.GetName()] = {uint64_t(status.st_size), int64_t(status.st_mtime)};
        }
    }

    // The file holds the bytes the entry names: read only where its size
    // is theirs, and then once.
    bool Holds(const std::string& name, const cManifestEntry& entry)
    {
        const auto file = files.find(name);
        if (file == files.end() || file->second.size != entry.size)
            return false;
        if (!file->second.read)
        {
            sFileRead found;
            file->second.read = true;
            file->second.readable = ReadFileComparing((native + "/" + name).c_str(), nullptr, found) &&
                                    found.size == entry.size;
            file->second.checksum = found.checksum;
        }
        return file->second.readable && file->second.checksum == entry.checksum;
    }
};

cConflictVersions::cConflictVersions(const cGenString& folder) : mFolder(folder), mNative(Native(folder)) {}

// The documents a save writes, their save before's, and the program's
// recovery files and temporaries; the rest is a stranger.
bool cConflictVersions::IsOwnName(const std::string& name) const
{
    if (IsRecoveryFileName(name.c_str()))
        return true;
    for (const std::string& document : SaveDocumentNames())
        if (name == document || name == document + SuffixOf(eGeneration::kSaveBefore))
            return true;
    return false;
}

std::vector<cConflictVersions::sVersion> cConflictVersions::List() const
{
    std::vector<sVersion> versions = All();
    versions.erase(
        std::remove_if(versions.begin(), versions.end(), [](const sVersion& version) { return !version.kept.empty(); }),
        versions.end());
    return versions;
}

// A stranger of a record's size whose first words are a record's is read
// as one, checked; a record that does not check itself (cut short, changed)
// names nothing it can be held to. A hidden one is a file still arriving.
std::vector<cConflictVersions::sVersion> cConflictVersions::All() const
{
    std::vector<sVersion> versions;
    if (mNative.empty())
        return versions;
    sFolder folder(mNative);
    for (const auto& [name, file] : folder.files)
    {
        if (name[0] == '.' || IsOwnName(name) || file.size < uint64_t(kSmallestRecord) ||
            file.size > uint64_t(kMaxAutoSaveManifestBytes))
            continue;
        std::string text;
        cSaveManifest record;
        if (!ReadSmallFile(mNative + "/" + name, kMaxAutoSaveManifestBytes, text) ||
            text.compare(0, std::strlen(kRecordStart), kRecordStart) != 0 || !record.Parse(text) || !record.checked)
            continue;
        sVersion version;
        version.record = name;
        version.entries = record.documents;
        version.written = file.written;
        version.recordFile = DescribeText(name, text);
        if (!MapDocuments(folder, version) || IsSaveOwn(folder, version.entries, "") ||
            IsSaveOwn(folder, version.entries, SuffixOf(eGeneration::kSaveBefore)))
            continue;
        cKeptVersions::sVersion keep = ToKeep(version);
        version.kept = cKeptVersions(mFolder).Holding(keep);
        versions.push_back(std::move(version));
    }
    std::stable_sort(versions.begin(), versions.end(),
                     [](const sVersion& a, const sVersion& b) { return a.written > b.written; });
    return versions;
}

// Each document's bytes in a file of the folder: its own name's first;
// else, as two documents may hold the same bytes, a file no other document
// of the version took, one named as the document is before any; else any
// but a record's.
bool cConflictVersions::MapDocuments(sFolder& folder, sVersion& version) const
{
    std::set<std::string> taken;
    for (const cManifestEntry& entry : version.entries)
    {
        const std::string stem = entry.name.substr(0, entry.name.find('.'));
        const auto fits = [&](const std::string& name, int pass) {
            return name != version.record && !IsRecoveryFileName(name.c_str()) && (pass > 1 || !taken.count(name)) &&
                   (pass > 0 || name.compare(0, stem.size(), stem) == 0) && folder.Holds(name, entry);
        };
        std::string holder = folder.Holds(entry.name, entry) ? entry.name : std::string();
        for (int pass = 0; holder.empty() && pass < 3; ++pass)
            for (auto file = folder.files.begin(); holder.empty() && file != folder.files.end(); ++file)
                if (fits(file->first, pass))
                    holder = file->first;
        if (holder.empty())
            return false;
        taken.insert(holder);
        version.documents.push_back({entry.name, holder});
    }
    return true;
}

// Every document the record names is the save's own under its own name.
bool cConflictVersions::IsSaveOwn(sFolder& folder, const tManifestEntries& entries, const char* suffix)
{
    return std::all_of(entries.begin(), entries.end(),
                       [&](const cManifestEntry& entry) { return folder.Holds(entry.name + suffix, entry); });
}

std::string cConflictVersions::KeyOf(const sVersion& version)
{
    return version.record + kKeySeparator + IdentityOfSave(version.entries);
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
        names.push_back(VersionFolderNameAt(time_t(version.written)));
    return VersionTitles(PathGetFileName(mFolder).CStr(), "from a sync conflict", names);
}

// Its documents are copies, or second names of kept files alike: the
// strangers are the user's, and a sync tool may write one in place.
cKeptVersions::sVersion cConflictVersions::ToKeep(const sVersion& version)
{
    cKeptVersions::sVersion keep;
    for (const cKeptVersions::sFile& document : version.documents)
        keep.documents.push_back({document.document, document.name});
    keep.records = {{version.record, kSaveManifestName}};
    return keep;
}

uint64_t cConflictVersions::SizeOf(const sVersion& version) const
{
    return cKeptVersions(mFolder).SizeOf(ToKeep(version));
}

bool cConflictVersions::Reads(const sVersion& version, cGenString& problem, cGenString& brief) const
{
    const auto fileOf = [&](const char* document) {
        for (const cKeptVersions::sFile& file : version.documents)
            if (file.name == document)
                return file.document;
        return std::string();
    };
    for (const std::string& document : SaveDocumentNames())
        if (fileOf(document.c_str()).empty())
        {
            problem.Printf("Its record names no '%s'.", document.c_str());
            brief.Printf("Does not read: '%s' is missing", document.c_str());
            return false;
        }
    sDocumentFault fault;
    if (!ProjectFileReads(InFolder(mFolder, fileOf(kProjectFile).c_str()), fault) ||
        !SongFileReads(InFolder(mFolder, fileOf(kSongFile).c_str()), fault))
    {
        problem.Assign(fault.why);
        brief.Printf("Does not read: %s", fault.brief);
        return false;
    }
    return true;
}

cKeptVersions::eKept cConflictVersions::Keep(const sVersion& met, std::string& kept)
{
    mWhy.AssignCStr("");
    cManifestEntry record;
    cKeptVersions versions(mFolder);
    cKeptVersions::sVersion keep = ToKeep(met);
    if (!DescribeFile(mNative + "/" + met.record, record) || record.size != met.recordFile.size ||
        record.checksum != met.recordFile.checksum || !SameEntries(versions.Read(keep), met.entries))
    {
        mWhy.Printf("its files have changed since it was listed");
        return cKeptVersions::eKept::kFailed;
    }
    const cKeptVersions::eKept result = versions.Keep(keep, kept);
    mWhy.AssignCStr(versions.Why());
    return result;
}

// A file another version found needs stays, kept or not: only the user's
// word on that one lets it go.
bool cConflictVersions::Delete(const sVersion& met)
{
    mWhy.AssignCStr("");
    std::set<std::string> others;
    for (const sVersion& other : All())
        if (other.record != met.record)
        {
            others.insert(other.record);
            for (const cKeptVersions::sFile& document : other.documents)
                others.insert(document.document);
        }
    std::vector<std::pair<std::string, cManifestEntry>> files = {{met.record, met.recordFile}};
    for (const cKeptVersions::sFile& document : met.documents)
        for (const cManifestEntry& entry : met.entries)
            if (entry.name == document.name)
                files.push_back({document.document, entry});
    File::cFileSystem* documents = Documents();
    size_t left = 0;
    for (const auto& [name, bytes] : files)
    {
        cManifestEntry found;
        struct stat status;
        if (IsOwnName(name) || others.count(name) || ::lstat((mNative + "/" + name).c_str(), &status) != 0)
            continue;
        if (!DescribeFile(mNative + "/" + name, found) || found.size != bytes.size ||
            found.checksum != bytes.checksum || !documents || !documents->Delete(InFolder(mFolder, name.c_str())))
            ++left;
    }
    if (left)
        mWhy.Printf("%zu of its files have changed since it was listed, or could not be deleted", left);
    return left == 0;
}
