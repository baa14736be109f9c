#include "project/AutoSave.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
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
// The manifest's first line; anything else is not a manifest of ours.
constexpr const char* kManifestHeader = "auto-save manifest 1";
// A manifest names a handful of files; a bigger file is not ours.
constexpr long kMaxManifestBytes = 16384;

using tPath = cGenStringFixed<260>;

// One file of an auto-save, as its save wrote it.
struct cEntry
{
    std::string name;
    unsigned long long size = 0;
    unsigned long checksum = 0;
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

std::string LeafOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string FormatManifest(const std::vector<cEntry>& entries)
{
    std::string text = std::string(kManifestHeader) + "\n";
    for (const cEntry& entry : entries)
    {
        char line[64];
        std::snprintf(line, sizeof(line), "\t%llu\t%08lx\n", entry.size, entry.checksum);
        text += entry.name + line;
    }
    return text;
}

// A manifest is read from the user's folder: each line must name one of an
// auto-save's own files of the folder, with a size and a checksum.
bool ParseEntry(const std::string& line, cEntry& entry)
{
    const size_t tab = line.find('\t');
    if (tab == std::string::npos)
        return false;
    entry.name = line.substr(0, tab);
    char end = 0;
    return entry.name.find('/') == std::string::npos && IsOfThisGeneration(entry.name) &&
           std::sscanf(line.c_str() + tab, "\t%llu\t%8lx%c", &entry.size, &entry.checksum, &end) == 2;
}

bool ParseManifest(const std::string& text, std::vector<cEntry>& entries)
{
    size_t start = 0;
    bool header = true;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    {
        const std::string line = text.substr(start, end - start);
        cEntry entry;
        if (header ? line != kManifestHeader : !ParseEntry(line, entry))
            return false;
        if (!header)
            entries.push_back(entry);
        header = false;
    }
    return !header && start == text.size();
}

bool ReadManifest(const std::string& folder, std::vector<cEntry>& entries)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(OpenFileUTF8((folder + "/" + kAutoSaveManifestName).c_str(), "rb"),
                                               &std::fclose);
    if (!file)
        return false;
    std::string text(size_t(kMaxManifestBytes + 1), '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file.get()));
    return text.size() <= size_t(kMaxManifestBytes) && std::ferror(file.get()) == 0 && ParseManifest(text, entries);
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
        result.found = eFound::kNone;
    else if (Exists(folder, kAutoSaveDeclinedName))
        result.found = eFound::kDeclined;
    else
        result.found = CheckWhole(folder, result.problem) ? eFound::kOffered : eFound::kNotWhole;
    return result;
}

bool cAutoSave::HasLastSave(const cGenString& folder) { return Exists(folder, kProjectFile); }

bool cAutoSave::IsThere(const cGenString& folder) { return Exists(folder, kProjectFile, kAutoSaveSuffix); }

bool cAutoSave::CheckWhole(const cGenString& folder, cGenString& problem)
{
    std::string native;
    if (!NativeFolder(folder, native))
        return false;
    // An earlier version's: its files are checked as they are read.
    if (!Exists(folder, kAutoSaveManifestName))
        return true;
    std::vector<cEntry> entries;
    if (!ReadManifest(native, entries))
    {
        problem.AssignCStr("The auto-saved version is incomplete: its list of files is damaged.");
        return false;
    }
    for (const cEntry& written : entries)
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
    return true;
}

bool cAutoSave::Seal(const cGenString& folder)
{
    cCommitGroup* group = cCommitGroup::Gathering();
    File::cFileSystem* documents = Documents();
    std::string native;
    if (!group || !documents || !NativeFolder(folder, native) || group->GetFolder() != native)
        return false;
    std::vector<cEntry> entries;
    for (const auto& [temp, target] : group->GetWrites())
    {
        cEntry entry;
        entry.name = LeafOf(target);
        if (!IsOfThisGeneration(entry.name))
            continue;
        if (!Describe(temp, entry))
            return false;
        entries.push_back(entry);
        // One generation: the backup its commit keeps goes in the same commit.
        documents->Delete(InFolder(folder, entry.name.c_str(), ".bak"));
    }
    // A newer auto-save is offered, even where the user declined the last.
    documents->Delete(InFolder(folder, kAutoSaveDeclinedName));
    const std::string text = FormatManifest(entries);
    std::unique_ptr<File::cFile> manifest(documents->Open(InFolder(folder, kAutoSaveManifestName), File::kModeWrite,
                                                          File::kFlagSafeWrite | File::kFlagDropBackup));
    if (!manifest)
        return false;
    const bool written = manifest->Write(text.data(), int(text.size())) == int(text.size());
    return manifest->Close(!written) && written;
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

bool cAutoSave::Delete(const cGenString& folder)
{
    return CommitAlone(folder, [&] {
        Remove(folder);
        return true;
    });
}

bool cAutoSave::Decline(const cGenString& folder)
{
    return CommitAlone(folder, [&] {
        File::cFileSystem* documents = Documents();
        std::unique_ptr<File::cFile> mark(documents->Open(InFolder(folder, kAutoSaveDeclinedName), File::kModeWrite,
                                                          File::kFlagSafeWrite | File::kFlagDropBackup));
        return mark && mark->Close(false);
    });
}
