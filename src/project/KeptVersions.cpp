#include "project/KeptVersions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <sys/stat.h>

#include "base/CommitGroup.h"
#include "base/DiskFiles.h"
#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/FolderAside.h"
#include "base/PathUtils.h"
#include "base/RecoveryFiles.h"
#include "base/StaleTemporaries.h"
#include "project/ProjectFolders.h"
#include "project/SaveManifest.h"

namespace
{
using tPath = cGenStringFixed<260>;

// Two keeps within one second take "<time> 2" and on.
constexpr int kMostKeepsASecond = 99;
// The entry a version is built as inside its temporary.
constexpr const char* kBuiltName = "version";

File::cFileSystem* Documents() { return gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr; }

tPath InFolder(const cGenString& folder, const std::string& name)
{
    tPath path(folder);
    PathAppend(path, cGenString::ConstructView(name.c_str()));
    return path;
}

std::string Native(const cGenString& path)
{
    std::string native;
    return NativeProjectPath(path, native) ? native : std::string();
}

bool IsFile(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

tPath KeptFolder(const cGenString& folder) { return InFolder(folder, cKeptVersions::kFolderName); }

// A name the user's folder may give a kept version: one entry of it, never
// a temporary of ours.
bool IsKeptName(const std::string& name)
{
    return IsPlainDocumentName(name) && !IsTemporaryName(name.c_str()) && name[0] != '.';
}

// The kept version's record, which every kept version holds whole.
bool ReadRecord(const cGenString& folder, const std::string& name, cSaveManifest& record)
{
    const std::string native = Native(KeptFolder(folder));
    return !native.empty() && record.ReadFile(native + "/" + name + "/" + kSaveManifestName);
}

std::string TimeName(int again)
{
    char text[40];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(text, sizeof(text), "%Y-%m-%d %H.%M.%S", &local);
    return again > 1 ? std::string(text) + " " + std::to_string(again) : std::string(text);
}

// The files copied into the version built aside, and its record of them.
bool Build(const cGenString& folder, const std::vector<cKeptVersions::sFile>& files, const cGenString& version)
{
    File::cFileSystem* documents = Documents();
    cSaveManifest record;
    if (!documents || !documents->CreateFolder(version))
        return false;
    const std::string native = Native(version);
    for (const cKeptVersions::sFile& file : files)
    {
        cManifestEntry copied;
        copied.name = file.document;
        const std::string from = Native(InFolder(folder, file.name));
        const std::string to = native + "/" + file.document;
        if (!IsFile(from))
            continue;
        if (!CopyDiskFile(from.c_str(), to.c_str(), false) || !DescribeFile(to, copied))
            return false;
        record.documents.push_back(copied);
    }
    return WriteSmallFile(InFolder(version, kSaveManifestName), record.Format(), true);
}

// The version built aside takes the first free name of this second.
bool MoveIn(const cGenString& folder, const cFolderAside& aside, std::string& kept)
{
    File::cFileSystem* documents = Documents();
    for (int again = 1; again <= kMostKeepsASecond; ++again)
    {
        const std::string name = TimeName(again);
        const tPath target = InFolder(KeptFolder(folder), name);
        if (aside.MoveOut(kBuiltName, target))
        {
            kept = name;
            return true;
        }
        if (!documents->Exists(target))
            return false;
    }
    errno = EEXIST;
    return false;
}

// The files that are there, described.
tManifestEntries Described(const cGenString& folder, const std::vector<cKeptVersions::sFile>& files)
{
    tManifestEntries found;
    for (const cKeptVersions::sFile& file : files)
    {
        cManifestEntry entry;
        entry.name = file.document;
        if (DescribeFile(Native(InFolder(folder, file.name)), entry))
            found.push_back(entry);
    }
    return found;
}

// What is wrong with a kept version's document, as its record names it;
// null where nothing is.
const char* FaultOf(const std::string& path, const cManifestEntry& kept)
{
    cManifestEntry found;
    if (!DescribeFile(path, found))
        return "is missing";
    return found.size != kept.size || found.checksum != kept.checksum ? "is not as it was kept" : nullptr;
}

// The record names the document among the version's.
bool Names(const cSaveManifest& record, const std::string& document)
{
    return std::any_of(record.documents.begin(), record.documents.end(),
                       [&](const cManifestEntry& kept) { return kept.name == document; });
}

bool IsEarlierKeptFile(const std::string& name, std::string& document)
{
    const size_t suffix = std::strlen(kKeptSuffix);
    if (name.size() <= suffix || name.compare(name.size() - suffix, suffix, kKeptSuffix) != 0)
        return false;
    document = name.substr(0, name.size() - suffix);
    return IsPlainDocumentName(document);
}
} // namespace

std::vector<std::string> cKeptVersions::List(const cGenString& folder)
{
    std::vector<std::string> names;
    File::cFileSystem* documents = Documents();
    std::unique_ptr<File::cFileSystem::cFileIterator> entries(documents ? documents->NewIterator(KeptFolder(folder))
                                                                        : nullptr);
    for (bool found = entries && entries->First(); found; found = entries->Next())
    {
        cSaveManifest record;
        const std::string name = entries->GetName();
        if (entries->IsFolder() && IsKeptName(name) && ReadRecord(folder, name, record))
            names.push_back(name);
    }
    std::sort(names.rbegin(), names.rend());
    return names;
}

cKeptVersions::eKept cKeptVersions::Keep(const cGenString& folder, const std::vector<sFile>& files, std::string& kept)
{
    const tManifestEntries found = Described(folder, files);
    if (found.empty())
        return eKept::kAlready;
    const std::string identity = IdentityOfSave(found);
    for (const std::string& name : List(folder))
    {
        cSaveManifest record;
        if (ReadRecord(folder, name, record) && record.identity == identity)
        {
            kept = name;
            return eKept::kAlready;
        }
    }
    const cFolderAside aside(InFolder(KeptFolder(folder), TimeName(1)));
    tPath version;
    if (!aside.IsMade() || !aside.PathOf(kBuiltName, version))
    {
        errno = aside.GetError() ? aside.GetError() : EACCES;
        return eKept::kFailed;
    }
    return Build(folder, files, version) && MoveIn(folder, aside, kept) ? eKept::kKept : eKept::kFailed;
}

bool cKeptVersions::PathOf(const cGenString& folder, const std::string& name, cGenString& path)
{
    cSaveManifest record;
    if (!IsKeptName(name) || !ReadRecord(folder, name, record))
        return false;
    path.Assign(InFolder(KeptFolder(folder), name));
    return true;
}

bool cKeptVersions::CheckWhole(const cGenString& folder, const std::string& name, cGenString& problem)
{
    cSaveManifest record;
    const std::string native = Native(KeptFolder(folder)) + "/" + name;
    if (!IsKeptName(name) || !ReadRecord(folder, name, record))
    {
        problem.Printf("The kept version '%s' is no longer there.", name.c_str());
        return false;
    }
    for (const cManifestEntry& kept : record.documents)
    {
        if (const char* fault = FaultOf(native + "/" + kept.name, kept))
        {
            problem.Printf("The kept version '%s' is incomplete: '%s' %s.", name.c_str(), kept.name.c_str(), fault);
            return false;
        }
    }
    std::unique_ptr<File::cFileSystem::cFileIterator> entries(
        Documents()->NewIterator(InFolder(KeptFolder(folder), name)));
    for (bool found = entries && entries->First(); found; found = entries->Next())
    {
        const std::string entry = entries->GetName();
        if (entry != kSaveManifestName && !IsTemporaryName(entry.c_str()) && !Names(record, entry))
        {
            problem.Printf("The kept version '%s' is incomplete: '%s' is not one of its files.", name.c_str(),
                           entry.c_str());
            return false;
        }
    }
    return true;
}

bool cKeptVersions::Delete(const cGenString& folder, const std::string& name)
{
    tPath path, inside;
    if (!PathOf(folder, name, path))
        return false;
    const cFolderAside aside(path);
    return aside.PathOf(kBuiltName, inside) && Documents()->Rename(path, inside);
}

bool cKeptVersions::TakeInEarlierKept(const cGenString& folder)
{
    File::cFileSystem* documents = Documents();
    std::vector<sFile> files;
    std::unique_ptr<File::cFileSystem::cFileIterator> entries(documents ? documents->NewIterator(folder) : nullptr);
    for (bool found = entries && entries->First(); found; found = entries->Next())
    {
        std::string document;
        if (!entries->IsFolder() && IsEarlierKeptFile(entries->GetName(), document))
            files.push_back({entries->GetName(), document});
    }
    entries.reset();
    std::string kept;
    if (files.empty() || Keep(folder, files, kept) == eKept::kFailed)
        return files.empty();
    for (const sFile& file : files)
        documents->Delete(InFolder(folder, file.name));
    documents->Delete(InFolder(folder, std::string(kSaveManifestName) + kKeptSuffix));
    return true;
}

bool cKeptVersions::Describe(const cGenString& folder, cGenString& text)
{
    const size_t count = List(folder).size();
    if (count == 0)
        return false;
    tPath name(folder);
    GetProjectDisplayName(name);
    if (count == 1)
        text.Printf("'%s' holds a kept version: the project page lists it.", name.CStr());
    else
        text.Printf("'%s' holds %zu kept versions: the project page lists them.", name.CStr(), count);
    return true;
}
