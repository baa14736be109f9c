#include "project/AutoSave.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "base/CommitGroup.h"
#include "base/DiskFiles.h"
#include "base/File.h"
#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/PathUtils.h"
#include "base/RecoveryFiles.h"
#include "base/StatusNotice.h"
#include "project/AutoSaveManifest.h"
#include "project/ProjectFolders.h"
#include "project/SaveManifest.h"

namespace
{
// The document whose ".as" makes an auto-save there, for this version and
// every earlier one.
constexpr const char* kProjectFile = "Package.prj";
// What an auto-save without an identity of its own is known by: its
// manifest's bytes, or its files, as an earlier version left them.
constexpr const char* kEarlierIdentity = "earlier-";

using tPath = cGenStringFixed<260>;

File::cFileSystem* Documents() { return gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr; }

tPath InFolder(const cGenString& folder, const char* name, const char* suffix = "")
{
    tPath path(folder);
    PathAppend(path, cGenString::ConstructView(name));
    path.AppendCString(suffix);
    return path;
}

bool IsSameIdentity(const cGenString& a, const cGenString& b) { return std::strcmp(a.CStr(), b.CStr()) == 0; }

bool IsThereNative(const std::string& native, const char* name)
{
    struct stat status;
    return ::stat((native + "/" + name).c_str(), &status) == 0;
}

// The folder's auto-save as it is, read once by the folder's path on the
// disk: its files of this generation, and its manifest.
struct cRead
{
    std::string native;
    bool there = false;
    std::vector<std::string> files;
    bool manifestThere = false;
    bool manifestRead = false;
    cAutoSaveManifest manifest;
};

std::vector<std::string> AutoSaveFilesIn(const std::string& native)
{
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(native.c_str()), &::closedir);
    for (const dirent* entry = entries ? ::readdir(entries.get()) : nullptr; entry; entry = ::readdir(entries.get()))
        if (IsAutoSaveFileOfThisGeneration(entry->d_name) && !IsRealFolder((native + "/" + entry->d_name).c_str()))
            names.push_back(entry->d_name);
    std::sort(names.begin(), names.end());
    return names;
}

cRead ReadAt(const std::string& native)
{
    cRead read;
    read.native = native;
    read.there = IsThereNative(native, (std::string(kProjectFile) + kAutoSaveSuffix).c_str());
    if (!read.there)
        return read;
    read.files = AutoSaveFilesIn(native);
    read.manifestThere = IsThereNative(native, kAutoSaveManifestName);
    read.manifestRead = read.manifestThere && read.manifest.Read(native);
    return read;
}

bool ReadFolder(const cGenString& folder, cRead& read)
{
    std::string native;
    if (!NativeProjectPath(folder, native))
        return false;
    read = ReadAt(native);
    return true;
}

cAutoSave::tIdentity EarlierIdentity(const std::string& description)
{
    return cAutoSave::tIdentity(FingerprintIdentity(kEarlierIdentity, description).c_str());
}

// Its manifest's identity, or, for one without a manifest of this version,
// the manifest's bytes or, without one, its files' names, sizes and
// checksums.
cAutoSave::tIdentity IdentityOf(const cRead& read)
{
    if (!read.there)
        return {};
    if (read.manifestRead && !read.manifest.identity.empty())
        return cAutoSave::tIdentity(read.manifest.identity.c_str());
    std::string description;
    if (read.manifestThere)
    {
        if (!ReadSmallFile(read.native + "/" + kAutoSaveManifestName, kMaxAutoSaveManifestBytes, description))
            description = "(unreadable)";
        return EarlierIdentity("manifest\n" + description);
    }
    for (const std::string& name : read.files)
    {
        cManifestEntry file;
        file.name = name;
        DescribeFile(read.native + "/" + name, file);
        description += FormatManifestEntry(file);
    }
    return EarlierIdentity("files\n" + description);
}

// Without a manifest that reads, nothing names its files; but every
// version wrote an ".as" of each document the save beside it holds, so one
// missing there is still to come (a sync brings a folder file by file) or
// lost, and taken, the last save's document would stand in for it: a
// mixture.
bool HasEachDocument(const cRead& read, cGenString& problem)
{
    for (const std::string& document : SaveDocumentNames())
    {
        if (IsThereNative(read.native, document.c_str()) &&
            !IsThereNative(read.native, (document + kAutoSaveSuffix).c_str()))
        {
            problem.Printf("The auto-saved version is incomplete: '%s%s' is missing.", document.c_str(),
                           kAutoSaveSuffix);
            return false;
        }
    }
    return true;
}

