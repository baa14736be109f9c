#include "base/DiskFiles.h"

#include "base/FolderFinder.h"
#include "base/HeldFiles.h"
#include "base/PathUtils.h"
#include "base/Temporaries.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace
{
constexpr int kCopyBufferSize = 65536;
constexpr uint32_t kMegabyte = 1048576;
constexpr uint32_t kKilobyte = 1024;
constexpr int kUniqueLetterCount = 8;
constexpr int kUniqueAttempts = 100;
// The bytes a checksumming read takes at a time.
constexpr size_t kChecksumChunk = 16384;

bool StatPath(const char* path, struct stat* status) { return ::stat(path, status) == 0; }

// Copies every byte; false on any read or write error.
bool CopyStream(FILE* from, FILE* to)
{
    std::unique_ptr<char[]> buffer(new char[kCopyBufferSize]);
    for (;;)
    {
        const size_t got = std::fread(buffer.get(), 1, kCopyBufferSize, from);
        if (got == 0)
            return std::ferror(from) == 0;
        if (std::fwrite(buffer.get(), 1, got, to) != got)
            return false;
    }
}

std::string RandomLetters()
{
    thread_local std::mt19937 random{std::random_device{}()};
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string letters;
    for (int i = 0; i < kUniqueLetterCount; ++i)
        letters += kLetters[random() % (sizeof(kLetters) - 1)];
    return letters;
}

// A folder stands at the path; anything else is in the way of one (EEXIST).
bool IsFolderThere(const struct stat& status)
{
    if (!S_ISDIR(status.st_mode))
        errno = EEXIST;
    return S_ISDIR(status.st_mode);
}

// The folders a file at the path needs; true when they all exist.
bool CreateParentFolders(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 || CreateFolderTree(path.substr(0, slash).c_str());
}

// The marker goes in before anything else: from its first moment the folder
// is provably ours. Its writer holds it locked, opened for writing as a
// network mount locks only such a file (a folder cannot be opened so); where
// the file system gives no lock it is held unguarded, and the quiet time
// alone keeps the sweep away (Temporaries.h). Its descriptor, or -1.
int HoldTemporaryFolder(const std::string& folder)
{
    const int marker = ::open((folder + "/" + kTemporaryFolderMarker).c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (marker < 0)
        return -1;
    ::flock(marker, LOCK_EX | LOCK_NB);
    NoteHeldHere(marker);
    return marker;
}

// Up to count bytes at offset, going on after an interruption; how many
// were read, or -1.
ssize_t ReadAt(int fd, unsigned char* buffer, size_t count, off_t offset)
{
    size_t done = 0;
    while (done < count)
    {
        const ssize_t got = ::pread(fd, buffer + done, count - done, offset + off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += size_t(got);
    }
    return ssize_t(done);
}

// The file open at fd read once from its start, its size and CRC-32 into
// read; the one open at other (where it is, >= 0) read beside it only while
// the two agree, one byte past the end telling a longer one. False when fd
// could not be read to its end.
bool ReadComparing(int fd, int other, sFileRead& read)
{
    unsigned char ours[kChecksumChunk], theirs[kChecksumChunk];
    uLong crc = crc32(0L, Z_NULL, 0);
    off_t offset = 0;
    read.same = other >= 0;
    for (;;)
    {
        const ssize_t count = ReadAt(fd, ours, sizeof(ours), offset);
        if (count < 0)
            return false;
        const size_t asked = count == 0 ? 1 : size_t(count);
        read.same = read.same && ReadAt(other, theirs, asked, offset) == count &&
                    std::memcmp(ours, theirs, size_t(count)) == 0;
        if (count == 0)
            break;
        crc = crc32(crc, ours, uInt(count));
        offset += count;
    }
    read.size = uint64_t(offset);
    read.checksum = uint32_t(crc);
    return true;
}

// Closes fd where it is open, keeping errno as it was; passes result on.
bool CloseKeepingError(int fd, bool result)
{
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    errno = error;
    return result;
}

bool IsWritingMode(const char* mode) { return mode[0] != 'r' || std::strchr(mode, '+') != nullptr; }

// The open flags of a runtime mode text. A write never goes through a link
// at the name: the file a link names may be anyone's.
int OpenFlags(const char* mode)
{
    if (!IsWritingMode(mode))
        return O_RDONLY;
    int flags = (std::strchr(mode, '+') ? O_RDWR : O_WRONLY) | O_NOFOLLOW;
    if (mode[0] == 'w')
        flags |= O_CREAT | O_TRUNC;
    else if (mode[0] == 'a')
        flags |= O_CREAT | O_APPEND;
    return flags;
}
} // namespace

// Only a regular file holds a document. The open itself never waits: a
// named pipe at the name would hold the caller until some writer came (or
// reader, to write), and a device answers whatever it likes. Anything else
// is refused, EISDIR for a folder and ENXIO for the rest, as the system
// refuses a socket. A file asked to be emptied is emptied only once it
// passed, so a refusal changes no byte. Closed on exec: files never leak
// into programs the studio starts.
int OpenRegularFileAt(int folder, const char* path, int flags)
{
    const int fd = ::openat(folder, path, (flags & ~O_TRUNC) | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    struct stat status;
    int refusal = 0;
    if (::fstat(fd, &status) != 0)
        refusal = errno;
    else if (!S_ISREG(status.st_mode))
        refusal = S_ISDIR(status.st_mode) ? EISDIR : ENXIO;
    // Closed, this open would let go of the process's own lock on it.
    else if (KeepIfHeldHere(fd, status))
    {
        errno = EBUSY;
        return -1;
    }
    // From here on reads and writes wait for the disk as they always did.
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        refusal = errno;
    else if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0)
        refusal = errno;
    if (refusal == 0)
        return fd;
    ::close(fd);
    errno = refusal;
    return -1;
}

int OpenRegularFile(const char* path, int flags) { return OpenRegularFileAt(AT_FDCWD, path, flags); }

bool CopyFileInto(const char* source, FILE* to)
{
    FILE* from = OpenFileUTF8(source, "rb");
    if (!from)
        return false;
    bool ok = CopyStream(from, to);
    ok = std::fflush(to) == 0 && ok;
    std::fclose(from);
    return ok;
}

bool CopyFileBytes(const char* source, const char* target)
{
    const int fd = ::open(target, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    FILE* to = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!to)
    {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    const bool ok = CopyFileInto(source, to);
    return std::fclose(to) == 0 && ok;
}

FILE* OpenFileUTF8(const char* path, const char* mode)
{
    const int fd = OpenRegularFile(path, OpenFlags(mode));
    FILE* file = fd >= 0 ? ::fdopen(fd, mode) : nullptr;
    if (!file && fd >= 0)
        ::close(fd);
    return file;
}

int CreateUniqueFile(int folder, const std::string& prefix, const char* suffix, std::string& name)
{
    for (int attempt = 0; attempt < kUniqueAttempts; ++attempt)
    {
        name = prefix + RandomLetters() + suffix;
        const int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            ::flock(fd, LOCK_EX | LOCK_NB);
            NoteHeldHere(fd);
        }
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

int CreateTemporaryFile(const std::string& target, std::string& temp)
{
    return CreateUniqueFile(AT_FDCWD, TemporaryPrefix(target), kTemporarySuffix, temp);
}

int CreateTemporaryFolder(const std::string& target, std::string& temp)
{
    if (!CreateParentFolders(target))
        return -1;
    for (int attempt = 0; attempt < kUniqueAttempts; ++attempt)
    {
        temp = TemporaryPrefix(target) + RandomLetters() + kTemporarySuffix;
        if (::mkdir(temp.c_str(), 0777) != 0)
        {
            if (errno != EEXIST)
                return -1;
            continue;
        }
        const int marker = HoldTemporaryFolder(temp);
        if (marker >= 0)
            return marker;
        const int error = errno;
        ::rmdir(temp.c_str());
        errno = error;
        return -1;
    }
    return -1;
}

bool WriteWhole(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

bool IsFolderReadOnlyHere(const char* path, int& error)
{
    if (::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0)
        return false;
    error = errno;
    return error == EACCES || error == EPERM || error == EROFS;
}

bool CreateFolderTree(const char* path)
{
    struct stat status;
    if (*path == 0)
        return false;
    // Nearly always there already: a save's folder, a copy's. Else only the
    // folders missing are made, the deepest one there found from below.
    if (StatPath(path, &status))
        return IsFolderThere(status);
    // A failure other than a missing parent (no right to write, a full
    // disk) ends it with its own errno, which the caller's words name.
    if (::mkdir(path, 0777) != 0 && errno != EEXIST)
    {
        if (errno != ENOENT)
            return false;
        std::string parent = path;
        while (parent.size() > 1 && parent.back() == '/')
            parent.pop_back();
        const size_t slash = parent.find_last_of('/');
        if (slash == std::string::npos || slash == 0)
            return false;
        parent.resize(slash);
        if (!CreateFolderTree(parent.c_str()))
            return false;
        if (::mkdir(path, 0777) != 0 && errno != EEXIST)
            return false;
    }
    return StatPath(path, &status) && IsFolderThere(status);
}

bool SyncToDisk(const char* path)
{
    // Not blocked by a named pipe, which is left alone.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status;
    if (::fstat(fd, &status) != 0)
    {
        ::close(fd);
        return false;
    }
    // What this process holds locked is its holder's to put on the disk.
    if (S_ISREG(status.st_mode) && KeepIfHeldHere(fd, status))
        return true;
    const bool synced = (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) && ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool SyncTreeToDisk(cGenString& folder, const std::function<bool(const char* path)>& synced)
{
    cFolderFinder finder(folder.CStr());
    bool whole = true;
    for (bool found = finder.First(); found && whole; found = finder.Next())
    {
        const int length = folder.Length();
        if (!PathAppend(folder, finder.GetName()))
            whole = false;
        else if (finder.IsFolder())
            whole = SyncTreeToDisk(folder, synced);
        else
            whole = (synced && synced(folder.CStr())) || SyncToDisk(folder.CStr());
        folder.Truncate(length);
    }
    if (!finder.WasReadable())
        return false;
    SyncToDisk(folder.CStr());
    return whole;
}

bool IsRealFolder(const char* path)
{
    struct stat status;
    return ::lstat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsRealFolderOrMissing(const char* path)
{
    struct stat status;
    return ::lstat(path, &status) != 0 || S_ISDIR(status.st_mode);
}

bool IsSameFile(const char* a, const char* b)
{
    struct stat first, second;
    return StatPath(a, &first) && StatPath(b, &second) && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool FilesHaveSameBytes(const char* a, const char* b)
{
    struct stat first, second;
    if (!StatPath(a, &first) || !StatPath(b, &second) || !S_ISREG(first.st_mode) || !S_ISREG(second.st_mode) ||
        first.st_size != second.st_size)
        return false;
    std::unique_ptr<FILE, int (*)(FILE*)> one(OpenFileUTF8(a, "rb"), &std::fclose);
    std::unique_ptr<FILE, int (*)(FILE*)> two(OpenFileUTF8(b, "rb"), &std::fclose);
    if (!one || !two)
        return false;
    char left[4096], right[4096];
    for (;;)
    {
        const size_t n = std::fread(left, 1, sizeof(left), one.get());
        if (std::fread(right, 1, sizeof(right), two.get()) != n || std::memcmp(left, right, n) != 0)
            return false;
        if (n < sizeof(left))
            return std::ferror(one.get()) == 0 && std::ferror(two.get()) == 0;
    }
}

bool ChecksumFile(const char* path, uint64_t& size, uint32_t& checksum)
{
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    const bool read = ChecksumDescriptor(fd, size, checksum);
    ::close(fd);
    return read;
}

bool ChecksumDescriptor(int fd, uint64_t& size, uint32_t& checksum)
{
    sFileRead read;
    const bool whole = ReadComparing(fd, -1, read);
    size = read.size;
    checksum = read.checksum;
    return whole;
}

bool StatRegularFile(const char* path, sFileRead& found)
{
    found = sFileRead();
    struct stat status;
    if (::lstat(path, &status) != 0)
        return false;
    if (!S_ISREG(status.st_mode))
    {
        errno = ENOENT;
        return false;
    }
    found.size = uint64_t(status.st_size);
    found.device = uint64_t(status.st_dev);
    found.inode = uint64_t(status.st_ino);
    return true;
}

bool ReadFileComparing(const char* path, const char* other, sFileRead& read)
{
    read = sFileRead();
    const int fd = OpenRegularFile(path, O_RDONLY | O_NOFOLLOW);
    struct stat status;
    if (fd < 0 || ::fstat(fd, &status) != 0)
        return CloseKeepingError(fd, false);
    read.device = uint64_t(status.st_dev);
    read.inode = uint64_t(status.st_ino);
    const int theirs = other ? OpenRegularFile(other, O_RDONLY | O_NOFOLLOW) : -1;
    const bool whole = ReadComparing(fd, theirs, read);
    CloseKeepingError(theirs, whole);
    return CloseKeepingError(fd, whole);
}

std::string FileSizeText(uint32_t size)
{
    char text[32] = "";
    if (size > kMegabyte)
        std::snprintf(text, sizeof(text), "%uMB", size / kMegabyte);
    else if (size > kKilobyte)
        std::snprintf(text, sizeof(text), "%uKB", size / kKilobyte);
    else if (size != 0)
        std::snprintf(text, sizeof(text), "%uB", size);
    return text;
}

std::string FileTimeText(int64_t seconds)
{
    char text[64] = "";
    struct tm local;
    const time_t written = time_t(seconds);
    if (localtime_r(&written, &local))
        std::snprintf(text, sizeof(text), "%02d/%02d/%04d %02d:%02d", local.tm_mday, local.tm_mon + 1,
                      local.tm_year + 1900, local.tm_hour, local.tm_min);
    return text;
}

bool DescribeFile(const char* path, cGenString& out)
{
    out.AssignCStr("");
    struct stat status;
    if (!StatPath(path, &status))
        return false;
    out.AssignCStr(FileTimeText(int64_t(status.st_mtime)).c_str());
    const std::string size = FileSizeText(uint32_t(status.st_size));
    if (!size.empty())
    {
        out.AppendCString(", ");
        out.AppendCString(size.c_str());
    }
    return true;
}

void AccumulateFolderSize(cGenString& folder, uint32_t* bytes, uint32_t* files)
{
    cFolderFinder finder(folder.CStr());
    for (bool found = finder.First(); found; found = finder.Next())
    {
        const int length = folder.Length();
        if (!PathAppend(folder, finder.GetName()))
            continue;
        if (finder.IsFolder())
            AccumulateFolderSize(folder, bytes, files);
        else
        {
            struct stat status;
            if (StatPath(folder.CStr(), &status))
                *bytes += uint32_t(status.st_size);
            *files += 1;
        }
        folder.Truncate(length);
    }
}

bool IsFileNewer(const char* a, const char* b)
{
    struct stat first, second;
    if (!StatPath(a, &first) || !StatPath(b, &second))
        return false;
    if (first.st_mtim.tv_sec != second.st_mtim.tv_sec)
        return first.st_mtim.tv_sec > second.st_mtim.tv_sec;
    return first.st_mtim.tv_nsec > second.st_mtim.tv_nsec;
}
