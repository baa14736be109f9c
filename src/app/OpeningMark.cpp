#include "app/OpeningMark.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/DiskFiles.h"
#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/HeldFiles.h"

namespace
{
constexpr const char* kMarkName = "Opening Project.txt";
// A project path, as the settings keep it.
constexpr size_t kLongestPath = 263;

// The mark's native path; empty without a "Tmp" mount.
std::string MarkPath()
{
    File::cFileSystem* temp = gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Tmp") : nullptr;
    return temp ? std::string(temp->GetRootPath()->CStr()) + "/" + kMarkName : std::string();
}

// Opened as a document is, without waiting for a pipe of that name; -1 for
// anything but a file, a link included.
int OpenMark(const std::string& path)
{
    return path.empty() ? -1 : OpenRegularFile(path.c_str(), O_RDONLY | O_NOFOLLOW);
}

// Held by a live start: its lock cannot be shared. Where the file system has
// no locks, a mark counts as its start's end, as it always did.
bool IsHeld(int fd) { return ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK; }

bool NamesTheSameFile(int fd, const std::string& path)
{
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}
} // namespace

cOpeningMark::~cOpeningMark() { CloseHeld(mHeld); }

// Written whole under a temporary of its own, locked from its first moment,
// then put in place: a reader never meets it half written or unheld.
void cOpeningMark::Begin(const cGenString& path)
{
    End();
    const std::string mark = MarkPath();
    std::string temp;
    const int fd = mark.empty() ? -1 : CreateTemporaryFile(mark, temp);
    if (fd < 0)
        return;
    if (WriteWhole(fd, path.CStr(), size_t(path.Length())) && std::rename(temp.c_str(), mark.c_str()) == 0)
    {
        mHeld = fd;
        return;
    }
    ::unlink(temp.c_str());
    CloseHeld(fd);
}

// Another start may have put its own mark in place meanwhile: that one stays.
void cOpeningMark::End()
{
    if (mHeld < 0)
        return;
    const std::string mark = MarkPath();
    if (!mark.empty() && NamesTheSameFile(mHeld, mark))
        ::unlink(mark.c_str());
    CloseHeld(mHeld);
    mHeld = -1;
}

void cOpeningMark::ReadInterrupted(cGenString& path)
{
    path.AssignCStr("");
    const int fd = OpenMark(MarkPath());
    if (fd < 0)
        return;
    char text[kLongestPath + 1] = {};
    const ssize_t length = IsHeld(fd) ? 0 : ::read(fd, text, kLongestPath);
    ::close(fd);
    path.AssignChars(text, length > 0 ? int(length) : 0);
}

void cOpeningMark::ClearInterrupted()
{
    const std::string mark = MarkPath();
    const int fd = OpenMark(mark);
    if (fd < 0)
        return;
    if (!IsHeld(fd))
        ::unlink(mark.c_str());
    ::close(fd);
}
