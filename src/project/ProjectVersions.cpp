/*
 * Works out which versions of a project need a given file, and uses that answer before anything is
 * kept aside or deleted. Needing builds the list of versions; KeepAsideNeeding and NeededByOthers
 * both work from it, and LetGo deletes only what NeededByOthers leaves free. Files travel as paths
 * within the project's folder, turned into disk paths by Native for reading and into mount paths
 * by InFolder for deleting. KeepAside and KeepAsideNeeding clear and refill mWhy, so a caller
 * reads Why() before the next of these calls.
 */
#include "project/ProjectVersions.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <sys/stat.h>

#include "base/DiskFiles.h"
#include "base/FileSystem.h"
#include "base/RecoveryFiles.h"
#include "base/SaveGeneration.h"
#include "project/DocumentCheck.h"
#include "project/ProjectFolders.h"
#include "project/ProjectStorage.h"
#include "project/SaveManifest.h"
#include "project/SaveVersions.h"
#include "project/VersionFolderNames.h"

using namespace ProjectStorage;

namespace
{
using ePlace = sProjectVersion::ePlace;

// The first folder of a path within the project's folder, and the one in
// it: "Kept/<name>" of "Kept/<name>/Package.sng"; "" for a file of the
// folder's own top level.
std::string PlaceFolderOf(const std::string& file)
{
    // "Kept/A/Package.sng" gives "Kept/A", while "Kept/Package.sng", with one separator, gives "",
    // which OwnerOf takes as no owner.
    const size_t first = file.find('/');
    if (first == std::string::npos)
        return {};
    const size_t second = file.find('/', first + 1);
    return second == std::string::npos ? std::string() : file.substr(0, second);
}

bool IsIn(const std::string& file, const char* folder)
{
    // The separator must follow the folder's name, or "KeptOld/x" would count as lying in "Kept".
    // The size test comes before the index, so the name alone is not in the folder either.
    const size_t length = std::strlen(folder);
    return file.compare(0, length, folder) == 0 && file.size() > length && file[length] == '/';
}

// Which save a file of the folder's top level belongs to under its own name,
// as a document or a record: the last save, the save before, an earlier
// version's auto-save beside them; none for any other name.
bool OwnSaveOf(const std::string& name, ePlace& place)
{
    // The record is treated like one more document, so its own name and its copy from the save
    // before are matched by the same tests. When no name matches, place is left as the caller set
    // it.
    const std::string bak = SuffixOf(eGeneration::kSaveBefore);
    std::vector<std::string> names = SaveDocumentNames();
    names.push_back(kSaveManifestName);
    for (const std::string& own : names)
    {
        if (name == own)
            place = ePlace::kLastSave;
        else if (name == own + bak)
            place = ePlace::kSaveBefore;
        else if (name == own + kAutoSaveSuffix || name == kAutoSaveManifestName)
            place = ePlace::kAutoSave;
        else
            continue;
        return true;
    }
    return false;
}

// The version a place's own file belongs to, known by where it lies alone:
// the saves by their names, an auto-save by its slot, a kept version by its
// folder.
bool OwnerOf(const std::string& file, sProjectVersion& owner)
{
    // The saves and the auto-save beside them leave where empty. All files of one save therefore
    // compare equal in SamePlace and end up as one version in Needing.
    owner = sProjectVersion();
    if (IsIn(file, cKeptVersions::kFolderName))
        owner.place = ePlace::kKept;
    else if (IsIn(file, "Auto-saved"))
        owner.place = ePlace::kAutoSave;
    else if (file.find('/') == std::string::npos && OwnSaveOf(file, owner.place))
        return true;
    else
        return false;
    owner.where = PlaceFolderOf(file);
    return !owner.where.empty();
}

// Documents and bytes are left out on purpose: Needing builds versions that carry only the files
// asked about, and these must still match the full ones.
bool SamePlace(const sProjectVersion& a, const sProjectVersion& b) { return a.place == b.place && a.where == b.where; }

// The name a version kept aside takes: when it was made, and a tag of its
// documents, so that two computers keeping one version name it alike.
std::string MadeName(const sProjectVersion& version)
{
    return VersionFolderNameAt(time_t(version.made)) + " " + IdentityOfSave(version.Entries()).substr(0, 8);
}
} // namespace

