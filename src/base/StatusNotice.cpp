/*
 * Passes formatted messages between threads through one bounded first-in, first-out queue. Both
 * posting functions hand their arguments to Post, which alone appends, and TakeStatusNotice
 * removes from the front. One lock guards the queue in all of them.
 */
#include "base/StatusNotice.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

namespace
{
// Notices nobody takes (tools, tests) must not pile up without end.
constexpr size_t kMaxPending = 16;

struct sNotice
{
    std::string text;
    bool lasting;
};

std::mutex sLock;
std::deque<sNotice> sPending;

void Post(bool lasting, const char* format, va_list arguments)
{
    // Formatting happens before the lock is taken, so a poster holds it only for the push. Text
    // beyond 511 bytes is cut.
    char text[512];
    std::vsnprintf(text, sizeof(text), format, arguments);
    std::lock_guard<std::mutex> hold(sLock);
    // At 16 pending the oldest notice goes, lasting or not, and the new one gets in.
    if (sPending.size() == kMaxPending)
        sPending.pop_front();
    sPending.push_back({text, lasting});
}
} // namespace

void PostStatusNotice(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Post(false, format, arguments);
    va_end(arguments);
}

void PostLastingStatusNotice(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Post(true, format, arguments);
    va_end(arguments);
}

bool TakeStatusNotice(cGenString& text, bool* lasting)
{
    std::lock_guard<std::mutex> hold(sLock);
    if (sPending.empty())
        return false;
    text.AssignCStr(sPending.front().text.c_str());
    if (lasting)
        *lasting = sPending.front().lasting;
    sPending.pop_front();
    return true;
}

bool IsNextStatusNoticeLasting()
{
    std::lock_guard<std::mutex> hold(sLock);
    return !sPending.empty() && sPending.front().lasting;
}