// Every file of it there as its manifest names it, and none beside them; a
// manifest that does not read is no witness: its files are checked as they
// are read, as an earlier version's are, once each document has one.
bool CheckWhole(const cRead& read, cGenString& problem)
{
    if (!read.manifestRead)
        return HasEachDocument(read, problem);
    for (const cManifestEntry& written : read.manifest.files)
    {
        cManifestEntry found;
        if (!DescribeFile(read.native + "/" + written.name, found))
            problem.Printf("The auto-saved version is incomplete: '%s' is missing.", written.name.c_str());
        else if (found.size != written.size || found.checksum != written.checksum)
            problem.Printf("The auto-saved version is incomplete: '%s' is not as it was saved.", written.name.c_str());
        else
            continue;
        return false;
    }
    // Taken, it is read from exactly the files it names: one beside them
    // that it does not name belongs to no auto-save of this one's.
    for (const std::string& name : read.files)
    {
        if (std::none_of(read.manifest.files.begin(), read.manifest.files.end(),
                         [&](const cManifestEntry& file) { return file.name == name; }))
        {
            problem.Printf("The auto-saved version is incomplete: '%s' is not one of its files.", name.c_str());
            return false;
        }
    }
    return true;
}

// The auto-save was made over these documents of a save: each document of
// it that the manifest names is as it was, and none it found missing is
// there.
bool MetAsItIs(const cAutoSave::sState& autoSave, const tManifestEntries& documents)
{
    if (autoSave.lastSave.empty() || documents.empty())
        return false;
    for (const std::string& document : autoSave.documents)
    {
        const auto named = std::find_if(autoSave.lastSave.begin(), autoSave.lastSave.end(),
                                        [&](const cManifestEntry& entry) { return entry.name == document; });
        const auto found = std::find_if(documents.begin(), documents.end(),
                                        [&](const cManifestEntry& entry) { return entry.name == document; });
        if (named == autoSave.lastSave.end() ? found != documents.end() : found == documents.end() || *found != *named)
            return false;
    }
    return true;
}

// However it tells what it was made over: its manifest names the save's
// documents as they are, or as the save's record names them where one of
// them changed since; an "auto-save manifest 3" names the save's identity
// too.
bool IsMadeOver(const cAutoSave::sState& autoSave, const sSaveVersion& save)
{
    return (!autoSave.lastSaveIdentity.empty() && save.state != sSaveVersion::eState::kAbsent &&
            (autoSave.lastSaveIdentity == save.identity ||
             autoSave.lastSaveIdentity == IdentityOfSave(save.recorded))) ||
           MetAsItIs(autoSave, save.found) || MetAsItIs(autoSave, save.recorded);
}

// What it names it was made over, from its manifest: a manifest that does
// not read names nothing.
void ReadWhatItWasMadeOver(const cRead& read, cAutoSave::sState& state)
{
    state.earlier = !read.manifestThere || (read.manifestRead && read.manifest.identity.empty());
    state.lastSaveIdentity = read.manifest.lastSaveIdentity;
    state.lastSave = read.manifest.lastSave;
    for (const cManifestEntry& file : read.manifest.files)
        state.documents.push_back(DocumentOfAutoSaveFile(file.name));
    state.insteadOfDamagedSave = read.manifest.insteadOfDamagedSave;
}

cAutoSave::sState StateOf(const cRead& read)
{
    cAutoSave::sState state;
    state.there = read.there;
    if (!state.there)
        return state;
    state.identity = IdentityOf(read);
    state.whole = CheckWhole(read, state.problem);
    ReadWhatItWasMadeOver(read, state);
    return state;
}

// The folder held as a save holds it, any save of it cut short finished
// first, while change asks its writes and deletes; all of them or none are
// put in place. A save at work there, or one cut short that cannot be
// finished, is never followed by changes that mix with it.
template <class tChange>
bool CommitAlone(const cGenString& folder, tChange&& change)
{
    std::string native;
    if (!NativeProjectPath(folder, native))
        return false;
    cCommitGroup group(native.c_str());
    const eInterruptedCommit earlier = FinishInterruptedCommit(native.c_str()).state;
    if (group.IsFolderTaken() || earlier == eInterruptedCommit::kPending || earlier == eInterruptedCommit::kFailed)
        return false;
    return change() && group.Commit();
}

