#include "project/KeptVersions.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "base/CommitGroup.h"
#include "base/DiskFiles.h"
#include "base/File.h"
#include "base/FileSystem.h"
#include "base/FolderAside.h"
#include "base/FolderFinder.h"
#include "base/PathUtils.h"
#include "base/RecoveryFiles.h"
#include "base/SafeWrite.h"
#include "base/SaveGeneration.h"
#include "base/StaleTemporaries.h"
#include "project/AutoSaveManifest.h"
#include "project/VersionFolderNames.h"
#include "project/ProjectFolders.h"
#include "project/ProjectStorage.h"
#include "project/SaveManifest.h"

using namespace ProjectStorage;

namespace
{

// Names a keep tries before it gives up: each a new tag, so only a folder
// whose names are all taken meets the last.
constexpr int kNameAttempts = 16;
// The tag a kept version's name takes of its documents, as long as a new
// version folder's own.
constexpr size_t kTagDigits = 8;
// The entry a version is built as, and a deleted one put aside as, inside
// its temporary.
constexpr const char* kBuiltName = "version";
// The record a kept version holds of the other save, beside its own.
const std::string kOtherRecordName = std::string(kSaveManifestName) + ".bak";

std::string Native(const cGenString& path)
{
    File::cFileSystem* documents = Documents();
    tPath native;
    return documents && NativePath(*documents, path, native) ? native.CStr() : std::string();
}

// A name the user's folder may give a kept version or its document: one
// entry of it, never a temporary of ours nor a hidden file.
bool IsKeptName(const std::string& name)
{
    return IsPlainDocumentName(name) && !IsTemporaryName(name.c_str()) && name[0] != '.';
}

// The entries of a folder that may be kept versions (folders) or their
// documents (the rest), by name; a link is never a folder.
std::vector<std::string> KeptEntries(const std::string& folder, bool folders)
{
    std::vector<std::string> names;
    cFolderFinder finder(folder.c_str());
    for (bool found = finder.First(); found; found = finder.Next())
        if (finder.IsFolder() == folders && IsKeptName(finder.GetName()))
            names.push_back(finder.GetName());
    return names;
}

bool IsFileRead(const std::string& path, const cKeptVersions::sRead& read)
{
    sFileRead found;
    return StatRegularFile(path.c_str(), found) && found.device == read.file.device && found.inode == read.file.inode;
}

std::vector<cKeptVersions::sFile> FilesOf(const std::vector<std::string>& documents, const char* suffix)
{
    std::vector<cKeptVersions::sFile> files;
    for (const std::string& document : documents)
        files.push_back({document + suffix, document});
    return files;
}

// What the files hold on the disk: each regular file once, however many
// of the paths name it.
uint64_t BytesOnDisk(const std::vector<std::string>& paths)
{
    std::set<std::pair<uint64_t, uint64_t>> counted;
    uint64_t bytes = 0;
    for (const std::string& path : paths)
    {
        sFileRead file;
        if (StatRegularFile(path.c_str(), file) && counted.insert({file.device, file.inode}).second)
            bytes += file.size;
    }
    return bytes;
}

bool IsAutoSaveManifest(const std::string& name)
{
    return std::strcmp(PathGetFileName(cGenString::ConstructView(name.c_str())).CStr(), kAutoSaveManifestName) == 0;
}

// A small file written whole into the folder built aside: a new file, never
// one of a save's commit.
bool WriteNewFile(const cGenString& path, const std::string& text)
{
    File::cFileSystem* documents = Documents();
    std::unique_ptr<File::cFile> file(documents ? documents->Open(path, File::kModeWrite, 0) : nullptr);
    if (!file)
        return false;
    const bool written = file->Write(text.data(), int(text.size())) == int(text.size());
    return file->Close(!written) && written;
}

} // namespace

// A document of the version found in the project's folder, before it is
// read: the file that holds it, and, where its name is a link, the file
// linked to.
struct cKeptVersions::sThere
{
    const sFile* file;
    sFileRead found;
    std::string linkedTo;
};

tManifestEntries cKeptVersions::sVersion::Found() const
{
    tManifestEntries found;
    for (const sRead& document : read)
        found.push_back(document.entry);
    return found;
}

// The own record of a version keeps the name "Save.manifest", the other
// save's "Save.manifest.bak", as in a project's folder.
cKeptVersions::sVersion cKeptVersions::LastSave(const std::vector<std::string>& documents)
{
    sVersion version;
    version.documents = FilesOf(documents, "");
    version.records = {{kSaveManifestName, kSaveManifestName}, {kOtherRecordName, kOtherRecordName}};
    version.madeBy = kSaveManifestName;
    version.replacedOnceKept = true;
    return version;
}

