/*
 * Holds each frame back until its period, less the carried lag, has passed, then publishes the
 * measured time. WaitForFrameStart adds the whole elapsed time to the lag and EndFrame takes one
 * period off, so the two must be called in pairs.
 */
#include "platform/FramePacer.h"

#include "base/Clock.h"
#include "platform/FrameTiming.h"

#include <cmath>

namespace
{
void SleepUntilSeconds(double time) { SleepUntilTicks(int64_t(std::llround(time * double(GetTicksPerSecond())))); }
} // namespace

cFramePacer::cFramePacer() : cFramePacer(&GetSeconds, &SleepUntilSeconds) {}

cFramePacer::cFramePacer(tClock clock, tSleepUntil sleepUntil) : mClock(clock), mSleepUntil(sleepUntil) {}

void cFramePacer::SetFramesPerSecond(float framesPerSecond) { mPeriod = 1.0f / framesPerSecond; }

void cFramePacer::WaitForFrameStart()
{
    const float spinWindow = mSpin ? kSpinWindow : 0.0f;
    double now = mClock();
    float elapsed = float(now - mLastFrameTime);
    if (mPeriod - mLag - elapsed > spinWindow)
    {
        // With a 16.7 ms period and 2 ms of lag, the sleep ends 14.4 ms after the last start,
        // leaving 0.3 ms to spin.
        mSleepUntil(mLastFrameTime + double(mPeriod - mLag - spinWindow));
        now = mClock();
        elapsed = float(now - mLastFrameTime);
    }
    while (mPeriod - mLag > elapsed)
    {
        now = mClock();
        elapsed = float(now - mLastFrameTime);
    }
    SetFrameElapsed(now - mLastFrameTime);
    mLastFrameTime = now;
    mLag += elapsed;
}

void cFramePacer::EndFrame(bool presented)
{
    mSpin = presented;
    mLag -= mPeriod;
    if (mLag > 2.0f * mPeriod)
        mLag = 0.0f;
}