bool sProjectVersion::Needs(const std::string& file) const
{
    // Compares paths, not bytes, so a version still needs a file whose contents have changed since
    // it was listed.
    for (const std::vector<sVersionFile>* kind : {&documents, &records})
        for (const sVersionFile& each : *kind)
            if (each.file == file)
                return true;
    return false;
}

tManifestEntries sProjectVersion::Entries() const
{
    // Records are left out, so an identity made from these entries depends on the documents alone.
    tManifestEntries entries;
    for (const sVersionFile& document : documents)
        entries.push_back(document.bytes);
    return entries;
}

cProjectVersions::cProjectVersions(const cGenString& folder) : mFolder(folder) { NativeProjectPath(folder, mNative); }

std::string cProjectVersions::Native(const std::string& file) const { return mNative + "/" + file; }

bool cProjectVersions::Holds(const std::string& file, const cManifestEntry& bytes) const
{
    // With an empty mNative, Native would give "/Package.sng", a path from the root of the disk,
    // so the test for it comes first.
    return !mNative.empty() && FileHolds(Native(file), bytes);
}

bool cProjectVersions::DocumentReads(const std::string& file, const std::string& document, sDocumentFault& fault) const
{
    const tPath path = InFolder(mFolder, file.c_str());
    // Any name other than the song's is read as a project file, so callers pass only one of those
    // two.
    return document == kSongFile ? SongFileReads(path, fault) : ProjectFileReads(path, fault);
}

bool cProjectVersions::Reads(const sProjectVersion& version, sDocumentFault& fault) const
{
    // Gives "" for a document the version doesn't name, which the checks below take as missing.
    const auto fileOf = [&](const std::string& document) {
        for (const sVersionFile& each : version.documents)
            if (each.bytes.name == document)
                return each.file;
        return std::string();
    };
    for (const std::string& document : SaveDocumentNames())
    {
        // An auto-save must name its project file, but may leave out the other documents.
        const bool optional = version.place == ePlace::kAutoSave && document != kProjectFile;
        if (fileOf(document).empty() && !optional)
        {
            cGenStringFixed<200> why;
            why.Printf("Its record names no '%s'.", document.c_str());
            fault.Set(why.CStr(), "a document is missing");
            fault.missing.AssignCStr(document.c_str());
            return false;
        }
    }
    const std::string song = fileOf(kSongFile);
    // The project file is read first and a fault there ends the check, so fault tells of the song
    // only once the project file reads. Other documents are only checked for being named.
    return DocumentReads(fileOf(kProjectFile), kProjectFile, fault) &&
           (song.empty() || DocumentReads(song, kSongFile, fault));
}

std::vector<sProjectVersion> cProjectVersions::Needing(const std::vector<std::string>& files) const
{
    // Versions found by path alone carry just the files asked about, with empty entries and no
    // time made. They tell who needs a file, but hold too little to be passed to KeepAside.
    std::vector<sProjectVersion> needing;
    const auto add = [&](const sProjectVersion& version, const std::string& file) {
        // Merges files of one place: asking for "Kept/A/x" and "Kept/A/y" gives one version with
        // two documents. A version from a sync conflict already lists the file, so a second match
        // adds nothing.
        const auto known = std::find_if(needing.begin(), needing.end(),
                                        [&](const sProjectVersion& each) { return SamePlace(each, version); });
        if (known == needing.end())
            needing.push_back(version);
        else if (!known->Needs(file))
            known->documents.push_back({file, {}});
    };
    bool outsideSlots = false;
    for (const std::string& file : files)
    {
        sProjectVersion owner;
        if (OwnerOf(file, owner))
        {
            owner.documents.push_back({file, {}});
            add(owner, file);
        }
        // A file without an owner counts as outside too, since a version from a sync conflict may
        // still need it.
        outsideSlots = outsideSlots || !IsIn(file, "Auto-saved");
    }
    // A version from a sync conflict lies in the top level and the kept
    // folders, never in an auto-save's slot: a close's letting go of its
    // own auto-save asks nothing more.
    if (!outsideSlots)
        return needing;
    // A version that a kept folder already holds whole is passed over, as its bytes survive there
    // whatever happens to these files.
    for (const sFoundVersion& found : FindVersionsFromSyncConflict(mFolder))
        for (const std::string& file : files)
            if (found.kept.empty() && found.version.Needs(file))
                add(found.version, file);
    return needing;
}

