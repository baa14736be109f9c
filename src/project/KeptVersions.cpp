#include "project/KeptVersions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <zlib.h>

#include "base/CommitGroup.h"
#include "base/DiskFiles.h"
#include "base/File.h"
#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/FolderAside.h"
#include "base/PathUtils.h"
#include "base/RecoveryFiles.h"
#include "base/StaleTemporaries.h"
#include "project/AutoSaveManifest.h"
#include "project/DocumentCheck.h"
#include "project/ProjectFolders.h"
#include "project/SaveManifest.h"
#include "project/SaveReading.h"

namespace
{
using tPath = cGenStringFixed<260>;

// Two keeps within one second take "<time> 2" and on.
constexpr int kMostKeepsASecond = 99;
// The entry a version is built as inside its temporary.
constexpr const char* kBuiltName = "version";
// The record a kept version holds of the other save, beside its own.
const std::string kOtherRecordName = std::string(kSaveManifestName) + ".bak";
// The bytes compared at a time.
constexpr size_t kChunkBytes = 65536;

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

bool IsRealFolder(const std::string& path)
{
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A name the user's folder may give a kept version or its document: one
// entry of it, never a temporary of ours nor a hidden file.
bool IsKeptName(const std::string& name)
{
    return IsPlainDocumentName(name) && !IsTemporaryName(name.c_str()) && name[0] != '.';
}

// The entries of a folder that are folders themselves (want true) or
// regular files (want false), never a link.
std::vector<std::string> EntriesOf(const std::string& folder, bool folders)
{
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), &::closedir);
    while (dirent* entry = entries ? ::readdir(entries.get()) : nullptr)
    {
        unsigned char type = entry->d_type;
        struct stat status;
        if (type == DT_UNKNOWN && ::lstat((folder + "/" + entry->d_name).c_str(), &status) == 0)
            type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_LNK;
        if (type == (folders ? DT_DIR : DT_REG) && IsKeptName(entry->d_name))
            names.push_back(entry->d_name);
    }
    return names;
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

bool SameFile(const struct stat& status, const cKeptVersions::sFileIdentity& file)
{
    return uint64_t(status.st_dev) == file.device && uint64_t(status.st_ino) == file.inode;
}

// A file open for reading, closed with this.
class cOpenFile
{
public:
    explicit cOpenFile(const std::string& path) : mFd(OpenRegularFile(path.c_str(), O_RDONLY | O_NOFOLLOW)) {}
    ~cOpenFile()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    cOpenFile(const cOpenFile&) = delete;
    cOpenFile& operator=(const cOpenFile&) = delete;
    int Get() const { return mFd; }

private:
    int mFd;
};

// Up to count bytes at offset, going on after an interruption; how many
// were read, or -1.
ssize_t ReadAt(int fd, unsigned char* buffer, size_t count, off_t offset)
{
    size_t done = 0;
    while (done < count)
    {
        const ssize_t read = ::pread(fd, buffer + done, count - done, offset + off_t(done));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return -1;
        if (read == 0)
            break;
        done += size_t(read);
    }
    return ssize_t(done);
}

// A kept file that may hold the bytes of the one read: open, and alike so
// far.
struct sCandidate
{
    std::string path;
    std::unique_ptr<cOpenFile> file;
    bool alike = true;
};

// The file read once: its size and checksum, and which of the candidates
// (same size, other files) hold the same bytes, compared chunk by chunk in
// the same pass. False when it could not be read to its end.
bool ReadComparing(int fd, std::vector<sCandidate>& candidates, cManifestEntry& entry)
{
    std::vector<unsigned char> buffer(kChunkBytes), theirs(kChunkBytes);
    // At the end a byte more is asked of each: one that holds it is longer.
    uLong crc = crc32(0L, Z_NULL, 0);
    off_t offset = 0;
    for (;;)
    {
        const ssize_t count = ReadAt(fd, buffer.data(), buffer.size(), offset);
        if (count < 0)
            return false;
        const size_t asked = count == 0 ? 1 : size_t(count);
        for (sCandidate& candidate : candidates)
            candidate.alike = candidate.alike && ReadAt(candidate.file->Get(), theirs.data(), asked, offset) == count &&
                              std::memcmp(buffer.data(), theirs.data(), size_t(count)) == 0;
        if (count == 0)
            break;
        crc = crc32(crc, buffer.data(), uInt(count));
        offset += count;
    }
    entry.size = uint64_t(offset);
    entry.checksum = crc;
    return true;
}

// A small file written whole into the folder built aside.
bool WriteNewFile(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written = WriteWhole(fd, text.data(), text.size());
    const int error = errno;
    const bool closed = ::close(fd) == 0;
    errno = written ? errno : error;
    return written && closed;
}

std::vector<cKeptVersions::sFile> FilesOf(const std::vector<std::string>& documents, const char* suffix)
{
    std::vector<cKeptVersions::sFile> files;
    for (const std::string& document : documents)
        files.push_back({document + suffix, document});
    return files;
}

} // namespace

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
    version.replacedOnceKept = true;
    return version;
}