cKeptVersions::sVersion cKeptVersions::SaveBefore(const std::vector<std::string>& documents)
{
    sVersion version;
    version.documents = FilesOf(documents, SuffixOf(eGeneration::kSaveBefore));
    version.records = {{kOtherRecordName, kSaveManifestName}, {kSaveManifestName, kOtherRecordName}};
    version.madeBy = kOtherRecordName;
    version.replacedOnceKept = true;
    return version;
}

cKeptVersions::sVersion cKeptVersions::AutoSave(const std::vector<std::string>& documents, const std::string& slot)
{
    sVersion version;
    const std::string in = slot.empty() ? std::string() : slot + "/";
    version.documents = FilesOf(documents, kAutoSaveSuffix);
    for (sFile& file : version.documents)
        file.name = in + file.name;
    version.records = {{in + kAutoSaveManifestName, kSaveManifestName}};
    // Its folder's name says when it was made; an earlier version's, its
    // manifest's time.
    if (slot.empty())
        version.madeBy = kAutoSaveManifestName;
    else
        version.name = slot.substr(slot.rfind('/') + 1);
    version.replacedOnceKept = true;
    return version;
}

cKeptVersions::sVersion cKeptVersions::EarlierKept(const std::vector<std::string>& documents)
{
    sVersion version;
    version.documents = FilesOf(documents, kKeptSuffix);
    version.records = {{std::string(kSaveManifestName) + kKeptSuffix, kSaveManifestName}};
    version.madeBy = version.records.front().name;
    version.replacedOnceKept = true;
    return version;
}

cKeptVersions::cKeptVersions(const cGenString& folder) : cKeptVersions(folder, Native(folder)) {}

cKeptVersions::cKeptVersions(const cGenString& folder, const std::string& native)
    : mFolder(folder)
    , mNative(native)
    , mKeptNative(mNative.empty() ? "" : mNative + "/" + kFolderName)
{
}

std::vector<std::string> cKeptVersions::List() const
{
    if (mKeptNative.empty() || !IsRealFolder(mKeptNative.c_str()))
        return {};
    std::vector<std::string> names = KeptEntries(mKeptNative, true);
    SortByMade(names);
    return names;
}

std::vector<std::string> cKeptVersions::Titles(const std::vector<std::string>& names) const
{
    return VersionTitles(PathGetFileName(mFolder).CStr(), "kept", names);
}

std::string cKeptVersions::TitleOf(const std::string& name) const
{
    std::vector<std::string> names = List();
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
    const std::vector<std::string> titles = Titles(names);
    return titles[size_t(std::find(names.begin(), names.end(), name) - names.begin())];
}

tManifestEntries cKeptVersions::Read(sVersion& version) const
{
    version.read.clear();
    version.unreadable.clear();
    version.readError = 0;
    version.isRead = true;
    const std::vector<sThere> there = DocumentsThere(version);
    version.candidates = version.unreadable.empty() ? Candidates(there) : std::vector<std::string>();
    const std::string candidate = version.candidates.empty() ? "" : version.candidates.front();
    for (size_t i = 0; i < there.size() && version.unreadable.empty(); ++i)
    {
        sRead read;
        if (ReadDocument(there[i], candidate, read))
            version.read.push_back(std::move(read));
        else
            Unreadable(version, *there[i].file);
    }
    return version.Found();
}

// A document is there where a regular file stands at its name, or a link
// to one, whose bytes the load reads: a folder, a pipe or a link to neither
// holds no version's bytes. One the folder will not say is there or not
// cannot be read.
std::vector<cKeptVersions::sThere> cKeptVersions::DocumentsThere(sVersion& version) const
{
    std::vector<sThere> there;
    for (const sFile& document : version.documents)
    {
        sThere found{&document, {}, {}};
        const std::string path = mNative + "/" + document.name;
        if (!mNative.empty() && (StatRegularFile(path.c_str(), found.found) || IsLinkToFile(path, found)))
            there.push_back(found);
        else if (!mNative.empty() && errno != ENOENT && errno != ENOTDIR)
            Unreadable(version, document);
    }
    return there;
}

// The file a link leads to, by a path without links, where it is a regular
// file.
bool cKeptVersions::IsLinkToFile(const std::string& path, sThere& there)
{
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return false;
    const std::unique_ptr<char, void (*)(void*)> target(::realpath(path.c_str(), nullptr), &std::free);
    if (!target || !StatRegularFile(target.get(), there.found))
    {
        errno = ENOENT;
        return false;
    }
    there.linkedTo = target.get();
    return true;
}

