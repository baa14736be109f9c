#include "platform/EventClock.h"

#include <algorithm>

double cServerEventClock::ToProgramSeconds(uint32_t serverMilliseconds, double now)
{
    if (!mStarted)
    {
        mStarted = true;
        mLastServerSeconds = double(serverMilliseconds) * 0.001;
        mOffset = now - mLastServerSeconds;
    }
    else
        // Stamps come in order; the signed difference carries over a wrap.
        mLastServerSeconds += double(int32_t(serverMilliseconds - mLastStamp)) * 0.001;
    mLastStamp = serverMilliseconds;
    mOffset = std::min(mOffset, now - mLastServerSeconds);
    return mLastServerSeconds + mOffset;
}

double SdlStampToProgramSeconds(uint32_t stampTicks, uint32_t nowTicks, double now)
{
    // Unsigned, the age is right across SDL's wrap of its ticks.
    const uint32_t age = nowTicks - stampTicks;
    return age < 0x80000000u ? now - double(age) * 0.001 : now;
}