cKeptVersions::sVersion cKeptVersions::SaveBefore(const std::vector<std::string>& documents)
{
    sVersion version;
    version.documents = FilesOf(documents, SuffixOf(eGeneration::kSaveBefore));
    version.records = {{kOtherRecordName, kSaveManifestName}, {kSaveManifestName, kOtherRecordName}};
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
    version.replacedOnceKept = true;
    return version;
}

cKeptVersions::sVersion cKeptVersions::EarlierKept(const std::vector<std::string>& documents)
{
    sVersion version;
    version.documents = FilesOf(documents, kKeptSuffix);
    version.records = {{std::string(kSaveManifestName) + kKeptSuffix, kSaveManifestName}};
    version.replacedOnceKept = true;
    return version;
}

cKeptVersions::cKeptVersions(const cGenString& folder)
    : mFolder(folder)
    , mNative(Native(folder))
    , mKeptNative(mNative.empty() ? "" : mNative + "/" + kFolderName)
{
}

std::vector<std::string> cKeptVersions::List() const
{
    if (mKeptNative.empty() || !IsRealFolder(mKeptNative))
        return {};
    std::vector<std::string> names = EntriesOf(mKeptNative, true);
    std::sort(names.rbegin(), names.rend());
    return names;
}

tManifestEntries cKeptVersions::Read(sVersion& version) const
{
    version.read.clear();
    version.isRead = true;
    const std::vector<std::string> kept = List();
    for (const sFile& document : version.documents)
    {
        sRead read;
        if (ReadDocument(document, kept, read))
            version.read.push_back(std::move(read));
    }
    return version.Found();
}

// One document, where it is there, read once: the kept files of its name
// and size that are other files are compared with it in the same pass,
// each file once however many versions name it.
bool cKeptVersions::ReadDocument(const sFile& document, const std::vector<std::string>& kept, sRead& read) const
{
    const cOpenFile source(mNative + "/" + document.name);
    struct stat status;
    if (mNative.empty() || source.Get() < 0 || ::fstat(source.Get(), &status) != 0)
        return false;
    read.entry.name = document.document;
    read.file = {uint64_t(status.st_dev), uint64_t(status.st_ino)};
    std::vector<sCandidate> candidates;
    std::set<std::pair<uint64_t, uint64_t>> compared;
    for (const std::string& name : kept)
    {
        const std::string path = mKeptNative + "/" + name + "/" + document.document;
        struct stat theirs;
        if (::lstat(path.c_str(), &theirs) != 0 || !S_ISREG(theirs.st_mode) || theirs.st_size != status.st_size)
            continue;
        if (SameFile(theirs, read.file))
            read.alike.push_back(path);
        else if (compared.insert({uint64_t(theirs.st_dev), uint64_t(theirs.st_ino)}).second)
            candidates.push_back({path, std::make_unique<cOpenFile>(path)});
    }
    std::erase_if(candidates, [](const sCandidate& candidate) { return candidate.file->Get() < 0; });
    if (!ReadComparing(source.Get(), candidates, read.entry))
        return false;
    for (const sCandidate& candidate : candidates)
        if (candidate.alike)
            read.alike.push_back(candidate.path);
    return true;
}

