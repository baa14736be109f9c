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
#include "project/ProjectFolders.h"

namespace
{
// The document whose ".as" makes an auto-save there, for this version and
// every earlier one.
constexpr const char* kProjectFile = "Package.prj";
// The manifests' first lines; anything else is not a manifest of ours. An
// earlier version's names only the auto-save's files.
constexpr const char* kManifestHeader = "auto-save manifest 2";
constexpr const char* kEarlierManifestHeader = "auto-save manifest 1";
constexpr const char* kIdentityField = "id\t";
constexpr const char* kLastSaveField = "over\t";
// An identity this version gives: 64 random bits in hex.
constexpr size_t kIdentityDigits = 16;
// What an auto-save without an identity of its own is known by: its
// manifest's bytes, or its files, as an earlier version left them.
constexpr const char* kEarlierIdentity = "earlier-";
// A manifest names a handful of files; a bigger file is not ours, nor is a
// decline mark longer than an identity.
constexpr long kMaxManifestBytes = 16384;
constexpr long kMaxMarkBytes = 256;

using tPath = cGenStringFixed<260>;

// One file, as a save wrote it or as it was found.
struct cEntry
{
    std::string name;
    unsigned long long size = 0;
    unsigned long checksum = 0;
};

struct cManifest
{
    // Empty in an earlier version's manifest.
    std::string identity;
    // The auto-save's own files.
    std::vector<cEntry> files;
    // The documents of the last save it was made over.
    std::vector<cEntry> lastSave;
};

File::cFileSystem* Documents() { return gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr; }

tPath InFolder(const cGenString& folder, const char* name, const char* suffix = "")
{
    tPath path(folder);
    PathAppend(path, cGenString::ConstructView(name));
    path.AppendCString(suffix);
    return path;
}

bool NativeFolder(const cGenString& folder, std::string& native)
{
    File::cFileSystem* documents = Documents();
    tPath path;
    if (!documents)
        return false;
    path.Assign(*documents->GetRootPath());
    if (!PathAppend(path, folder))
        return false;
    native = path.CStr();
    return true;
}

bool Exists(const cGenString& folder, const char* name, const char* suffix = "")
{
    File::cFileSystem* documents = Documents();
    return documents && documents->Exists(InFolder(folder, name, suffix));
}

// "Package.sng.as": an auto-save's own file of this generation, not its
// ".as.bak".
bool IsOfThisGeneration(const std::string& name)
{
    const size_t suffix = std::strlen(kAutoSaveSuffix);
    return IsAutoSaveFileName(name.c_str()) && name.size() > suffix &&
           name.compare(name.size() - suffix, suffix, kAutoSaveSuffix) == 0;
}

std::string DocumentOf(const std::string& autoSaveFile)
{
    return autoSaveFile.substr(0, autoSaveFile.size() - std::strlen(kAutoSaveSuffix));
}

// A document of the folder itself, named plainly: never a path, a control
// character or one of the program's recovery files.
bool IsPlainDocumentName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || IsRecoveryFileName(name.c_str()))
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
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
        if (!entries->IsFolder() && IsOfThisGeneration(entries->GetName()))
            names.push_back(entries->GetName());
    return names;
}

std::string FormatEntry(const cEntry& entry)
{
    char fields[64];
    std::snprintf(fields, sizeof(fields), "\t%llu\t%08lx\n", entry.size, entry.checksum);
    return entry.name + fields;
}

std::string FormatManifest(const cManifest& manifest)
{
    std::string text = std::string(kManifestHeader) + "\n" + kIdentityField + manifest.identity + "\n";
    for (const cEntry& document : manifest.lastSave)
        text += kLastSaveField + FormatEntry(document);
    for (const cEntry& file : manifest.files)
        text += FormatEntry(file);
    return text;
}

// "<name>\t<size>\t<checksum>", the name plain.
bool ParseEntry(const std::string& line, cEntry& entry)
{
    const size_t tab = line.find('\t');
    if (tab == std::string::npos)
        return false;
    entry.name = line.substr(0, tab);
    char end = 0;
    return entry.name.find('/') == std::string::npos &&
           std::sscanf(line.c_str() + tab, "\t%llu\t%8lx%c", &entry.size, &entry.checksum, &end) == 2;
}

