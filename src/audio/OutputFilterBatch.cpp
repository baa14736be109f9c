#include "audio/OutputFilterBatch.h"

#include <algorithm>

#include "audio/StereoLanes.h"
#include "audio/WideVectors.h"

namespace
{
using tEntry = cOutputFilterBatch::cEntry;
using tNarrow = cFourFrames::tPairs; // two doubles: one module's left and right
using tWide = cEightFrames::tPairs;  // four doubles: two modules

using tFloatPair = float __attribute__((vector_size(8)));

// Frame f of the count (1 or 2) modules of a vector, widened: a stereo pair
// a move, a vector of pairs a conversion; lanes without a module read zeros.
template <class tDoubles>
__attribute__((always_inline)) inline void LoadFrame(tDoubles& x, float* const* samples, int32_t count, uint32_t f)
{
    if constexpr (sizeof(tDoubles) == sizeof(tNarrow))
    {
        tFloatPair pair;
        Load(pair, samples[0] + f * 2);
        x = __builtin_convertvector(pair, tDoubles);
    }
    else
    {
        cFourFrames::tLanes first, second{}, both;
        cFourFrames::LoadLow(samples[0] + f * 2, first);
        if (count > 1)
            cFourFrames::LoadLow(samples[1] + f * 2, second);
        cFourFrames::PairLow(first, second, both);
        x = __builtin_convertvector(both, tDoubles);
    }
}

// And back, each lane rounded to float as a single conversion rounds it.
template <class tDoubles>
__attribute__((always_inline)) inline void StoreFrame(const tDoubles& x, float* const* samples, int32_t count,
                                                      uint32_t f)
{
    if constexpr (sizeof(tDoubles) == sizeof(tNarrow))
        Store(samples[0] + f * 2, __builtin_convertvector(x, tFloatPair));
    else
    {
        const cFourFrames::tLanes both = __builtin_convertvector(x, cFourFrames::tLanes);
        cFourFrames::StoreLow(samples[0] + f * 2, both);
        if (count > 1)
            Store(samples[1] + f * 2, tFloatPair(__builtin_shufflevector(both, both, 2, 3)));
    }
}

// kCount filters, two lanes each, in vectors of tDoubles; lanes without a
// filter stay silent. Each vector is a feedback chain of its own, so the
// chains of one loop overlap. Every lane takes the steps cBiquadLanesOf
// takes, in double, whatever the width.
template <class tDoubles, int32_t kCount>
__attribute__((always_inline)) inline void RunGroup(const tEntry* entries, uint32_t frames)
{
    constexpr int32_t kLanes = int32_t(sizeof(tDoubles) / sizeof(double));
    constexpr int32_t kPerVector = kLanes / 2;
    constexpr int32_t kVectors = (kCount + kPerVector - 1) / kPerVector;
    cBiquadLanesOf<tDoubles> lanes[kVectors];
    for (int32_t k = 0; k < kCount; ++k)
    {
        cBiquadLanesOf<tDoubles>& v = lanes[k / kPerVector];
        const cOutputFilter& filter = *entries[k].filter;
        const cBiquad& d = filter.design;
        for (int32_t c = 0; c < 2; ++c)
        {
            const int32_t lane = 2 * (k % kPerVector) + c;
            v.b0[lane] = d.b0, v.b1[lane] = d.b1, v.b2[lane] = d.b2, v.a1[lane] = d.a1, v.a2[lane] = d.a2;
            v.x1[lane] = filter.x1[c], v.x2[lane] = filter.x2[c];
            v.y1[lane] = filter.y1[c], v.y2[lane] = filter.y2[c];
        }
    }
    // In locals, which the stores into the blocks cannot alias.
    float* samples[kCount];
    for (int32_t k = 0; k < kCount; ++k)
        samples[k] = entries[k].samples;
    for (uint32_t f = 0; f < frames; ++f)
    {
        tDoubles x[kVectors];
        for (int32_t v = 0; v < kVectors; ++v)
            LoadFrame(x[v], samples + v * kPerVector, std::min(kPerVector, kCount - v * kPerVector), f);
        for (int32_t v = 0; v < kVectors; ++v)
            lanes[v].StepInPlace(x[v]);
        for (int32_t v = 0; v < kVectors; ++v)
            StoreFrame(x[v], samples + v * kPerVector, std::min(kPerVector, kCount - v * kPerVector), f);
    }
    for (int32_t k = 0; k < kCount; ++k)
    {
        const cBiquadLanesOf<tDoubles>& v = lanes[k / kPerVector];
        cOutputFilter& filter = *entries[k].filter;
        for (int32_t c = 0; c < 2; ++c)
        {
            const int32_t lane = 2 * (k % kPerVector) + c;
            filter.x1[c] = v.x1[lane], filter.x2[c] = v.x2[lane];
            filter.y1[c] = v.y1[lane], filter.y2[c] = v.y2[lane];
        }
    }
}

// Four modules to a loop, each in a 128-bit vector of its own.
void RunNarrow(const tEntry* entries, int32_t count, uint32_t frames)
{
    for (; count >= 4; count -= 4, entries += 4)
        RunGroup<tNarrow, 4>(entries, frames);
    if (count == 3)
        RunGroup<tNarrow, 3>(entries, frames);
    else if (count == 2)
        RunGroup<tNarrow, 2>(entries, frames);
    else if (count == 1)
        RunGroup<tNarrow, 1>(entries, frames);
}

// Four modules to a loop, two to a 256-bit vector.
__attribute__((target("avx2"))) void RunWide(const tEntry* entries, int32_t count, uint32_t frames)
{
    for (; count >= 4; count -= 4, entries += 4)
        RunGroup<tWide, 4>(entries, frames);
    if (count == 3)
        RunGroup<tWide, 3>(entries, frames);
    else if (count == 2)
        RunGroup<tWide, 2>(entries, frames);
    else if (count == 1)
        RunGroup<tNarrow, 1>(entries, frames);
}
} // namespace

void cOutputFilter::ClearHistory()
{
    for (int32_t c = 0; c < 2; ++c)
        x1[c] = x2[c] = y1[c] = y2[c] = 0.0;
}

void cOutputFilter::Process(float* samples, uint32_t frames)
{
    const tEntry entry = {this, samples};
    RunGroup<tNarrow, 1>(&entry, frames);
}

bool cOutputFilterBatch::Add(cOutputFilter* filter, float* samples)
{
    if (mCount >= kCapacity)
        return false;
    mEntries[mCount++] = {filter, samples};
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