cKeptVersions::eKept cKeptVersions::Keep(sVersion& version, std::string& kept)
{
    mWhy.AssignCStr("");
    if (mNative.empty())
    {
        Fail(ENAMETOOLONG);
        return eKept::kFailed;
    }
    if (!IsKeptFolderUsable())
    {
        mWhy.Printf("'%s' in the project's folder is not a folder of its own, and kept versions go nowhere else",
                    kFolderName);
        return eKept::kFailed;
    }
    if (!version.isRead)
        Read(version);
    if (version.read.empty())
        return eKept::kAlready;
    for (const std::string& name : List())
        if (HoldsWhole(name, version))
        {
            kept = name;
            return eKept::kAlready;
        }
    const cFolderAside aside(InFolder(InFolder(mFolder, kFolderName), TimeName(1)));
    tPath built;
    if (!aside.IsMade() || !aside.PathOf(kBuiltName, built))
    {
        Fail(aside.GetError() ? aside.GetError() : EACCES);
        return eKept::kFailed;
    }
    return Build(version, built) && MoveIn(aside, kept) ? eKept::kKept : eKept::kFailed;
}

// Missing, it is made with the first version (and a folder that cannot be
// looked at says why as that fails); anything but a folder of the project's
// own (a link to elsewhere, a file) is refused.
bool cKeptVersions::IsKeptFolderUsable() const
{
    struct stat status;
    return ::lstat(mKeptNative.c_str(), &status) != 0 || S_ISDIR(status.st_mode);
}

// Every document of the version, and no other, each the file read or one
// that held its bytes when it was read.
bool cKeptVersions::HoldsWhole(const std::string& name, const sVersion& version) const
{
    const std::string folder = mKeptNative + "/" + name;
    if (EntriesOf(folder, false).size() != version.read.size())
        return false;
    return std::all_of(version.read.begin(), version.read.end(), [&](const sRead& read) {
        const std::string path = folder + "/" + read.entry.name;
        struct stat status;
        return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
               (SameFile(status, read.file) ||
                std::find(read.alike.begin(), read.alike.end(), path) != read.alike.end());
    });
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
        if (!KeepDocument(read, mNative + "/" + file->name, native + "/" + read.entry.name, version.replacedOnceKept))
            return false;
    }
    for (const sFile& record : version.records)
        if (!KeepRecord(record, native + "/" + record.document))
            return false;
    return true;
}

bool cKeptVersions::KeepDocument(const sRead& read, const std::string& from, const std::string& to, bool linkFrom)
{
    struct stat status;
    for (const std::string& alike : read.alike)
        if (::link(alike.c_str(), to.c_str()) == 0)
            return true;
    if (linkFrom && ::link(from.c_str(), to.c_str()) == 0)
    {
        // The file read, or (where each name has an identity of its own, as
        // on sshfs) the same bytes; else it was replaced since it was read,
        // and is not what the caller judged.
        cManifestEntry linked;
        if ((::lstat(to.c_str(), &status) == 0 && SameFile(status, read.file)) ||
            (DescribeFile(to, linked) && linked.size == read.entry.size && linked.checksum == read.entry.checksum))
            return true;
        ::unlink(to.c_str());
        return Fail(EAGAIN);
    }
    cManifestEntry copied;
    if (!CopyDiskFile(from.c_str(), to.c_str(), false))
        return Fail(errno ? errno : EIO);
    if (!DescribeFile(to, copied) || copied.size != read.entry.size || copied.checksum != read.entry.checksum)
        return Fail(EIO);
    return true;
}

// A record as it is, or none where the version had none; an auto-save's
// manifest as the record of the documents it names.
bool cKeptVersions::KeepRecord(const sFile& record, const std::string& to)
{
    const std::string from = mNative + "/" + record.name;
    const size_t slash = from.find_last_of('/');
    if (from.compare(slash + 1, std::string::npos, kAutoSaveManifestName) != 0)
    {
        struct stat status;
        if (::lstat(from.c_str(), &status) != 0 && errno == ENOENT)
            return true;
        return CopyDiskFile(from.c_str(), to.c_str(), false) || Fail(errno ? errno : EIO);
    }
    cAutoSaveManifest manifest;
    if (!manifest.Read(from.substr(0, slash)))
        return true;
    cSaveManifest told;
    for (const cManifestEntry& file : manifest.files)
        told.documents.push_back({DocumentOfAutoSaveFile(file.name), file.size, file.checksum});
    return WriteNewFile(to, told.Format()) || Fail(errno ? errno : EIO);
}

