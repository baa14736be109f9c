#include "audio/OutputFilterBatch.h"

#include <iterator>

#include "audio/Biquad.h"
#include "audio/StereoLanes.h"
#include "audio/WideVectors.h"

namespace
{
using tEntry = cOutputFilterBatch::cEntry;

// kCount pairs in the first 2 x kCount lanes of tLanes; the rest stay
// silent. The step is the one every biquad loop takes, so each channel
// rounds as it does when its module filters alone.
template <class tLanes, int32_t kCount>
__attribute__((always_inline)) inline void RunGroup(const tEntry* entries, uint32_t frames)
{
    constexpr int32_t kLanes = int32_t(sizeof(tLanes) / sizeof(float));
    cBiquadLanesOf<tLanes> lanes;
    tLanes* const fields[] = {&lanes.b0, &lanes.b1, &lanes.b2, &lanes.a1, &lanes.a2,
                              &lanes.x1, &lanes.x2, &lanes.y1, &lanes.y2};
    float values[std::size(fields)][kLanes] = {};
    for (int32_t lane = 0; lane < 2 * kCount; ++lane)
    {
        const cBiquad& s = entries[lane / 2].pair[lane % 2];
        const float section[] = {s.b0, s.b1, s.b2, s.a1, s.a2, s.x1, s.x2, s.y1, s.y2};
        for (size_t i = 0; i < std::size(fields); ++i)
            values[i][lane] = section[i];
    }
    for (size_t i = 0; i < std::size(fields); ++i)
        Load(*fields[i], values[i]);
    for (uint32_t f = 0; f < frames; ++f)
    {
        tLanes x{};
        for (int32_t k = 0; k < kCount; ++k)
        {
            x[2 * k] = entries[k].samples[f * 2];
            x[2 * k + 1] = entries[k].samples[f * 2 + 1];
        }
        lanes.StepInPlace(x);
        for (int32_t k = 0; k < kCount; ++k)
        {
            entries[k].samples[f * 2] = x[2 * k];
            entries[k].samples[f * 2 + 1] = x[2 * k + 1];
        }
    }
    // The history back into the sections.
    for (size_t i = 5; i < std::size(fields); ++i)
        Store(values[i], *fields[i]);
    for (int32_t lane = 0; lane < 2 * kCount; ++lane)
    {
        cBiquad& s = entries[lane / 2].pair[lane % 2];
        s.x1 = values[5][lane], s.x2 = values[6][lane], s.y1 = values[7][lane], s.y2 = values[8][lane];
    }
}

// Two pairs to a 128-bit vector.
void RunNarrow(const tEntry* entries, int32_t count, uint32_t frames)
{
    for (; count >= 2; count -= 2, entries += 2)
        RunGroup<cFourFrames::tLanes, 2>(entries, frames);
    if (count == 1)
        RunGroup<cFourFrames::tLanes, 1>(entries, frames);
}

// Four pairs to a 256-bit vector; a last group of one or two takes the
// 128-bit vector, which rounds the same.
__attribute__((target("avx2"))) void RunWide(const tEntry* entries, int32_t count, uint32_t frames)
{
    for (; count >= 4; count -= 4, entries += 4)
        RunGroup<cEightFrames::tLanes, 4>(entries, frames);
    if (count == 3)
        RunGroup<cEightFrames::tLanes, 3>(entries, frames);
    else if (count > 0)
        RunNarrow(entries, count, frames);
}
} // namespace

bool cOutputFilterBatch::Add(cBiquad* pair, float* samples)
{
    if (mCount >= kCapacity)
        return false;
    mEntries[mCount++] = {pair, samples};
    return true;
}

void cOutputFilterBatch::Run(uint32_t frames) const
{
    if (frames == 0 || mCount == 0)
        return;
    if (HasWideVectors())
        RunWide(mEntries, mCount, frames);
    else
        RunNarrow(mEntries, mCount, frames);
}
