#pragma once

#include "base/GenString.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// Native disk operations on UTF-8 paths with "/" separators.

// Opens a regular file with a runtime mode text ("rb", "wb", "w+b"); null
// when it cannot be opened, when anything but a regular file stands at the
// name (a folder, a named pipe, a device: the open never waits for one), when
// a mode that writes finds a link at the name, or when the file is one this
// process holds locked (HeldFiles.h).
FILE* OpenFileUTF8(const char* path, const char* mode);
// The same open, as a descriptor, with open(2)'s flags (O_NOFOLLOW refuses
// a link too); -1, with errno EISDIR or ENXIO for anything but a regular
// file, EBUSY for a file this process holds locked, when it cannot be
// opened.
int OpenRegularFile(const char* path, int flags);
// The same, the path taken in the folder's descriptor (or AT_FDCWD).
int OpenRegularFileAt(int folder, const char* path, int flags);

// Creates a file no one else has, named prefix + 8 random letters + suffix,
// in the folder (a descriptor, or AT_FDCWD for paths), without following a
// link; its descriptor, or -1. The name goes to name. The file stays locked
// while the descriptor is open: a sweep for stale temporaries leaves it be
// while its writer lives.
int CreateUniqueFile(int folder, const std::string& prefix, const char* suffix, std::string& name);
// A temporary of ours beside the target (Temporaries.h), made as
// CreateUniqueFile makes a file. A file goes only where its folder is: a
// missing one is the write's failure, as it always was.
int CreateTemporaryFile(const std::string& target, std::string& temp);
// The same as a folder, which holds the temporary marker from its first
// moment; the descriptor returned is the marker's, which holds the lock
// (a file, as a network mount locks no folder). A package saved as a folder
// makes the folders it goes into first, as it did when it was written
// under a fixed name. -1, errno saying why, when the folder or its marker
// cannot be made (a read-only folder, a full disk, a quota).
int CreateTemporaryFolder(const std::string& target, std::string& temp);

// Writes every byte to the descriptor, going on after an interruption;
// false on any error.
bool WriteWhole(int fd, const void* data, size_t size);

// Writes every byte of source to target (created or truncated, never
// through a link); false on any read or write error.
bool CopyFileBytes(const char* source, const char* target);
// Writes every byte of source into the open file, flushed; false on any
// read or write error.
bool CopyFileInto(const char* source, FILE* to);

// Creates every missing folder of the path; true when all levels exist.
bool CreateFolderTree(const char* path);
// This process may not make files in the folder, as a write there would
// find: it has no right to (as its effective user, with only the rights it
// holds now), or the folder lies on a read-only mount; error is the system's
// error a write would meet. A folder that is not there refuses nothing. A
// mount that checks rights only as it is written (some network and FUSE
// mounts) may pass the look and refuse the write.
bool IsFolderReadOnlyHere(const char* path, int& error);

// Puts a file's bytes, or a folder's entries, on the disk (fsync), as a
// rename that makes them count needs first: a power cut after the rename
// must find them whole. False when the path is neither or the disk refused;
// a file this process holds locked is its holder's to sync (HeldFiles.h),
// and true.
bool SyncToDisk(const char* path);
// Every file below the folder, at any depth, then each folder after what it
// holds, the folder itself last; false when a file could not be synced or
// the folder not read. A folder's own refusal is borne, as a commit bears
// it. The path is restored to the folder on return. A file synced tells
// true of one its writer synced already, which is left.
bool SyncTreeToDisk(cGenString& folder, const std::function<bool(const char* path)>& synced = {});

// True when both paths exist and name the same file (device and inode).
bool IsSameFile(const char* a, const char* b);
// A folder at the path itself, never a link to one.
bool IsRealFolder(const char* path);
// Nothing at the path, or a folder itself: where a folder of the program's
// own may be made or used, never a link nor a file. A path that cannot be
// looked at counts as nothing there, so that the make says why.
bool IsRealFolderOrMissing(const char* path);

// True when both are readable regular files holding the same bytes.
bool FilesHaveSameBytes(const char* a, const char* b);

// The size and CRC-32 of a regular file's bytes; false when it cannot be
// read to its end.
bool ChecksumFile(const char* path, uint64_t& size, uint32_t& checksum);
// The same of the file open at fd, read from its start whatever its offset.
bool ChecksumDescriptor(int fd, uint64_t& size, uint32_t& checksum);

// A regular file as one read of it found it: its bytes' size and CRC-32,
// the file read (device and inode), and whether the file it was compared
// with holds the same bytes.
struct sFileRead
{
    uint64_t size = 0;
    uint32_t checksum = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    bool same = false;
};
// The regular file at path as the folder tells it, never through a link:
// its size and identity, nothing read. False where none is there (errno
// ENOENT, for anything else at the name too) or the folder will not say
// (errno the system's).
bool StatRegularFile(const char* path, sFileRead& found);
// Both are one file.
inline bool IsSameFile(const sFileRead& a, const sFileRead& b) { return a.device == b.device && a.inode == b.inode; }
// Reads the regular file at path once, never through a link, comparing it
// with the regular file at other (none where null) in the same pass; the
// other is read only as far as the two agree. False, errno saying why, when
// the file cannot be read to its end.
bool ReadFileComparing(const char* path, const char* other, sFileRead& read);

// "dd/mm/yyyy hh:mm" of the last write in local time, then ", " and the
// size's text when the file is not empty.
bool DescribeFile(const char* path, cGenString& out);
// A file's size as DescribeFile gives it: "<n>MB", "<n>KB" or "<n>B"; ""
// for none.
std::string FileSizeText(uint32_t size);
// A file's time as DescribeFile gives it, "dd/mm/yyyy hh:mm" in local time;
// "" where the system cannot tell.
std::string FileTimeText(int64_t seconds);

// Adds the size and count of every file below the folder, at any depth.
void AccumulateFolderSize(cGenString& folder, uint32_t* bytes, uint32_t* files);

// True when both exist and a was written later than b.
bool IsFileNewer(const char* a, const char* b);
