#include "platform/PlatformServices.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
constexpr const char* kOpener = "xdg-open";

// The openers running and the failures not taken yet, under one lock, so an
// open that ends leaves the one list as it enters the other.
struct cOpens
{
    std::mutex lock;
    uint64_t lastSerial = 0;
    std::vector<sRunningOpen> running;
    std::deque<sFailedOpen> failed;
};

// Never destroyed: a reaper may still report while the program exits.
cOpens& Opens()
{
    static cOpens* opens = new cOpens;
    return *opens;
}

uint64_t NextSerial()
{
    cOpens& opens = Opens();
    std::lock_guard<std::mutex> hold(opens.lock);
    return ++opens.lastSerial;
}

void AddRunning(const char* address, uint64_t serial)
{
    cOpens& opens = Opens();
    std::lock_guard<std::mutex> hold(opens.lock);
    opens.running.push_back({address, serial});
}

// The open leaves the running ones, and with a reason is kept as failed.
void EndOpen(const char* address, uint64_t serial, std::string reason)
{
    cOpens& opens = Opens();
    std::lock_guard<std::mutex> hold(opens.lock);
    std::erase_if(opens.running, [&](const sRunningOpen& open) { return open.serial == serial; });
    if (!reason.empty())
        opens.failed.push_back({address, std::move(reason), serial});
}

std::string SpawnFailure(int error)
{
    if (error == ENOENT)
        return std::string(kOpener) + " is not installed";
    return std::string(kOpener) + " could not be started (" + std::strerror(error) + ")";
}

// Empty when the opener opened the address.
std::string ExitFailure(int status)
{
    if (WIFSIGNALED(status))
        return std::string(kOpener) + " was stopped by signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return std::string(kOpener) + " failed with status " + std::to_string(WEXITSTATUS(status));
    return "";
}

// Waits for the opener off the UI thread, so it neither lingers as a zombie
// nor fails unseen. An opener may try one program after another for many
// seconds before it fails (xdg-open, finding no file manager, tries every
// browser it knows), so a failure counts however late it comes.
void Reap(pid_t child, std::string address, uint64_t serial)
{
    int status = 0;
    pid_t reaped;
    do
        reaped = waitpid(child, &status, 0);
    while (reaped < 0 && errno == EINTR);
    EndOpen(address.c_str(), serial, reaped == child ? ExitFailure(status) : "");
}
} // namespace

bool OpenURLInBrowser(const char* address)
{
    // The address goes to the opener as one argument, never through a shell; a
    // leading '-' would be read as an option.
    if (!address || address[0] == '\0' || address[0] == '-')
        return false;
    char program[] = "xdg-open";
    char* const argv[] = {program, const_cast<char*>(address), nullptr};
    const uint64_t serial = NextSerial();
    pid_t child = 0;
    if (const int error = posix_spawnp(&child, program, nullptr, nullptr, argv, environ); error != 0)
    {
        EndOpen(address, serial, SpawnFailure(error));
        return false;
    }
    AddRunning(address, serial);
    std::thread(Reap, child, std::string(address), serial).detach();
    return true;
}

std::vector<sRunningOpen> RunningOpens()
{
    cOpens& opens = Opens();
    std::lock_guard<std::mutex> hold(opens.lock);
    return opens.running;
}

bool TakeFailedOpen(sFailedOpen& failed)
{
    cOpens& opens = Opens();
    std::lock_guard<std::mutex> hold(opens.lock);
    if (opens.failed.empty())
        return false;
    failed = std::move(opens.failed.front());
    opens.failed.pop_front();
    return true;
}

void DebugTraceV(const char* format, va_list args)
{
    if (!format)
        return;
    char buffer[4096];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    std::printf("%s", buffer);
}

void DebugTrace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    DebugTraceV(format, args);
    va_end(args);
}