bool IsIdentity(const std::string& text)
{
    return text.size() == kIdentityDigits &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

bool StartsWith(const std::string& line, const char* field) { return line.compare(0, std::strlen(field), field) == 0; }

// A manifest is read from the user's folder: each line must be the
// identity, a document of the last save or one of the auto-save's own files
// of the folder, with a size and a checksum; an earlier version's holds
// only the last kind.
bool ParseLine(const std::string& line, bool earlier, cManifest& manifest)
{
    cEntry entry;
    if (!earlier && StartsWith(line, kIdentityField))
    {
        const std::string identity = line.substr(std::strlen(kIdentityField));
        if (!manifest.identity.empty() || !IsIdentity(identity))
            return false;
        manifest.identity = identity;
        return true;
    }
    if (!earlier && StartsWith(line, kLastSaveField))
    {
        if (!ParseEntry(line.substr(std::strlen(kLastSaveField)), entry) || !IsPlainDocumentName(entry.name))
            return false;
        manifest.lastSave.push_back(entry);
        return true;
    }
    if (!ParseEntry(line, entry) || !IsOfThisGeneration(entry.name))
        return false;
    manifest.files.push_back(entry);
    return true;
}

// The last save's documents it names are documents of the auto-save.
bool NamesOnlyItsDocuments(const cManifest& manifest)
{
    return std::all_of(manifest.lastSave.begin(), manifest.lastSave.end(), [&](const cEntry& document) {
        return std::any_of(manifest.files.begin(), manifest.files.end(),
                           [&](const cEntry& file) { return DocumentOf(file.name) == document.name; });
    });
}

bool ParseManifest(const std::string& text, cManifest& manifest)
{
    size_t start = 0;
    bool header = true, earlier = false;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    {
        const std::string line = text.substr(start, end - start);
        if (header)
        {
            earlier = line == kEarlierManifestHeader;
            if (!earlier && line != kManifestHeader)
                return false;
        }
        else if (!ParseLine(line, earlier, manifest))
            return false;
        header = false;
    }
    return !header && start == text.size() && (earlier || !manifest.identity.empty()) &&
           NamesOnlyItsDocuments(manifest);
}

// A small file of the folder, whole; false for anything but a file within
// the limit.
bool ReadSmallFile(const std::string& path, long limit, std::string& text)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(OpenFileUTF8(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return false;
    text.assign(size_t(limit + 1), '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file.get()));
    return text.size() <= size_t(limit) && std::ferror(file.get()) == 0;
}

bool ReadManifest(const std::string& folder, cManifest& manifest)
{
    std::string text;
    return ReadSmallFile(folder + "/" + kAutoSaveManifestName, kMaxManifestBytes, text) &&
           ParseManifest(text, manifest);
}

bool Describe(const std::string& path, cEntry& entry)
{
    uint64_t size = 0;
    uint32_t checksum = 0;
    if (!ChecksumFile(path.c_str(), size, checksum))
        return false;
    entry.size = size;
    entry.checksum = checksum;
    return true;
}

bool IsAsWritten(const std::string& folder, const cEntry& written)
{
    cEntry found;
    return Describe(folder + "/" + written.name, found) && found.size == written.size &&
           found.checksum == written.checksum;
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
        if (!ReadSmallFile(native + "/" + kAutoSaveManifestName, kMaxManifestBytes, description))
            description = "(unreadable)";
        return EarlierIdentity("manifest\n" + description);
    }
    std::vector<std::string> names = AutoSaveFilesIn(folder);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
    {
        cEntry file;
        file.name = name;
        Describe(native + "/" + name, file);
        description += FormatEntry(file);
    }
    return EarlierIdentity("files\n" + description);
}

std::string NewIdentity()
{
    std::random_device random;
    const uint64_t bits = (uint64_t(random()) << 32) ^ uint64_t(random());
    char text[kIdentityDigits + 1];
    std::snprintf(text, sizeof(text), "%016" PRIx64, bits);
    return text;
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

// The last save is still the one the auto-save was made over: each document
// it named as it was then, and none it found missing there now.
bool IsOverTheLastSave(const std::string& native, const cManifest& manifest, cGenString& problem)
{
    for (const cEntry& file : manifest.files)
    {
        const std::string document = DocumentOf(file.name);
        const auto named = std::find_if(manifest.lastSave.begin(), manifest.lastSave.end(),
                                        [&](const cEntry& entry) { return entry.name == document; });
        struct stat status;
        const bool replaced = named == manifest.lastSave.end()
                                  ? ::lstat((native + "/" + document).c_str(), &status) == 0
                                  : !IsAsWritten(native, *named);
        if (!replaced)
            continue;
        problem.Printf("The auto-saved version was made from another save: '%s' was replaced since.", document.c_str());
        return false;
    }
    return true;
}

// The folder held as a save holds it, any save of it cut short finished
// first, while change asks its writes and deletes; all of them or none are
// put in place. A save at work there, or one cut short that cannot be
// finished, is never followed by changes that mix with it.
template <class tChange>
bool CommitAlone(const cGenString& folder, tChange&& change)
{
    std::string native;
    if (!NativeFolder(folder, native))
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
// temporaries hold them, and the last save beside them as it is.
bool DescribeGathered(const cCommitGroup& group, const std::string& native, cManifest& manifest)
{
    for (const auto& [temp, target] : group.GetWrites())
    {
        cEntry file;
        file.name = LeafOf(target);
        if (!IsOfThisGeneration(file.name))
            continue;
        if (!Describe(temp, file))
            return false;
        manifest.files.push_back(file);
        cEntry document;
        document.name = DocumentOf(file.name);
        if (Describe(native + "/" + document.name, document))
            manifest.lastSave.push_back(document);
    }
    return true;
}
} // namespace

cAutoSave::sFound cAutoSave::Find(const cGenString& folder)
{
    sFound result;
    std::string native;
    if (!NativeFolder(folder, native))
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
    if (!IsThere(folder))
        return result;
    result.identity = IdentityOf(folder);
    cManifest manifest;
    if (IsDeclined(native, result.identity))
        result.found = eFound::kDeclined;
    else if (!CheckWhole(folder, result.problem))
        result.found = eFound::kNotWhole;
    else if (ReadManifest(native, manifest) && !manifest.identity.empty() &&
             !IsOverTheLastSave(native, manifest, result.problem))
        result.found = eFound::kOverAnotherSave;
    else
        result.found = eFound::kOffered;
    return result;
}

bool cAutoSave::HasLastSave(const cGenString& folder) { return Exists(folder, kProjectFile); }

bool cAutoSave::IsThere(const cGenString& folder) { return Exists(folder, kProjectFile, kAutoSaveSuffix); }

cAutoSave::tIdentity cAutoSave::IdentityOf(const cGenString& folder)
{
    std::string native;
    if (!IsThere(folder) || !NativeFolder(folder, native))
        return {};
    cManifest manifest;
    if (ReadManifest(native, manifest) && !manifest.identity.empty())
        return tIdentity(manifest.identity.c_str());
    return IdentityOfEarlier(folder, native);
}

cAutoSave::tIdentity cAutoSave::DeclinedOf(const cGenString& folder)
{
    std::string native;
    const tIdentity identity = IdentityOf(folder);
    return !identity.IsEmpty() && NativeFolder(folder, native) && IsDeclined(native, identity) ? identity : tIdentity();
}

bool cAutoSave::CheckWhole(const cGenString& folder, cGenString& problem)
{
    std::string native;
    if (!NativeFolder(folder, native))
        return false;
    // An earlier version's: its files are checked as they are read.
    if (!Exists(folder, kAutoSaveManifestName))
        return true;
    cManifest manifest;
    if (!ReadManifest(native, manifest))
    {
        problem.AssignCStr("The auto-saved version is incomplete: its list of files is damaged.");
        return false;
    }
    for (const cEntry& written : manifest.files)
    {
        cEntry found;
        if (!Describe(native + "/" + written.name, found))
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
                         [&](const cEntry& file) { return file.name == name; }))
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

bool cAutoSave::Seal(const cGenString& folder, tIdentity& identity, cGenString& problem)
{
    cCommitGroup* group = cCommitGroup::Gathering();
    File::cFileSystem* documents = Documents();
    std::string native;
    cManifest manifest;
    problem.AssignCStr("Couldn't finish the auto-save.");
    if (!group || !documents || !NativeFolder(folder, native) || group->GetFolder() != native ||
        !DescribeGathered(*group, native, manifest))
        return false;
    // One generation: the backups its commit keeps, and the files of an
    // earlier auto-save it did not write again, go in the same commit.
    for (const std::string& name : AutoSaveFilesIn(folder))
    {
        const bool written = std::any_of(manifest.files.begin(), manifest.files.end(),
                                         [&](const cEntry& file) { return file.name == name; });
        documents->Delete(InFolder(folder, name.c_str(), written ? ".bak" : ""));
    }
    // A newer auto-save is offered, even where the user declined the last.
    documents->Delete(InFolder(folder, kAutoSaveDeclinedName));
    manifest.identity = NewIdentity();
    if (!WriteInFolder(folder, kAutoSaveManifestName, FormatManifest(manifest)))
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

cAutoSave::eActed cAutoSave::Decline(const cGenString& folder, const cGenString& identity)
{
    bool another = false;
    const bool marked = CommitAlone(folder, [&] {
        another = !IsSameIdentity(IdentityOf(folder), identity);
        return !another && WriteInFolder(folder, kAutoSaveDeclinedName, std::string(identity.CStr()) + "\n");
    });
    return marked ? eActed::kDone : another ? eActed::kAnother : eActed::kHeld;
}