cKeptVersions::eKept cProjectVersions::KeepAside(const sProjectVersion& version, std::string& kept)
{
    mWhy.AssignCStr("");
    cKeptVersions place(mFolder);
    cKeptVersions::sVersion keep;
    // Pairs the path each document lies at now with the plain name it takes in the kept folder.
    for (const sVersionFile& document : version.documents)
        keep.documents.push_back({document.file, document.bytes.name});
    // One copy of the record is enough, because the copies are alike in bytes.
    if (!version.records.empty())
        keep.records = {{version.records.front().file, kSaveManifestName}};
    keep.name = MadeName(version);
    const bool asMet = std::all_of(version.records.begin(), version.records.end(),
                                   [&](const sVersionFile& record) { return Holds(record.file, record.bytes); });
    // Compares what the files hold now with what the finder met. Both lists are sorted by name
    // first, so a different order alone doesn't count as a change.
    tManifestEntries read = place.Read(keep), met = version.Entries();
    const auto byName = [](const cManifestEntry& a, const cManifestEntry& b) { return a.name < b.name; };
    std::sort(read.begin(), read.end(), byName);
    std::sort(met.begin(), met.end(), byName);
    if (!asMet || read != met)
    {
        mWhy.AssignCStr("its files have changed since it was listed");
        return cKeptVersions::eKept::kFailed;
    }
    const cKeptVersions::eKept result = place.Keep(keep, kept);
    // place ends with this method, so its reason is copied into mWhy before returning.
    mWhy.AssignCStr(place.Why());
    return result;
}

bool cProjectVersions::KeepAsideNeeding(const std::vector<std::string>& files, std::vector<sProjectVersion>& kept)
{
    mWhy.AssignCStr("");
    for (const sProjectVersion& version : Needing(files))
    {
        // Only these versions are full values with bytes to check; those known by path alone would
        // fail the comparison in KeepAside.
        if (version.place != ePlace::kFromSyncConflict)
            continue;
        std::string name;
        switch (KeepAside(version, name))
        {
        case cKeptVersions::eKept::kKept:
            kept.push_back(version);
            break;
        // A version already held whole is no failure, but it isn't added to kept, as this act did
        // not make that copy.
        case cKeptVersions::eKept::kAlready:
            break;
        default:
            // Copied out first, because Printf writes into the same mWhy the reason is read from.
            const std::string why = mWhy.CStr();
            mWhy.Printf("a version from a sync conflict couldn't be kept aside: %s", why.c_str());
            return false;
        }
    }
    return true;
}

std::set<std::string> cProjectVersions::NeededByOthers(const sProjectVersion& version,
                                                       const std::vector<std::string>& files) const
{
    // The version itself drops out by place and folder, so the files it alone needs are not held
    // back by its own claim.
    std::set<std::string> needed;
    for (const sProjectVersion& other : Needing(files))
        if (!SamePlace(other, version))
            for (const std::string& file : files)
                if (other.Needs(file))
                    needed.insert(file);
    return needed;
}

size_t cProjectVersions::LetGo(const sProjectVersion& version, const std::vector<sVersionFile>& files)
{
    File::cFileSystem* documents = Documents();
    std::vector<std::string> names;
    for (const sVersionFile& file : files)
        names.push_back(file.file);
    // Asked once for the whole list before the first delete, so every file is judged against the
    // folder as it stood then.
    const std::set<std::string> needed = NeededByOthers(version, names);
    size_t stayed = 0;
    for (const sVersionFile& file : files)
    {
        struct stat status;
        // lstat looks at the name itself, so a link whose target is gone still counts as present.
        // A file that isn't there has nothing to let go and is not counted as stayed.
        if (::lstat(Native(file.file).c_str(), &status) != 0)
            continue;
        // The bytes are read again just before the delete. Of three files, one already gone, one
        // changed and one deleted, the result is 1.
        if (needed.count(file.file) || !Holds(file.file, file.bytes) || !documents ||
            !documents->Delete(InFolder(mFolder, file.file.c_str())))
            ++stayed;
    }
    return stayed;
}