// The first document that cannot be read, and why, as errno tells it.
void cKeptVersions::Unreadable(sVersion& version, const sFile& document)
{
    if (!version.unreadable.empty())
        return;
    version.unreadable = document.name;
    version.readError = errno ? errno : EIO;
}

// The kept folders that could hold the version: every document of it
// there, as the same file or of its size, and no other; one holding each as
// the same file first, as it needs no reading, then the newest first.
std::vector<std::string> cKeptVersions::Candidates(const std::vector<sThere>& there) const
{
    std::vector<std::string> candidates;
    for (const std::string& name : List())
    {
        const std::string folder = mKeptNative + "/" + name;
        bool holds = true, same = true;
        for (size_t i = 0; holds && i < there.size(); ++i)
        {
            sFileRead theirs;
            holds = StatRegularFile((folder + "/" + there[i].file->document).c_str(), theirs) &&
                    theirs.size == there[i].found.size;
            same = same && IsSameFile(theirs, there[i].found);
        }
        holds = holds && KeptEntries(folder, false).size() == there.size();
        if (holds && same)
            candidates.insert(candidates.begin(), name);
        else if (holds)
            candidates.push_back(name);
    }
    return candidates;
}

// The candidate compared as the version was read, else another named by
// the tag of these documents (a version kept is named so, VersionFolderNames.h:
// versions made in one second rank by their tags, so the newest of one size
// may be another's), read now; "" for none. Only those so named are read,
// so the kept versions a project gathers cost a keep no more reads.
std::string cKeptVersions::HolderOf(const sVersion& version) const
{
    if (!version.unreadable.empty() || version.candidates.empty())
        return {};
    if (HoldsWhole(version.candidates.front(), version))
        return version.candidates.front();
    const std::string tag = " " + IdentityOfSave(version.Found()).substr(0, kTagDigits);
    for (size_t i = 1; i < version.candidates.size(); ++i)
    {
        const std::string& name = version.candidates[i];
        const std::string folder = mKeptNative + "/" + name;
        if (name.size() > tag.size() && name.compare(name.size() - tag.size(), tag.size(), tag) == 0 &&
            std::all_of(version.read.begin(), version.read.end(),
                        [&](const sRead& read) { return FileHolds(folder + "/" + read.entry.name, read.entry); }))
            return name;
    }
    return {};
}

// One document, read once; its file in the candidate folder compared with
// it in the same pass, unless it is the file read.
bool cKeptVersions::ReadDocument(const sThere& there, const std::string& candidate, sRead& read) const
{
    const std::string theirs = candidate.empty() ? "" : mKeptNative + "/" + candidate + "/" + there.file->document;
    sFileRead kept, found;
    const bool compare = !theirs.empty() && StatRegularFile(theirs.c_str(), kept) && !IsSameFile(kept, there.found);
    const std::string path = there.linkedTo.empty() ? mNative + "/" + there.file->name : there.linkedTo;
    if (!ReadFileComparing(path.c_str(), compare ? theirs.c_str() : nullptr, found))
        return false;
    read.linkedTo = there.linkedTo;
    read.entry = {there.file->document, found.size, found.checksum};
    read.file = {found.device, found.inode};
    if (!theirs.empty() && (found.same || IsFileRead(theirs, read)))
        read.alike.push_back(theirs);
    return true;
}

std::string cKeptVersions::Holding(sVersion& version) const
{
    const std::vector<sThere> there = DocumentsThere(version);
    if (there.empty() || !version.unreadable.empty() || Candidates(there).empty())
        return {};
    Read(version);
    return HolderOf(version);
}

cKeptVersions::eKept cKeptVersions::Keep(sVersion& version, std::string& kept)
{
    mWhy.AssignCStr("");
    if (mNative.empty())
    {
        Fail(ENAMETOOLONG);
        return eKept::kFailed;
    }
    if (!IsRealFolderOrMissing(mKeptNative.c_str()))
    {
        mWhy.Printf("'%s' in the project's folder is not a folder of its own, and kept versions go nowhere else",
                    kFolderName);
        return eKept::kFailed;
    }
    if (!version.isRead)
        Read(version);
    if (!version.unreadable.empty())
    {
        mWhy.Printf("'%s' could not be read: %s", version.unreadable.c_str(), std::strerror(version.readError));
        return eKept::kFailed;
    }
    if (version.read.empty())
        return eKept::kAlready;
    if (const std::string holder = HolderOf(version); !holder.empty())
    {
        kept = holder;
        return eKept::kAlready;
    }
    auto aside = std::make_unique<cFolderAside>(KeptPath(kBuiltName));
    tPath built;
    if (!aside->IsMade() || !aside->PathOf(kBuiltName, built))
    {
        Fail(aside->GetError() ? aside->GetError() : EACCES);
        return eKept::kFailed;
    }
    if (!Build(version, built))
        return eKept::kFailed;
    const std::string name = NameOf(version);
    return MoveInWithTheCommit(aside, built, name, kept) || MoveIn(*aside, name, kept) ? eKept::kKept : eKept::kFailed;
}

