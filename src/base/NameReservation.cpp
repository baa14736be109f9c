#include "base/NameReservation.h"

#include "base/DiskFiles.h"
#include "base/HeldFiles.h"
#include "base/Temporaries.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// What a reservation holds once its maker holds it: one without it is
// being made, and never taken over.
constexpr char kReservationText[] = "Quilwright reserves the name beside this for a move under way.\n";
constexpr size_t kReservationLength = sizeof(kReservationText) - 1;
// In place of a temporary's random letters: one reservation per name.
constexpr const char* kReservedLetters = "reserved";
// The most of the target's name the reservation's carries, so that it
// stays within what any file system takes.
constexpr size_t kMostNameBytes = 200;
} // namespace

std::string ReservationNameOf(const char* target)
{
    std::string name = target;
    const size_t leaf = name.find_last_of('/') + 1;
    if (name.size() - leaf > kMostNameBytes)
    {
        size_t end = leaf + kMostNameBytes;
        // Never inside a character of several bytes.
        while (end > leaf && (static_cast<unsigned char>(name[end]) & 0xc0) == 0x80)
            --end;
        name.resize(end);
    }
    return TemporaryPrefix(name) + kReservedLetters + kTemporarySuffix;
}

namespace
{
bool HoldsTheText(int fd)
{
    char text[kReservationLength + 1];
    return ::pread(fd, text, sizeof(text), 0) == ssize_t(kReservationLength) &&
           std::memcmp(text, kReservationText, kReservationLength) == 0;
}

// A reservation at the name that no move holds any more (a killed one's) is
// removed; true when it was. Its lock is had first (where the file system
// gives none, it must be from before the quiet time), then it must hold the
// text and still be there under the name: a maker removes its reservation
// before it lets go. Removed while the lock is held, so that no other move
// takes it over meanwhile.
bool RemoveIfLeft(int folder, const char* name)
{
    // One this process holds is refused (EBUSY): a move of its own.
    const int fd = OpenRegularFileAt(folder, name, O_RDWR | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat status, named;
    const bool unheld =
        ::fstat(fd, &status) == 0 &&
        (::flock(fd, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && IsBeforeQuietTime(status.st_mtim, false)));
    const bool removed = unheld && HoldsTheText(fd) && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                         named.st_dev == status.st_dev && named.st_ino == status.st_ino &&
                         ::unlinkat(folder, name, 0) == 0;
    ::close(fd);
    return removed;
}

// The name's reservation, made and held; -1, errno EEXIST, while another
// move holds it.
int Reserve(int folder, const std::string& name)
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            // Waits out another move's look at it, which leaves one without
            // the text alone; where the file system gives no lock, the
            // quiet time keeps others off it.
            ::flock(fd, LOCK_EX);
            NoteHeldHere(fd);
            if (WriteWhole(fd, kReservationText, kReservationLength))
                return fd;
            const int error = errno;
            ::unlinkat(folder, name.c_str(), 0);
            CloseHeld(fd);
            errno = error;
            return -1;
        }
        if (errno != EEXIST)
            return -1;
        if (!RemoveIfLeft(folder, name.c_str()))
            break;
    }
    errno = EEXIST;
    return -1;
}
} // namespace

bool MoveUnderReservation(int fromFolder, const char* from, int toFolder, const char* to)
{
    const std::string reservation = ReservationNameOf(to);
    const int held = Reserve(toFolder, reservation);
    if (held < 0)
        return false;
    struct stat status;
    int error = 0;
    if (::fstatat(toFolder, to, &status, AT_SYMLINK_NOFOLLOW) == 0)
        error = EEXIST;
    else if (errno != ENOENT || ::renameat(fromFolder, from, toFolder, to) != 0)
        error = errno;
    // Removed while still held: no other move takes it over while this one
    // may still move.
    ::unlinkat(toFolder, reservation.c_str(), 0);
    CloseHeld(held);
    errno = error;
    return error == 0;
}
