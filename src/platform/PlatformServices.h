#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

// Opens a web address (or file URL) or a native folder with the desktop's
// opener, without waiting for it. False when the address is refused or the
// opener cannot start. While the opener runs its open is listed by
// RunningOpens; an opener that cannot start, or that ends with a failure
// however long it ran, is kept for TakeFailedOpen, so the user can be told.
bool OpenURLInBrowser(const char* address);

// An open whose opener still runs: the address, and the open's serial,
// which its failure carries too.
struct sRunningOpen
{
    std::string address;
    uint64_t serial = 0;
};

// An address the opener could not open, and why (which names the opener and
// its exit status: for the error output).
struct sFailedOpen
{
    std::string address;
    std::string reason;
    uint64_t serial = 0;
};

// The opens whose opener still runs, oldest first. Any thread.
std::vector<sRunningOpen> RunningOpens();

// The oldest failed open not taken yet; false when there is none. An open
// leaves the running ones as its failure is kept. Any thread.
bool TakeFailedOpen(sFailedOpen& failed);

// printf-style trace to standard output, at most 4095 characters per call.
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugTraceV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