// Named by when the version was made, its own tag kept where it has one,
// else a tag of its documents: the same version kept on two computers takes
// one name there, its time the one its row showed. Where nothing tells when
// it was made, when it is kept.
std::string cKeptVersions::NameOf(const sVersion& version) const
{
    if (IsKeptName(version.name))
        return version.name;
    struct stat status;
    const bool told = !version.madeBy.empty() && ::stat((mNative + "/" + version.madeBy).c_str(), &status) == 0;
    return told ? VersionFolderNameAt(status.st_mtime) + " " + IdentityOfSave(version.Found()).substr(0, kTagDigits)
                : NewVersionFolderName();
}

// Within a save's commit group on the folder, the version built takes its
// name with the commit, never before: its documents may be second names of
// the files the commit replaces, and a kill between must leave no kept file
// that is one of them.
bool cKeptVersions::MoveInWithTheCommit(std::unique_ptr<cFolderAside>& aside, const cGenString& built,
                                        const std::string& name, std::string& kept)
{
    cCommitGroup* group = cCommitGroup::Gathering();
    std::string from, to;
    if (!group || group->GetFolder() != mNative || !NativeProjectPath(built, from) ||
        !NativeProjectPath(KeptPath(name), to) || !group->AdoptFolderMove(from, to, aside))
        return false;
    kept = name;
    return true;
}

// Every document of the version, and no other, each the file read or one
// that held its bytes when it was read.
bool cKeptVersions::HoldsWhole(const std::string& name, const sVersion& version) const
{
    const std::string folder = mKeptNative + "/" + name;
    if (KeptEntries(folder, false).size() != version.read.size())
        return false;
    return std::all_of(version.read.begin(), version.read.end(), [&](const sRead& read) {
        const std::string path = folder + "/" + read.entry.name;
        return IsFileRead(path, read) || std::find(read.alike.begin(), read.alike.end(), path) != read.alike.end();
    });
}

// The path in the "Doc" mount of an entry of the project's "Kept".
tPath cKeptVersions::KeptPath(const std::string& name) const
{
    return InFolder(InFolder(mFolder, kFolderName), name.c_str());
}

// The documents, each a second name of a kept file alike or of the file
// read, else a copy checked against what was read; then the records as
// they are.
bool cKeptVersions::Build(const sVersion& version, const cGenString& built)
{
    File::cFileSystem* documents = Documents();
    if (!documents || !documents->CreateFolder(built))
        return Fail(errno ? errno : EACCES);
    const std::string native = Native(built);
    for (const sRead& read : version.read)
    {
        const auto file = std::find_if(version.documents.begin(), version.documents.end(),
                                       [&](const sFile& document) { return document.document == read.entry.name; });
        const std::string from = read.linkedTo.empty() ? mNative + "/" + file->name : read.linkedTo;
        if (!KeepDocument(read, from, native + "/" + read.entry.name,
                          version.replacedOnceKept && read.linkedTo.empty()))
            return false;
    }
    return std::all_of(version.records.begin(), version.records.end(),
                       [&](const sFile& record) { return KeepRecord(record, built); });
}

bool cKeptVersions::KeepDocument(const sRead& read, const std::string& from, const std::string& to, bool linkFrom)
{
    for (const std::string& alike : read.alike)
        if (::link(alike.c_str(), to.c_str()) == 0)
            return true;
    if (linkFrom && ::link(from.c_str(), to.c_str()) == 0)
    {
        // The file read, or (where each name has an identity of its own, as
        // on sshfs) the same bytes; else it was replaced since it was read,
        // and is not what the caller judged.
        if (IsFileRead(to, read) || FileHolds(to, read.entry))
            return true;
        ::unlink(to.c_str());
        return Fail(EAGAIN);
    }
    if (!CopyDiskFile(from.c_str(), to.c_str(), false))
        return Fail(errno ? errno : EIO);
    return FileHolds(to, read.entry) || Fail(EIO);
}

