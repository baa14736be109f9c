#include "instruments/synth/VoiceGroupMix.h"

#include <cstring>
#include <xmmintrin.h>

namespace
{
using tFloat4 = cBiquadLanes::tLanes;
using tInt4 = int32_t __attribute__((vector_size(16)));

// The voices' left and right sums of two frames, each added in the order
// (v0 + v1) + (v2 + v3), laid out as the block holds them: L, R, L, R.
tFloat4 SumTwoFrames(tFloat4 l0, tFloat4 r0, tFloat4 l1, tFloat4 r1)
{
    const tInt4 evens = {0, 2, 4, 6}, odds = {1, 3, 5, 7};
    const tFloat4 pairs0 = __builtin_shuffle(l0, r0, evens) + __builtin_shuffle(l0, r0, odds);
    const tFloat4 pairs1 = __builtin_shuffle(l1, r1, evens) + __builtin_shuffle(l1, r1, odds);
    return __builtin_shuffle(pairs0, pairs1, evens) + __builtin_shuffle(pairs0, pairs1, odds);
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
    gains.left += gains.stepLeft;
    gains.right += gains.stepRight;
    const tFloat4 l0 = gains.left * in0, r0 = gains.right * in0;
    in1 = FilterFrame<kStages>(in1, first, second);
    gains.left += gains.stepLeft;
    gains.right += gains.stepRight;
    const tFloat4 l1 = gains.left * in1, r1 = gains.right * in1;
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
    const tInt4 low = {0, 4, 1, 5}, high = {2, 6, 3, 7}, front = {0, 1, 4, 5}, back = {2, 3, 6, 7};
    uint32_t f = 0;
    for (; f + 4 <= frames; f += 4)
    {
        const tFloat4 p0 = LoadPlane(planes[0] + f), p1 = LoadPlane(planes[1] + f);
        const tFloat4 p2 = LoadPlane(planes[2] + f), p3 = LoadPlane(planes[3] + f);
        const tFloat4 t0 = __builtin_shuffle(p0, p1, low), t1 = __builtin_shuffle(p2, p3, low);
        const tFloat4 t2 = __builtin_shuffle(p0, p1, high), t3 = __builtin_shuffle(p2, p3, high);
        MixTwoFrames<kStages>(__builtin_shuffle(t0, t1, front), __builtin_shuffle(t0, t1, back), out + f * 2, first,
                              second, gains);
        MixTwoFrames<kStages>(__builtin_shuffle(t2, t3, front), __builtin_shuffle(t2, t3, back), out + f * 2 + 4,
                              first, second, gains);
    }
    for (; f < frames; ++f)
    {
        tFloat4 in = {planes[0][f], planes[1][f], planes[2][f], planes[3][f]};
        in = FilterFrame<kStages>(in, first, second);
        gains.left += gains.stepLeft;
        gains.right += gains.stepRight;
        const tFloat4 l = gains.left * in, r = gains.right * in;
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
    tFloat4 gain = {gains.left[0], gains.right[0], 0.0f, 0.0f};
    const tFloat4 step = {gains.stepLeft[0], gains.stepRight[0], 0.0f, 0.0f};
    const tInt4 broadcast = {0, 0, 0, 0};
    for (uint32_t f = 0; f < frames; ++f)
    {
        const tFloat4 in = FilterFrame<kStages>(tFloat4{samples[f], 0.0f, 0.0f, 0.0f}, first, second);
        gain += step;
        const tFloat4 both = gain * __builtin_shuffle(in, broadcast) + 0.0f;
        __m64* pair = reinterpret_cast<__m64*>(out + f * 2);
        _mm_storel_pi(pair, _mm_add_ps(_mm_loadl_pi(_mm_setzero_ps(), pair), both));
    }
    stages[0] = first;
    stages[1] = second;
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
