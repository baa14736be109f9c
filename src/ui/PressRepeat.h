#pragma once

#include <cstdint>

// How a held arrow's repeat quickens: the rate a press starts at, then each
// tick rate + rate x growth / 256 + 1, up to the limit. Rates are 256ths of
// a step per tick.
struct cRepeatPace
{
    uint32_t firstRate;
    uint32_t growth;
    uint32_t limit;
};

// The repeat of a held arrow (spin buttons, the up-down navigation buttons,
// the synthesizer's cheek arrows). A press steps at the next frame's tick,
// then ever faster, one tick every gFrameMultiple frames (30 a second). Steps
// wait in 256ths until a tick takes the whole ones. A press and its release
// read before any frame (a busy machine holds frames off) still take the
// press's step, once. Main thread only.
class cPressRepeat
{
public:
    static constexpr uint32_t kStepUnit = 256;

    // A press: one step waits for the next tick.
    void Press(uint32_t firstRate) { Restart(firstRate, kStepUnit); }
    // A slide onto the other arrow: its repeat starts afresh, without a step.
    void Slide(uint32_t firstRate) { Restart(firstRate, 0); }
    // One frame of the hold: the whole steps to take now.
    uint32_t Tick(const cRepeatPace& pace);
    // The release: the press's step when no tick has taken it yet.
    uint32_t Release();

private:
    void Restart(uint32_t firstRate, uint32_t waiting);
    uint32_t TakeSteps();

    uint32_t mAccumulator = 0;
    uint32_t mRate = 0;
    int32_t mCountdown = 0;
    bool mPressStepWaiting = false;
};
