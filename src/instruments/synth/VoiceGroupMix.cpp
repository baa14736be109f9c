#include "instruments/synth/VoiceGroupMix.h"

#include <cstring>
#include <xmmintrin.h>

#include "audio/StereoLanes.h"
#include "audio/WideVectors.h"

namespace
{
using tFloat4 = cBiquadLanes::tLanes;

// The voices' left and right sums of two frames, each added in the order
// (v0 + v1) + (v2 + v3), laid out as the block holds them: L, R, L, R.
tFloat4 SumTwoFrames(tFloat4 l0, tFloat4 r0, tFloat4 l1, tFloat4 r1)
{
    constexpr cLaneOrder<0, 2, 4, 6> evens{};
    constexpr cLaneOrder<1, 3, 5, 7> odds{};
    const tFloat4 pairs0 = Shuffle(l0, r0, evens) + Shuffle(l0, r0, odds);
    const tFloat4 pairs1 = Shuffle(l1, r1, evens) + Shuffle(l1, r1, odds);
    return Shuffle(pairs0, pairs1, evens) + Shuffle(pairs0, pairs1, odds);
}

template <int kStages>
tFloat4 FilterFrame(tFloat4 in, cBiquadLanes& first, cBiquadLanes& second)
{
    if constexpr (kStages >= 1)
        in = first.Step(in);
    if constexpr (kStages >= 2)
        in = second.Step(in);
    return in;
}

// Two frames through the stages, ramped and added into the block. Inlined,
// so the stages' lanes stay in registers across the block.
template <int kStages>
__attribute__((always_inline)) inline void MixTwoFrames(tFloat4 in0, tFloat4 in1, float* out, cBiquadLanes& first,
                                                        cBiquadLanes& second, cVoiceGroupGains& gains)
{
    in0 = FilterFrame<kStages>(in0, first, second);
    const tFloat4 l0 = gains.left.Next() * in0, r0 = gains.right.Next() * in0;
    in1 = FilterFrame<kStages>(in1, first, second);
    const tFloat4 l1 = gains.left.Next() * in1, r1 = gains.right.Next() * in1;
    tFloat4 mix;
    std::memcpy(&mix, out, sizeof(mix));
    mix += SumTwoFrames(l0, r0, l1, r1);
    std::memcpy(out, &mix, sizeof(mix));
}

tFloat4 LoadPlane(const float* plane)
{
    tFloat4 x;
    std::memcpy(&x, plane, sizeof(x));
    return x;
}

// The group's filter stages and its mix into the stereo block, one frame
// at a time: the stages' feedback chains and the gain ramps then overlap
// instead of waiting for one another. Four frames of the four planes turn
// into four frames of one lane per voice.
template <int kStages>
void FilterAndMix(const float* samples, float* out, uint32_t frames, cBiquadLanes* stages, cVoiceGroupGains gains)
{
    // Locals, which the stores into the block cannot alias.
    cBiquadLanes first = stages[0], second = stages[1];
    const float* planes[4] = {samples, samples + frames, samples + 2 * frames, samples + 3 * frames};
    constexpr cLaneOrder<0, 4, 1, 5> low{};
    constexpr cLaneOrder<2, 6, 3, 7> high{};
    constexpr cLaneOrder<0, 1, 4, 5> front{};
    constexpr cLaneOrder<2, 3, 6, 7> back{};
    uint32_t f = 0;
    for (; f + 4 <= frames; f += 4)
    {
        const tFloat4 p0 = LoadPlane(planes[0] + f), p1 = LoadPlane(planes[1] + f);
        const tFloat4 p2 = LoadPlane(planes[2] + f), p3 = LoadPlane(planes[3] + f);
        const tFloat4 t0 = Shuffle(p0, p1, low), t1 = Shuffle(p2, p3, low);
        const tFloat4 t2 = Shuffle(p0, p1, high), t3 = Shuffle(p2, p3, high);
        MixTwoFrames<kStages>(Shuffle(t0, t1, front), Shuffle(t0, t1, back), out + f * 2, first, second, gains);
        MixTwoFrames<kStages>(Shuffle(t2, t3, front), Shuffle(t2, t3, back), out + f * 2 + 4, first, second, gains);
    }
    for (; f < frames; ++f)
    {
        tFloat4 in = {planes[0][f], planes[1][f], planes[2][f], planes[3][f]};
        in = FilterFrame<kStages>(in, first, second);
        const tFloat4 l = gains.left.Next() * in, r = gains.right.Next() * in;
        out[f * 2] += (l[0] + l[1]) + (l[2] + l[3]);
        out[f * 2 + 1] += (r[0] + r[1]) + (r[2] + r[3]);
    }
    stages[0] = first;
    stages[1] = second;
}

// A voice alone: its lane through the stages, its left and right gains
// side by side. The full group's sums would add only silent lanes, which
// turn a negative zero positive; adding zero here does the same.
template <int kStages>
void FilterAndMixAlone(const float* samples, float* out, uint32_t frames, cBiquadLanes* stages,
                       const cVoiceGroupGains& gains)
{
    cBiquadLanes first = stages[0], second = stages[1];
    cGainRamp<tFloat4> ramp = {{gains.left.start[0], gains.right.start[0], 0.0f, 0.0f},
                               {gains.left.step[0], gains.right.step[0], 0.0f, 0.0f}};
    constexpr cLaneOrder<0, 0, 0, 0> broadcast{};
    for (uint32_t f = 0; f < frames; ++f)
    {
        const tFloat4 in = FilterFrame<kStages>(tFloat4{samples[f], 0.0f, 0.0f, 0.0f}, first, second);
        const tFloat4 both = ramp.Next() * Shuffle(in, in, broadcast) + 0.0f;
        __m64* pair = reinterpret_cast<__m64*>(out + f * 2);
        _mm_storel_pi(pair, _mm_add_ps(_mm_loadl_pi(_mm_setzero_ps(), pair), both));
    }
    stages[0] = first;
    stages[1] = second;
}

// The wide build of FilterAndMix, two groups in one pass: lanes 0-3 hold
// the first group's voices, lanes 4-7 the second's. Every lane runs the
// same operations in the same order as in the 128-bit build, and the
// shuffles stay within each 128-bit half, so each half does what
// FilterAndMix does for its group.
using tFloat8 = float __attribute__((vector_size(32)));

struct cWideLanes
{
    tFloat8 b0, b1, b2, a1, a2, x1, x2, y1, y2;
};

__attribute__((target("avx2"), always_inline)) inline tFloat8 Join(tFloat4 low, tFloat4 high)
{
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}

__attribute__((target("avx2"), always_inline)) inline tFloat4 LowHalf(tFloat8 x)
{
    return __builtin_shufflevector(x, x, 0, 1, 2, 3);
}

__attribute__((target("avx2"), always_inline)) inline tFloat4 HighHalf(tFloat8 x)
{
    return __builtin_shufflevector(x, x, 4, 5, 6, 7);
}

__attribute__((target("avx2"), always_inline)) inline cWideLanes JoinLanes(const cBiquadLanes& low,
                                                                         const cBiquadLanes& high)
{
    return {Join(low.b0, high.b0), Join(low.b1, high.b1), Join(low.b2, high.b2),
            Join(low.a1, high.a1), Join(low.a2, high.a2), Join(low.x1, high.x1),
            Join(low.x2, high.x2), Join(low.y1, high.y1), Join(low.y2, high.y2)};
}

// Only the history changes in a block.
__attribute__((target("avx2"), always_inline)) inline void SplitHistory(const cWideLanes& wide, cBiquadLanes& low,
                                                                      cBiquadLanes& high)
{
    low.x1 = LowHalf(wide.x1), high.x1 = HighHalf(wide.x1);
    low.x2 = LowHalf(wide.x2), high.x2 = HighHalf(wide.x2);
    low.y1 = LowHalf(wide.y1), high.y1 = HighHalf(wide.y1);
    low.y2 = LowHalf(wide.y2), high.y2 = HighHalf(wide.y2);
}

// cBiquadLanes::Step, term for term.
__attribute__((target("avx2"), always_inline)) inline tFloat8 StepWide(cWideLanes& s, tFloat8 x)
{
    const tFloat8 ahead = s.b0 * x + s.b1 * s.x1 + s.b2 * s.x2 - s.a2 * s.y2;
    const tFloat8 y = ahead - s.a1 * s.y1;
    s.x2 = s.x1, s.x1 = x;
    s.y2 = s.y1, s.y1 = y;
    return y;
}

template <int kStages>
__attribute__((target("avx2"), always_inline)) inline tFloat8 FilterFrameWide(tFloat8 in, cWideLanes& first,
                                                                             cWideLanes& second)
{
    if constexpr (kStages >= 1)
        in = StepWide(first, in);
    if constexpr (kStages >= 2)
        in = StepWide(second, in);
    return in;
}

// SumTwoFrames in each half: the first group's L, R, L, R in the low half,
// the second's in the high half.
__attribute__((target("avx2"), always_inline)) inline tFloat8 SumTwoFramesWide(tFloat8 l0, tFloat8 r0, tFloat8 l1,
                                                                              tFloat8 r1)
{
    constexpr cLaneOrder<0, 2, 8, 10, 4, 6, 12, 14> evens{};
    constexpr cLaneOrder<1, 3, 9, 11, 5, 7, 13, 15> odds{};
    const tFloat8 pairs0 = Shuffle(l0, r0, evens) + Shuffle(l0, r0, odds);
    const tFloat8 pairs1 = Shuffle(l1, r1, evens) + Shuffle(l1, r1, odds);
    return Shuffle(pairs0, pairs1, evens) + Shuffle(pairs0, pairs1, odds);
}

// Two frames through the stages and ramped, summed per group.
struct cWideGains
{
    cGainRamp<tFloat8> left, right;
};

template <int kStages>
__attribute__((target("avx2"), always_inline)) inline tFloat8 FilterTwoFramesWide(tFloat8 in0, tFloat8 in1,
                                                                                 cWideLanes& first,
                                                                                 cWideLanes& second,
                                                                                 cWideGains& gains)
{
    in0 = FilterFrameWide<kStages>(in0, first, second);
    const tFloat8 l0 = gains.left.Next() * in0, r0 = gains.right.Next() * in0;
    in1 = FilterFrameWide<kStages>(in1, first, second);
    const tFloat8 l1 = gains.left.Next() * in1, r1 = gains.right.Next() * in1;
    return SumTwoFramesWide(l0, r0, l1, r1);
}

// Four frames of a plane from each group, side by side.
__attribute__((target("avx2"), always_inline)) inline tFloat8 LoadPlanePair(const float* low, const float* high)
{
    tFloat4 x, y;
    std::memcpy(&x, low, sizeof(x));
    std::memcpy(&y, high, sizeof(y));
    return Join(x, y);
}

template <int kStages>
__attribute__((target("avx2"))) void FilterAndMixPair(const cVoiceGroup& group0, const cVoiceGroup& group1,
                                                      float* out, uint32_t frames)
{
    // Locals, which the stores into the block cannot alias.
    cWideLanes first = JoinLanes(group0.lanes[0], group1.lanes[0]);
    cWideLanes second = JoinLanes(group0.lanes[1], group1.lanes[1]);
    cWideGains gains = {
        {Join(group0.gains.left.start, group1.gains.left.start), Join(group0.gains.left.step, group1.gains.left.step)},
        {Join(group0.gains.right.start, group1.gains.right.start),
         Join(group0.gains.right.step, group1.gains.right.step)}};
    const float* planes[8];
    for (uint32_t i = 0; i < 4; ++i)
    {
        planes[i] = group0.samples + i * frames;
        planes[i + 4] = group1.samples + i * frames;
    }
    constexpr cLaneOrder<0, 8, 1, 9, 4, 12, 5, 13> low{};
    constexpr cLaneOrder<2, 10, 3, 11, 6, 14, 7, 15> high{};
    constexpr cLaneOrder<0, 1, 8, 9, 4, 5, 12, 13> front{};
    constexpr cLaneOrder<2, 3, 10, 11, 6, 7, 14, 15> back{};
    constexpr cLaneOrder<0, 1, 2, 3, 8, 9, 10, 11> lowHalves{};
    constexpr cLaneOrder<4, 5, 6, 7, 12, 13, 14, 15> highHalves{};
    uint32_t f = 0;
    for (; f + 4 <= frames; f += 4)
    {
        const tFloat8 p0 = LoadPlanePair(planes[0] + f, planes[4] + f);
        const tFloat8 p1 = LoadPlanePair(planes[1] + f, planes[5] + f);
        const tFloat8 p2 = LoadPlanePair(planes[2] + f, planes[6] + f);
        const tFloat8 p3 = LoadPlanePair(planes[3] + f, planes[7] + f);
        const tFloat8 t0 = Shuffle(p0, p1, low), t1 = Shuffle(p2, p3, low);
        const tFloat8 t2 = Shuffle(p0, p1, high), t3 = Shuffle(p2, p3, high);
        const tFloat8 sums01 =
            FilterTwoFramesWide<kStages>(Shuffle(t0, t1, front), Shuffle(t0, t1, back), first, second, gains);
        const tFloat8 sums23 =
            FilterTwoFramesWide<kStages>(Shuffle(t2, t3, front), Shuffle(t2, t3, back), first, second, gains);
        // The first group's four frames go in before the second's.
        tFloat8 mix;
        std::memcpy(&mix, out + f * 2, sizeof(mix));
        mix = (mix + Shuffle(sums01, sums23, lowHalves)) + Shuffle(sums01, sums23, highHalves);
        std::memcpy(out + f * 2, &mix, sizeof(mix));
    }
    for (; f < frames; ++f)
    {
        tFloat8 in = {planes[0][f], planes[1][f], planes[2][f], planes[3][f],
                      planes[4][f], planes[5][f], planes[6][f], planes[7][f]};
        in = FilterFrameWide<kStages>(in, first, second);
        const tFloat8 l = gains.left.Next() * in, r = gains.right.Next() * in;
        out[f * 2] = (out[f * 2] + ((l[0] + l[1]) + (l[2] + l[3]))) + ((l[4] + l[5]) + (l[6] + l[7]));
        out[f * 2 + 1] = (out[f * 2 + 1] + ((r[0] + r[1]) + (r[2] + r[3]))) + ((r[4] + r[5]) + (r[6] + r[7]));
    }
    SplitHistory(first, group0.lanes[0], group1.lanes[0]);
    SplitHistory(second, group0.lanes[1], group1.lanes[1]);
}
} // namespace

