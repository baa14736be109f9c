#include "base/HeldFiles.h"

#include <atomic>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
using tFileKey = std::pair<dev_t, ino_t>;

struct sHold
{
    int fd = -1;
    // The opens of the file the openers met meanwhile, closed with the hold.
    std::vector<int> kept;
};

// Each file by its identity, with the descriptor that holds it. A holder
// forgets its note as it closes; one closed without a word is told by its
// mark when next met, and swept once the notes grow past this.
constexpr size_t kSweepAt = 32;

std::mutex sLock;
std::map<tFileKey, sHold> sHeld;

// This process, known once: a child forked from it learns its own.
pid_t ThisProcess()
{
    static std::atomic<pid_t> sProcess{[] {
        ::pthread_atfork(nullptr, nullptr, [] { sProcess.store(::getpid()); });
        return ::getpid();
    }()};
    return sProcess.load();
}

// The open noted carries this process as its owner (no signal follows from
// that on a file): an open given the same number after a close without a
// word, even of the same file, has none.
void MarkOpen(int fd) { ::fcntl(fd, F_SETOWN, ThisProcess()); }

bool IsMarkedOpen(int fd) { return ::fcntl(fd, F_GETOWN) == ThisProcess(); }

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

// The entry goes; what it kept goes to closing, for after the lock.
void Erase(std::map<tFileKey, sHold>::iterator entry, std::vector<int>& closing)
{
    closing.insert(closing.end(), entry->second.kept.begin(), entry->second.kept.end());
    sHeld.erase(entry);
}

void Forget(int fd, std::vector<int>& closing)
{
    for (auto entry = sHeld.begin(); entry != sHeld.end();)
    {
        const auto next = std::next(entry);
        if (entry->second.fd == fd)
            Erase(entry, closing);
        entry = next;
    }
}

void ForgetClosed(std::vector<int>& closing)
{
    for (auto entry = sHeld.begin(); entry != sHeld.end();)
    {
        const auto next = std::next(entry);
        if (!StillHeld(entry->first, entry->second.fd))
            Erase(entry, closing);
        entry = next;
    }
}

void CloseAll(const std::vector<int>& closing)
{
    for (const int fd : closing)
        ::close(fd);
}

// Forgotten before it closes: from the close on, its number is another's.
std::vector<int> ForgetBeforeClose(int fd)
{
    std::vector<int> closing;
    std::lock_guard<std::mutex> guard(sLock);
    Forget(fd, closing);
    return closing;
}
} // namespace

void NoteHeldHere(int fd)
{
    tFileKey key;
    if (fd < 0 || !KeyOfDescriptor(fd, key))
        return;
    MarkOpen(fd);
    std::vector<int> closing;
    {
        std::lock_guard<std::mutex> guard(sLock);
        if (sHeld.size() >= kSweepAt)
            ForgetClosed(closing);
        if (const auto earlier = sHeld.find(key); earlier != sHeld.end())
            Erase(earlier, closing);
        sHeld[key].fd = fd;
    }
    CloseAll(closing);
}

void ForgetHeld(int fd)
{
    if (fd >= 0)
        CloseAll(ForgetBeforeClose(fd));
}

int CloseHeld(int fd)
{
    if (fd < 0)
        return -1;
    const std::vector<int> closing = ForgetBeforeClose(fd);
    const int closed = ::close(fd);
    CloseAll(closing);
    return closed;
}

int CloseHeldStream(FILE* stream)
{
    if (!stream)
        return EOF;
    const std::vector<int> closing = ForgetBeforeClose(fileno(stream));
    const int closed = std::fclose(stream);
    CloseAll(closing);
    return closed;
}

bool KeepIfHeldHere(int fd, const struct stat& status)
{
    const tFileKey key = {status.st_dev, status.st_ino};
    std::vector<int> closing;
    bool held = false;
    {
        std::lock_guard<std::mutex> guard(sLock);
        const auto found = sHeld.find(key);
        if (found != sHeld.end() && found->second.fd != fd && StillHeld(key, found->second.fd))
        {
            found->second.kept.push_back(fd);
            held = true;
        }
        else if (found != sHeld.end())
            Erase(found, closing);
    }
    CloseAll(closing);
    return held;
}