bool WriteInFolder(const cGenString& folder, const char* name, const std::string& text)
{
    return WriteSmallFile(InFolder(folder, name), text, true);
}

// The manifest of the auto-save the group gathers: its files as their
// temporaries hold them, and the last save the run met beside them, as it
// met it (a document it did not meet there goes unnamed, so that one there
// now tells of another save).
bool DescribeGathered(const cCommitGroup& group, const tManifestEntries& lastSave, cAutoSaveManifest& manifest)
{
    if (!DescribeWrites(group, IsAutoSaveFileOfThisGeneration, manifest.files))
        return false;
    for (const cManifestEntry& file : manifest.files)
        for (const cManifestEntry& met : lastSave)
            if (met.name == DocumentOfAutoSaveFile(file.name))
                manifest.lastSave.push_back(met);
    return true;
}
} // namespace

cAutoSave::sFound cAutoSave::Find(const cGenString& folder)
{
    sFound result;
    std::string native;
    if (!NativeProjectPath(folder, native))
        return result;
    // What a save cut short leaves is only half there: it is finished, as
    // the load would finish it, before anything is decided.
    switch (FinishInterruptedCommit(native.c_str()).state)
    {
    case eInterruptedCommit::kPending:
    case eInterruptedCommit::kFailed:
        result.found = eFound::kSaveUnfinished;
        return result;
    case eInterruptedCommit::kFinished:
        TellCompletedSave(folder);
        break;
    default:
        break;
    }
    return Decide(cSaveVersions::Of(native, SaveDocumentNames()), ::StateOf(ReadAt(native)));
}

cAutoSave::sFound cAutoSave::Decide(const cSaveVersions& saves, const sState& autoSave)
{
    sFound result;
    result.identity = autoSave.identity;
    if (!autoSave.there)
        return result;
    if (!autoSave.whole)
    {
        result.found = eFound::kNotWhole;
        result.problem.Assign(autoSave.problem);
        return result;
    }
    const sSaveVersion& last = saves.last;
    const sSaveVersion& before = saves.before;
    result.found = eFound::kOffered;
    result.overLastSave = IsMoreRecentThan(autoSave, last);
    result.insteadOfDamagedSave = autoSave.insteadOfDamagedSave;
    result.hasOtherAnswer = last.MayBeWhole() || before.MayBeWhole();
    result.otherAnswer = last.MayBeWhole() ? eGeneration::kLastSave : eGeneration::kSaveBefore;
    if (!last.MayBeWhole())
    {
        result.lastSave = last.state == sSaveVersion::eState::kAbsent || last.gone ? eLastSave::kGone
                                                                                   : eLastSave::kNotWhole;
        // Nothing of the last save left, an auto-save not made over the
        // save before is newer than any save there is.
        result.overLastSave = result.overLastSave ||
                              (result.lastSave == eLastSave::kGone && !IsMadeOver(autoSave, before));
    }
    else if (result.overLastSave)
        result.lastSave = eLastSave::kWhole;
    else
        result.lastSave = IsMadeOver(autoSave, before) ? eLastSave::kCameSince : eLastSave::kUntold;
    return result;
}

bool cAutoSave::HasLastSave(const cGenString& folder)
{
    File::cFileSystem* documents = Documents();
    return documents && documents->Exists(InFolder(folder, kProjectFile));
}

bool cAutoSave::IsThere(const cGenString& folder)
{
    File::cFileSystem* documents = Documents();
    return documents && documents->Exists(InFolder(folder, kProjectFile, kAutoSaveSuffix));
}

cAutoSave::tIdentity cAutoSave::IdentityOf(const cGenString& folder)
{
    cRead read;
    return ReadFolder(folder, read) ? ::IdentityOf(read) : tIdentity();
}

tManifestEntries cAutoSave::DescribeLastSave(const cGenString& folder, const std::vector<std::string>& documents)
{
    tManifestEntries lastSave;
    std::string native;
    if (!NativeProjectPath(folder, native))
        return lastSave;
    for (const std::string& name : documents)
    {
        cManifestEntry document;
        document.name = name;
        if (DescribeFile(native + "/" + name, document))
            lastSave.push_back(document);
    }
    return lastSave;
}

