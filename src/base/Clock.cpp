/*
 * Times are one count of monotonic nanoseconds, from which milliseconds and seconds are scaled, so
 * a deadline for SleepUntilTicks is GetTicks plus a number of nanoseconds.
 */
#include "base/Clock.h"

#include <cerrno>
#include <time.h>

namespace
{
constexpr int64_t kTicksPerSecond = 1000000000;
constexpr double kMillisecondsPerTick = 1000.0 / kTicksPerSecond;
}

int64_t GetTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * kTicksPerSecond + now.tv_nsec;
}

int64_t GetTicksPerSecond() { return kTicksPerSecond; }

double GetMillisecondsPerTick() { return kMillisecondsPerTick; }

void SleepUntilTicks(int64_t ticks)
{
    const timespec until{static_cast<time_t>(ticks / kTicksPerSecond), static_cast<long>(ticks % kTicksPerSecond)};
    // A signal handler can cut the sleep short; as the deadline is absolute, sleeping again with
    // it adds no delay.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR)
    {
    }
}

double GetMilliseconds() { return static_cast<double>(GetTicks()) * kMillisecondsPerTick; }

double GetSeconds() { return static_cast<double>(GetTicks()) * kMillisecondsPerTick * 0.001; }
