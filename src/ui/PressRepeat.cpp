#include "ui/PressRepeat.h"

#include <algorithm>

#include "base/FrameRequest.h"
#include "platform/FrameTiming.h"

// A hold ticks every frame: it asks for the next.
uint32_t cPressRepeat::Tick(const cRepeatPace& pace)
{
    RequestFrame();
    if (--mCountdown > 0)
        return 0;
    mCountdown = gFrameMultiple;
    mPressStepWaiting = false;
    const uint32_t steps = TakeSteps();
    // Counted wide: the widest spin ranges run the rate close to 2^32.
    const uint64_t grown = uint64_t(mRate) + uint64_t(mRate) * pace.growth / 256 + 1;
    mRate = uint32_t(std::min<uint64_t>(pace.limit, grown));
    mAccumulator += mRate;
    return steps;
}

uint32_t cPressRepeat::Release()
{
    if (!mPressStepWaiting)
        return 0;
    mPressStepWaiting = false;
    return TakeSteps();
}

void cPressRepeat::Restart(uint32_t firstRate, uint32_t waiting)
{
    mAccumulator = waiting;
    mRate = firstRate;
    mCountdown = 0;
    mPressStepWaiting = waiting >= kStepUnit;
}

uint32_t cPressRepeat::TakeSteps()
{
    const uint32_t steps = mAccumulator / kStepUnit;
    mAccumulator %= kStepUnit;
    return steps;
}