void MixVoiceGroup(const float* samples, int32_t count, int32_t stages, cBiquadLanes* lanes,
                   const cVoiceGroupGains& gains, float* out, uint32_t frames)
{
    if (count == 1)
    {
        if (stages == 0)
            FilterAndMixAlone<0>(samples, out, frames, lanes, gains);
        else if (stages == 1)
            FilterAndMixAlone<1>(samples, out, frames, lanes, gains);
        else
            FilterAndMixAlone<2>(samples, out, frames, lanes, gains);
    }
    else if (stages == 0)
        FilterAndMix<0>(samples, out, frames, lanes, gains);
    else if (stages == 1)
        FilterAndMix<1>(samples, out, frames, lanes, gains);
    else
        FilterAndMix<2>(samples, out, frames, lanes, gains);
}

void MixVoiceGroupPair(const cVoiceGroup& first, const cVoiceGroup& second, int32_t stages, float* out,
                       uint32_t frames)
{
    if (!HasWideVectors())
    {
        MixVoiceGroup(first.samples, first.count, stages, first.lanes, first.gains, out, frames);
        MixVoiceGroup(second.samples, second.count, stages, second.lanes, second.gains, out, frames);
    }
    else if (stages == 0)
        FilterAndMixPair<0>(first, second, out, frames);
    else if (stages == 1)
        FilterAndMixPair<1>(first, second, out, frames);
    else
        FilterAndMixPair<2>(first, second, out, frames);
}