// Said as one sentence, the kept versions first.
bool cProjectVersions::Describe(cGenString& text) const
{
    const size_t count = cKeptVersions(mFolder).List().size();
    size_t conflicts = 0;
    // A conflict version with a kept copy is already in count, so adding it here would tell of it
    // twice.
    for (const sFoundVersion& found : FindVersionsFromSyncConflict(mFolder))
        conflicts += found.kept.empty() ? 1 : 0;
    if (count == 0 && conflicts == 0)
        return false;
    tPath name(mFolder);
    GetProjectDisplayName(name);
    std::string held;
    if (count > 0)
        held = count == 1 ? "a kept version" : std::to_string(count) + " kept versions";
    if (count > 0 && conflicts > 0)
        held += " and ";
    if (conflicts > 0)
        held += conflicts == 1 ? "a version from a sync conflict"
                               : std::to_string(conflicts) + " versions from a sync conflict";
    // One kept version and two from a sync conflict read "a kept version and 2 versions from a
    // sync conflict", and a total of 3 picks "them".
    text.Printf("'%s' holds %s: the project page lists %s.", name.CStr(), held.c_str(),
                count + conflicts == 1 ? "it" : "them");
    return true;
}

// An earlier version's ".kept" files are taken in only all of them: each
// document its own record names (its record tells one changed since), or,
// without a record that checks itself, one for each document the last
// save holds. Part of them (a sync still bringing the rest) is left where
// it is, and a file beside them that none names stays.
bool cProjectVersions::TakeInEarlierKept()
{
    std::vector<std::string> documents;
    // Having no such files, or only part of them, is not a failure: nothing is kept or deleted,
    // and the result is true.
    if (!EarlierKeptIsWhole(documents))
        return true;
    cKeptVersions place(mFolder);
    cKeptVersions::sVersion earlier = cKeptVersions::EarlierKept(documents);
    std::string kept;
    // kAlready goes on as well: the bytes lie whole in a kept folder, so the loose files can go.
    if (place.Keep(earlier, kept) == cKeptVersions::eKept::kFailed)
        return false;
    sProjectVersion letGo;
    letGo.place = ePlace::kKept;
    // The suffix stands in for a folder. Owners found by path have "Kept/<name>" here, so no real
    // kept version is mistaken for this one in NeededByOthers.
    letGo.where = kKeptSuffix;
    // Uses the entries already in earlier.read, so LetGo leaves a file whose bytes no longer match
    // them.
    for (const cKeptVersions::sRead& read : earlier.read)
        letGo.documents.push_back({read.entry.name + kKeptSuffix, read.entry});
    const std::string record = std::string(kSaveManifestName) + kKeptSuffix;
    cManifestEntry recorded;
    // The record is optional; without one, only the documents are let go.
    if (DescribeFile(Native(record), recorded))
        letGo.records.push_back({record, recorded});
    std::vector<sVersionFile> files = letGo.documents;
    files.insert(files.end(), letGo.records.begin(), letGo.records.end());
    return LetGo(letGo, files) == 0;
}

bool cProjectVersions::EarlierKeptIsWhole(std::vector<std::string>& documents) const
{
    struct stat status;
    cSaveManifest record;
    // A record that can't be read or doesn't check itself is not relied on, and the last save's
    // documents decide below instead.
    if (record.ReadFile(Native(std::string(kSaveManifestName) + kKeptSuffix)) && record.checked)
    {
        for (const cManifestEntry& named : record.documents)
        {
            // One missing file refuses the whole set. documents may then hold some names already,
            // so it is of use only when the result is true.
            if (::lstat(Native(named.name + kKeptSuffix).c_str(), &status) != 0)
                return false;
            documents.push_back(named.name);
        }
        return !documents.empty();
    }
    for (const std::string& document : SaveDocumentNames())
    {
        const bool kept = ::lstat(Native(document + kKeptSuffix).c_str(), &status) == 0;
        // With a project file and a song in the last save but only the song's ".kept" copy
        // present, the set is partial. A document that has neither file is passed over.
        if (!kept && ::lstat(Native(document).c_str(), &status) == 0)
            return false;
        if (kept)
            documents.push_back(document);
    }
    return !documents.empty();
}