// The version built aside takes the first free name of this second.
bool cKeptVersions::MoveIn(const cFolderAside& aside, std::string& kept)
{
    File::cFileSystem* documents = Documents();
    for (int again = 1; again <= kMostKeepsASecond; ++again)
    {
        const std::string name = TimeName(again);
        const tPath target = InFolder(InFolder(mFolder, kFolderName), name);
        if (!IsKeptFolderUsable())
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
    if (!IsKeptName(name) || mKeptNative.empty() || !IsRealFolder(mKeptNative) ||
        !IsRealFolder(mKeptNative + "/" + name))
        return false;
    path.Assign(InFolder(InFolder(mFolder, kFolderName), name));
    return true;
}

cKeptVersions::sCheck cKeptVersions::Check(const std::string& name) const
{
    sCheck check;
    tPath path;
    if (!PathOf(name, path))
    {
        check.problem.Printf("The kept version '%s' is no longer there.", name.c_str());
        check.brief.AssignCStr("No longer there");
        return check;
    }
    const std::string native = mKeptNative + "/" + name;
    check.versions = cSaveVersions::Of(native, SaveDocumentNames());
    check.state = sCheck::eState::kDoesNotRead;
    cSaveManifest record;
    if (record.Read(native, eGeneration::kLastSave))
        for (const cManifestEntry& recorded : record.documents)
        {
            struct stat status;
            if (::lstat((native + "/" + recorded.name).c_str(), &status) != 0)
            {
                check.problem.Printf("The kept version '%s' is incomplete: '%s' is missing.", name.c_str(),
                                     recorded.name.c_str());
                check.brief.Printf("Does not read: '%s' is missing", recorded.name.c_str());
                return check;
            }
        }
    sDocumentFault fault;
    if (!ProjectFileReads(InFolder(path, cSaveReading::kProjectFile), fault) ||
        !SongFileReads(InFolder(path, cSaveReading::kSongFile), fault))
    {
        check.problem.Printf("The kept version '%s' does not read: %s", name.c_str(), fault.why.CStr());
        check.brief.Printf("Does not read: %s", fault.brief);
        return check;
    }
    check.state = sCheck::eState::kReads;
    return check;
}

bool cKeptVersions::Delete(const std::string& name)
{
    tPath path, inside;
    if (!PathOf(name, path))
        return false;
    const cFolderAside aside(path);
    return aside.PathOf(kBuiltName, inside) && Documents()->Rename(path, inside);
}

size_t cKeptVersions::DeleteAll()
{
    size_t left = 0;
    for (const std::string& name : List())
        left += Delete(name) ? 0 : 1;
    return left;
}

uint64_t cKeptVersions::Size() const
{
    constexpr uint64_t kBlockBytes = 512;
    std::set<std::pair<uint64_t, uint64_t>> counted;
    uint64_t bytes = 0;
    for (const std::string& name : List())
    {
        const std::string folder = mKeptNative + "/" + name;
        for (const std::string& file : EntriesOf(folder, false))
        {
            struct stat status;
            if (::lstat((folder + "/" + file).c_str(), &status) == 0 &&
                counted.insert({uint64_t(status.st_dev), uint64_t(status.st_ino)}).second)
                bytes += uint64_t(status.st_blocks) * kBlockBytes;
        }
    }
    return bytes;
}

bool cKeptVersions::TakeInEarlierKept()
{
    std::vector<std::string> documents;
    for (const std::string& name : EntriesOf(mNative, false))
    {
        const size_t suffix = std::strlen(kKeptSuffix);
        const std::string document = name.size() > suffix ? name.substr(0, name.size() - suffix) : std::string();
        if (!document.empty() && name.compare(document.size(), suffix, kKeptSuffix) == 0 &&
            IsPlainDocumentName(document))
            documents.push_back(document);
    }
    if (documents.empty())
        return true;
    sVersion earlier = EarlierKept(documents);
    std::string kept;
    if (Keep(earlier, kept) == eKept::kFailed)
        return false;
    File::cFileSystem* files = Documents();
    for (const sFile& file : earlier.documents)
        files->Delete(InFolder(mFolder, file.name));
    for (const sFile& record : earlier.records)
        files->Delete(InFolder(mFolder, record.name));
    return true;
}

bool cKeptVersions::Describe(cGenString& text) const
{
    const size_t count = List().size();
    if (count == 0)
        return false;
    tPath name(mFolder);
    GetProjectDisplayName(name);
    if (count == 1)
        text.Printf("'%s' holds a kept version: the project page lists it.", name.CStr());
    else
        text.Printf("'%s' holds %zu kept versions: the project page lists them.", name.CStr(), count);
    return true;
}
