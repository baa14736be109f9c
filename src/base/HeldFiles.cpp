#include "base/HeldFiles.h"

#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{
using tFileKey = std::pair<dev_t, ino_t>;

// Each file by its identity, with the descriptor that holds it. Nothing is
// told when a descriptor closes: an entry counts only while its descriptor
// is the very open noted, and one that is not is forgotten when met.
std::mutex sLock;
std::map<tFileKey, int> sHeld;

// The open noted carries this process as its owner (no signal follows from
// that on a file): an open given the same number after a close without a
// word, even of the same file, has none.
void MarkOpen(int fd) { ::fcntl(fd, F_SETOWN, ::getpid()); }

bool IsMarkedOpen(int fd) { return ::fcntl(fd, F_GETOWN) == ::getpid(); }

bool KeyOfDescriptor(int fd, tFileKey& key)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return false;
    key = {status.st_dev, status.st_ino};
    return true;
}

bool StillHeld(const tFileKey& key, int fd)
{
    tFileKey now;
    return KeyOfDescriptor(fd, now) && now == key && IsMarkedOpen(fd);
}

void ForgetClosed()
{
    for (auto entry = sHeld.begin(); entry != sHeld.end();)
        entry = StillHeld(entry->first, entry->second) ? std::next(entry) : sHeld.erase(entry);
}
} // namespace

void NoteHeldHere(int fd)
{
    tFileKey key;
    if (fd < 0 || !KeyOfDescriptor(fd, key))
        return;
    MarkOpen(fd);
    std::lock_guard<std::mutex> guard(sLock);
    ForgetClosed();
    sHeld[key] = fd;
}

void CloseHeld(int fd)
{
    if (fd < 0)
        return;
    std::lock_guard<std::mutex> guard(sLock);
    for (auto entry = sHeld.begin(); entry != sHeld.end();)
        entry = entry->second == fd ? sHeld.erase(entry) : std::next(entry);
    ::close(fd);
}

bool IsHeldHere(const std::string& path)
{
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const tFileKey key = {status.st_dev, status.st_ino};
    std::lock_guard<std::mutex> guard(sLock);
    const auto found = sHeld.find(key);
    if (found == sHeld.end())
        return false;
    if (StillHeld(key, found->second))
        return true;
    sHeld.erase(found);
    return false;
}
