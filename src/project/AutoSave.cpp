#include "project/AutoSave.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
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

namespace
{
// The document whose ".as" makes an auto-save there, for this version and
// every earlier one.
constexpr const char* kProjectFile = "Package.prj";
// What an auto-save without an identity of its own is known by: its
// manifest's bytes, or its files, as an earlier version left them.
constexpr const char* kEarlierIdentity = "earlier-";
// A decline mark is no longer than an identity.
constexpr long kMaxMarkBytes = 256;

using tPath = cGenStringFixed<260>;

File::cFileSystem* Documents() { return gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr; }

tPath InFolder(const cGenString& folder, const char* name, const char* suffix = "")
{
    tPath path(folder);
    PathAppend(path, cGenString::ConstructView(name));
    path.AppendCString(suffix);
    return path;
}

bool Exists(const cGenString& folder, const char* name, const char* suffix = "")
{
    File::cFileSystem* documents = Documents();
    return documents && documents->Exists(InFolder(folder, name, suffix));
}

std::string LeafOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

bool IsSameIdentity(const cGenString& a, const cGenString& b) { return std::strcmp(a.CStr(), b.CStr()) == 0; }

bool IsFolderPath(const std::string& path)
{
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The auto-save's files of this generation the folder holds now.
std::vector<std::string> AutoSaveFilesIn(const cGenString& folder)
{
    std::vector<std::string> names;
    File::cFileSystem* documents = Documents();
    std::unique_ptr<File::cFileSystem::cFileIterator> entries(documents ? documents->NewIterator(folder) : nullptr);
    for (bool found = entries && entries->First(); found; found = entries->Next())
        if (!entries->IsFolder() && IsAutoSaveFileOfThisGeneration(entries->GetName()))
            names.push_back(entries->GetName());
    return names;
}

// FNV-1a: an identity for what an earlier version left, the same for the
// same bytes on every machine.
uint64_t Fingerprint(const std::string& text)
{
    uint64_t hash = 14695981039346656037ull;
    for (const char c : text)
    {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

cAutoSave::tIdentity EarlierIdentity(const std::string& description)
{
    cAutoSave::tIdentity identity;
    identity.Printf("%s%016" PRIx64, kEarlierIdentity, Fingerprint(description));
    return identity;
}

// An auto-save without a manifest of this version: its manifest's bytes,
// or, without one, its files' names, sizes and checksums.
cAutoSave::tIdentity IdentityOfEarlier(const cGenString& folder, const std::string& native)
{
    std::string description;
    if (Exists(folder, kAutoSaveManifestName))
    {
        if (!ReadSmallFile(native + "/" + kAutoSaveManifestName, kMaxAutoSaveManifestBytes, description))
            description = "(unreadable)";
        return EarlierIdentity("manifest\n" + description);
    }
    std::vector<std::string> names = AutoSaveFilesIn(folder);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
    {
        cAutoSaveEntry file;
        file.name = name;
        DescribeFile(native + "/" + name, file);
        description += FormatAutoSaveEntry(file);
    }
    return EarlierIdentity("files\n" + description);
}

// The mark names the auto-save declined; an earlier version's is empty and
// declined the auto-save beside it, which was then always one of that
// version's: it declines no auto-save of this version.
bool IsDeclined(const std::string& native, const cGenString& identity)
{
    std::string mark;
    if (!ReadSmallFile(native + "/" + kAutoSaveDeclinedName, kMaxMarkBytes, mark))
        return false;
    if (!mark.empty() && mark.back() == '\n')
        mark.pop_back();
    if (mark.empty())
        return std::strncmp(identity.CStr(), kEarlierIdentity, std::strlen(kEarlierIdentity)) == 0;
    return mark == identity.CStr();
}

// The documents of the last save the auto-save was made over that are no
// longer as it met them: each one it named that changed or went, and each
// one it found missing that is there now.
std::vector<std::string> ChangedSince(const std::string& native, const cAutoSaveManifest& manifest)
{
    std::vector<std::string> changed;
    for (const cAutoSaveEntry& file : manifest.files)
    {
        const std::string document = DocumentOfAutoSaveFile(file.name);
        const auto named = std::find_if(manifest.lastSave.begin(), manifest.lastSave.end(),
                                        [&](const cAutoSaveEntry& entry) { return entry.name == document; });
        struct stat status;
        if (named == manifest.lastSave.end() ? ::lstat((native + "/" + document).c_str(), &status) == 0
                                             : !IsAsWritten(native, *named))
            changed.push_back(document);
    }
    return changed;
}

// Over a last save that changed since it was made: a changed document that
// read was replaced by another save, and the auto-save is not offered; where
// every one failed to read, the last save is damaged and the auto-save, whole,
// is the newest version. Without a reading, nothing is told yet.
void JudgeChangedSave(const std::vector<std::string>& changed, const std::vector<std::string>* unread,
                      cAutoSave::sFound& result)
{
    result.found = cAutoSave::eFound::kOverChangedSave;
    if (!unread)
        return;
    for (const std::string& document : changed)
    {
        if (std::find(unread->begin(), unread->end(), document) != unread->end())
            continue;
        result.found = cAutoSave::eFound::kOverAnotherSave;
        result.problem.Printf("The auto-saved version was made from another save: '%s' was replaced since.",
                              document.c_str());
        return;
    }
    result.found = cAutoSave::eFound::kOffered;
    result.overDamagedSave = true;
}

// What the start does with the folder's auto-save, told the documents a
// reading of the last save did not read where there was one.
cAutoSave::sFound FindWith(const cGenString& folder, const std::vector<std::string>* unread)
{
    cAutoSave::sFound result;
    std::string native;
    if (!NativeProjectPath(folder, native))
        return result;
    // What a save cut short leaves is only half there: it is finished, as
    // the load would finish it, before anything is decided.
    switch (FinishInterruptedCommit(native.c_str()).state)
    {
    case eInterruptedCommit::kPending:
    case eInterruptedCommit::kFailed:
        result.found = cAutoSave::eFound::kSaveUnfinished;
        return result;
    case eInterruptedCommit::kFinished:
        TellCompletedSave(folder);
        break;
    default:
        break;
    }
    if (!cAutoSave::IsThere(folder))
        return result;
    result.identity = cAutoSave::IdentityOf(folder);
    cAutoSaveManifest manifest;
    std::vector<std::string> changed;
    if (IsDeclined(native, result.identity))
        result.found = cAutoSave::eFound::kDeclined;
    else if (!cAutoSave::CheckWhole(folder, result.problem))
        result.found = cAutoSave::eFound::kNotWhole;
    else if (manifest.Read(native) && !manifest.identity.empty() && !(changed = ChangedSince(native, manifest)).empty())
        JudgeChangedSave(changed, unread, result);
    else
        result.found = cAutoSave::eFound::kOffered;
    result.insteadOfDamagedSave = result.found == cAutoSave::eFound::kOffered && manifest.insteadOfDamagedSave;
    return result;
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
    File::cFileSystem* documents = Documents();
    std::unique_ptr<File::cFile> file(documents ? documents->Open(InFolder(folder, name), File::kModeWrite,
                                                                  File::kFlagSafeWrite | File::kFlagDropBackup)
                                                : nullptr);
    if (!file)
        return false;
    const bool written = file->Write(text.data(), int(text.size())) == int(text.size());
    return file->Close(!written) && written;
}

// The manifest of the auto-save the group gathers: its files as their
// temporaries hold them, and the last save the run met beside them, as it
// met it (a document it did not meet there goes unnamed, so that one there
// now tells of another save).
bool DescribeGathered(const cCommitGroup& group, const tAutoSaveEntries& lastSave, cAutoSaveManifest& manifest)
{
    for (const auto& [temp, target] : group.GetWrites())
    {
        cAutoSaveEntry file;
        file.name = LeafOf(target);
        if (!IsAutoSaveFileOfThisGeneration(file.name))
            continue;
        uint64_t size = 0;
        uint32_t checksum = 0;
        if (!group.ChecksumWrite(temp, size, checksum))
            return false;
        file.size = size;
        file.checksum = checksum;
        manifest.files.push_back(file);
        const std::string document = DocumentOfAutoSaveFile(file.name);
        for (const cAutoSaveEntry& met : lastSave)
            if (met.name == document)
                manifest.lastSave.push_back(met);
    }
    return true;
}
} // namespace

cAutoSave::sFound cAutoSave::Find(const cGenString& folder) { return FindWith(folder, nullptr); }

cAutoSave::sFound cAutoSave::FindAfterReading(const cGenString& folder, const std::vector<std::string>& unread)
{
    return FindWith(folder, &unread);
}

bool cAutoSave::HasLastSave(const cGenString& folder) { return Exists(folder, kProjectFile); }

bool cAutoSave::IsThere(const cGenString& folder) { return Exists(folder, kProjectFile, kAutoSaveSuffix); }

cAutoSave::tIdentity cAutoSave::IdentityOf(const cGenString& folder)
{
    std::string native;
    if (!IsThere(folder) || !NativeProjectPath(folder, native))
        return {};
    cAutoSaveManifest manifest;
    if (manifest.Read(native) && !manifest.identity.empty())
        return tIdentity(manifest.identity.c_str());
    return IdentityOfEarlier(folder, native);
}

tAutoSaveEntries cAutoSave::DescribeLastSave(const cGenString& folder, const std::vector<std::string>& documents)
{
    tAutoSaveEntries lastSave;
    std::string native;
    if (!NativeProjectPath(folder, native))
        return lastSave;
    for (const std::string& name : documents)
    {
        cAutoSaveEntry document;
        document.name = name;
        if (DescribeFile(native + "/" + name, document))
            lastSave.push_back(document);
    }
    return lastSave;
}

cAutoSave::tIdentity cAutoSave::DeclinedOf(const cGenString& folder)
{
    std::string native;
    const tIdentity identity = IdentityOf(folder);
    return !identity.IsEmpty() && NativeProjectPath(folder, native) && IsDeclined(native, identity) ? identity
                                                                                                    : tIdentity();
}

bool cAutoSave::CheckWhole(const cGenString& folder, cGenString& problem)
{
    std::string native;
    if (!NativeProjectPath(folder, native))
        return false;
    // An earlier version's: its files are checked as they are read.
    if (!Exists(folder, kAutoSaveManifestName))
        return true;
    cAutoSaveManifest manifest;
    if (!manifest.Read(native))
    {
        problem.AssignCStr("The auto-saved version is incomplete: its list of files is damaged.");
        return false;
    }
    for (const cAutoSaveEntry& written : manifest.files)
    {
        cAutoSaveEntry found;
        if (!DescribeFile(native + "/" + written.name, found))
            problem.Printf("The auto-saved version is incomplete: '%s' is missing.", written.name.c_str());
        else if (found.size != written.size || found.checksum != written.checksum)
            problem.Printf("The auto-saved version is incomplete: '%s' is not as it was saved.", written.name.c_str());
        else
            continue;
        return false;
    }
    // Taken, it is read from exactly the files it names: one beside them
    // that it does not name belongs to no auto-save of this one's.
    for (const std::string& name : AutoSaveFilesIn(folder))
    {
        if (std::none_of(manifest.files.begin(), manifest.files.end(),
                         [&](const cAutoSaveEntry& file) { return file.name == name; }))
        {
            problem.Printf("The auto-saved version is incomplete: '%s' is not one of its files.", name.c_str());
            return false;
        }
    }
    return true;
}

bool cAutoSave::IsStillThere(const cGenString& folder, const cGenString& identity)
{
    return !Exists(folder, kCommitJournalName) && IsSameIdentity(IdentityOf(folder), identity);
}

bool cAutoSave::IsInsteadOfDamagedSave(const cGenString& folder)
{
    std::string native;
    cAutoSaveManifest manifest;
    return NativeProjectPath(folder, native) && manifest.Read(native) && manifest.insteadOfDamagedSave;
}

bool cAutoSave::Seal(const cGenString& folder, const tAutoSaveEntries& lastSave, bool insteadOfDamagedSave,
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
    for (const std::string& name : AutoSaveFilesIn(folder))
    {
        const bool written = std::any_of(manifest.files.begin(), manifest.files.end(),
                                         [&](const cAutoSaveEntry& file) { return file.name == name; });
        documents->Delete(InFolder(folder, name.c_str(), written ? ".bak" : ""));
    }
    // A mark declines only the auto-save it names, which this one replaces:
    // it goes with it rather than stay naming none.
    documents->Delete(InFolder(folder, kAutoSaveDeclinedName));
    manifest.identity = NewAutoSaveIdentity();
    manifest.insteadOfDamagedSave = insteadOfDamagedSave;
    if (!WriteInFolder(folder, kAutoSaveManifestName, manifest.Format()))
    {
        if (IsFolderPath(native + "/" + kAutoSaveManifestName))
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

void cAutoSave::DeclineAsAsked(const cGenString& folder, const cGenString& identity)
{
    if (Decline(folder, identity) != eActed::kHeld)
        return;
    cGenStringFixed<260> name(folder);
    GetProjectDisplayName(name);
    PostStatusNotice("The auto-saved version of '%s' stays offered: another save was at work", name.CStr());
}

cAutoSave::eActed cAutoSave::Decline(const cGenString& folder, const cGenString& identity)
{
    bool another = false;
    const bool marked = CommitAlone(folder, [&] {
        another = !IsSameIdentity(IdentityOf(folder), identity);
        return !another && WriteInFolder(folder, kAutoSaveDeclinedName, std::string(identity.CStr()) + "\n");
    });
    return marked ? eActed::kDone : another ? eActed::kAnother : eActed::kHeld;
}