cAutoSave::sState cAutoSave::StateOf(const cGenString& folder)
{
    cRead read;
    return ReadFolder(folder, read) ? ::StateOf(read) : sState();
}

bool cAutoSave::IsStillThere(const cGenString& folder, const cGenString& identity)
{
    cRead read;
    return ReadFolder(folder, read) && !IsThereNative(read.native, kCommitJournalName) &&
           IsSameIdentity(::IdentityOf(read), identity);
}

bool cAutoSave::IsMoreRecentThan(const sState& autoSave, const sSaveVersion& save)
{
    return autoSave.earlier || IsMadeOver(autoSave, save);
}

bool cAutoSave::Seal(const cGenString& folder, const tManifestEntries& lastSave, bool insteadOfDamagedSave,
                     tIdentity& identity, cGenString& problem)
{
    cCommitGroup* group = cCommitGroup::Gathering();
    File::cFileSystem* documents = Documents();
    std::string native;
    cAutoSaveManifest manifest;
    problem.AssignCStr("Couldn't finish the auto-save.");
    if (!group || !documents || !NativeProjectPath(folder, native) || group->GetFolder() != native ||
        !DescribeGathered(*group, lastSave, manifest))
        return false;
    // One generation: the backups its commit keeps, and the files of an
    // earlier auto-save it did not write again, go in the same commit.
    for (const std::string& name : AutoSaveFilesIn(native))
    {
        const bool written = std::any_of(manifest.files.begin(), manifest.files.end(),
                                         [&](const cManifestEntry& file) { return file.name == name; });
        documents->Delete(InFolder(folder, name.c_str(), written ? ".bak" : ""));
    }
    // An earlier version's mark goes with the auto-save it named, which
    // this one replaces.
    documents->Delete(InFolder(folder, kAutoSaveDeclinedName));
    manifest.identity = NewManifestIdentity();
    manifest.lastSaveIdentity = IdentityOfSave(lastSave);
    manifest.insteadOfDamagedSave = insteadOfDamagedSave;
    if (!WriteInFolder(folder, kAutoSaveManifestName, manifest.Format()))
    {
        if (IsRealFolder((native + "/" + kAutoSaveManifestName).c_str()))
            problem.Printf("Couldn't finish the auto-save: '%s' is a folder.", kAutoSaveManifestName);
        return false;
    }
    identity.AssignCStr(manifest.identity.c_str());
    return true;
}

void cAutoSave::Remove(const cGenString& folder)
{
    File::cFileSystem* documents = Documents();
    if (!documents)
        return;
    std::vector<std::string> names;
    std::unique_ptr<File::cFileSystem::cFileIterator> entries(documents->NewIterator(folder));
    for (bool found = entries && entries->First(); found; found = entries->Next())
    {
        const char* name = entries->GetName();
        if (!entries->IsFolder() && (IsAutoSaveFileName(name) || std::strcmp(name, kAutoSaveManifestName) == 0 ||
                                     std::strcmp(name, kAutoSaveDeclinedName) == 0))
            names.push_back(name);
    }
    entries.reset();
    for (const std::string& name : names)
        documents->Delete(InFolder(folder, name.c_str()));
}

cAutoSave::eActed cAutoSave::Delete(const cGenString& folder, const cGenString& identity)
{
    bool another = false;
    const bool deleted = CommitAlone(folder, [&] {
        const tIdentity found = IdentityOf(folder);
        another = !found.IsEmpty() && !IsSameIdentity(found, identity);
        if (!another)
            Remove(folder);
        return !another;
    });
    return deleted ? eActed::kDone : another ? eActed::kAnother : eActed::kHeld;
}

cAutoSave::eActed cAutoSave::KeepAside(const cGenString& folder, const cGenString& identity)
{
    eActed acted = eActed::kHeld;
    const bool done = CommitAlone(folder, [&] {
        std::string kept;
        cKeptVersions::sVersion version = cKeptVersions::AutoSave(SaveDocumentNames());
        if (!IsSameIdentity(IdentityOf(folder), identity))
            acted = eActed::kAnother;
        else if (cKeptVersions(folder).Keep(version, kept) == cKeptVersions::eKept::kFailed)
            acted = eActed::kFailed;
        else
        {
            Remove(folder);
            acted = eActed::kDone;
        }
        return acted == eActed::kDone;
    });
    // Kept, its files could not all go: they stay, kept already.
    return done || acted != eActed::kDone ? acted : eActed::kFailed;
}