// A record as it is, or none where the version had none; an auto-save's
// manifest, read in the folder it lies in, as the record of the documents
// it names.
bool cKeptVersions::KeepRecord(const sFile& record, const cGenString& built)
{
    const std::string from = mNative + "/" + record.name;
    const tPath to = InFolder(built, record.document.c_str());
    if (!IsAutoSaveManifest(record.name))
    {
        struct stat status;
        if (::lstat(from.c_str(), &status) != 0 && errno == ENOENT)
            return true;
        return CopyDiskFile(from.c_str(), Native(to).c_str(), false) || Fail(errno ? errno : EIO);
    }
    cAutoSaveManifest manifest;
    tPath folder(from.c_str());
    PathStripToDirectory(folder);
    if (!manifest.Read(folder.CStr()))
        return true;
    cSaveManifest told;
    for (const cManifestEntry& file : manifest.files)
        told.documents.push_back({DocumentOfAutoSaveFile(file.name), file.size, file.checksum});
    return WriteNewFile(to, told.Format()) || Fail(errno ? errno : EIO);
}

// The version built aside takes a name of its own: another keep's, made
// in the same second, is never replaced; a name taken, the same time with
// another tag.
bool cKeptVersions::MoveIn(const cFolderAside& aside, const std::string& first, std::string& kept)
{
    File::cFileSystem* documents = Documents();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt)
    {
        const std::string name = attempt == 0 ? first : RetaggedVersionFolderName(first);
        const tPath target = KeptPath(name);
        if (!IsRealFolderOrMissing(mKeptNative.c_str()))
            return Fail(ENOTDIR);
        if (aside.MoveOut(kBuiltName, target))
        {
            kept = name;
            return true;
        }
        const int error = errno;
        if (!documents->Exists(target))
            return Fail(error ? error : EACCES);
    }
    return Fail(EEXIST);
}

bool cKeptVersions::Fail(int error)
{
    mWhy.AssignCStr(std::strerror(error));
    errno = error;
    return false;
}

bool cKeptVersions::PathOf(const std::string& name, cGenString& path) const
{
    if (!IsKeptName(name) || mKeptNative.empty() || !IsRealFolder(mKeptNative.c_str()) ||
        !IsRealFolder((mKeptNative + "/" + name).c_str()))
        return false;
    path.Assign(KeptPath(name));
    return true;
}

// Put aside whole first, under a plain name of ours, so that a name the
// program did not make (one holding a backslash, from another system) goes
// as surely as its own, and nothing of it is left half deleted.
bool cKeptVersions::Delete(const std::string& name)
{
    mWhy.AssignCStr("");
    tPath path, inside;
    if (!PathOf(name, path))
    {
        mWhy.AssignCStr("it is no longer there");
        return false;
    }
    const cFolderAside aside(KeptPath(kBuiltName));
    if (!aside.IsMade() || !aside.PathOf(kBuiltName, inside))
        return Fail(aside.GetError() ? aside.GetError() : EACCES);
    return RenameNoReplace((mKeptNative + "/" + name).c_str(), Native(inside).c_str()) || Fail(errno ? errno : EIO);
}

size_t cKeptVersions::DeleteAll()
{
    size_t left = 0;
    std::string why;
    for (const std::string& name : List())
        if (!Delete(name))
        {
            ++left;
            why = mWhy.CStr();
        }
    mWhy.AssignCStr(why.c_str());
    return left;
}

uint64_t cKeptVersions::SizeOf(const std::vector<std::string>& names) const
{
    std::vector<std::string> files;
    for (const std::string& name : names)
        for (const std::string& file : FilesIn(name))
            files.push_back(file);
    return SizeOfFiles(files);
}

std::vector<std::string> cKeptVersions::FilesIn(const std::string& name) const
{
    std::vector<std::string> files;
    const std::string within = std::string(kFolderName) + "/" + name;
    cFolderFinder finder((mNative + "/" + within).c_str());
    for (bool found = finder.First(); found; found = finder.Next())
        files.push_back(within + "/" + finder.GetName());
    return files;
}

uint64_t cKeptVersions::SizeOf(const sVersion& version) const
{
    std::vector<std::string> files;
    for (const std::vector<sFile>* kind : {&version.documents, &version.records})
        for (const sFile& file : *kind)
            files.push_back(file.name);
    return SizeOfFiles(files);
}

uint64_t cKeptVersions::SizeOfFiles(const std::vector<std::string>& files) const
{
    std::vector<std::string> paths;
    for (const std::string& file : files)
        paths.push_back(mNative + "/" + file);
    return mNative.empty() ? 0 : BytesOnDisk(paths);
}
