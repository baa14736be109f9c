#include "instruments/synth/VoiceGroupMix.h"

#include "audio/StereoLanes.h"
#include "audio/WideVectors.h"

// A width's lanes hold its groups of four voices side by side: one group in
// the 128-bit build, two in the 256-bit one. Every lane runs the same
// operations in the same order at either width, the shuffles stay within
// each group's four lanes, and each group's sums go into the block after
// the group before, so two groups side by side give the bits of one group
// mixed and then the other.

namespace
{
using tGroupLanes = cBiquadLanes::tLanes;

// The groups' stages and gains joined into a width's lanes.
template <class tWidth>
struct cJoinedGroups
{
    using tLanes = typename tWidth::tLanes;
    using tGroup = typename tWidth::tGroup;
    static constexpr int32_t kGroups = tWidth::kGroups;

    cBiquadLanesOf<tLanes> stages[2];
    cGainRamp<tLanes> left, right;
    const float* planes[kGroups][4];

    // One of the stages' vectors from each group's.
    __attribute__((always_inline)) static void JoinStage(tLanes& to, const cVoiceGroup* groups, int32_t stage,
                                                         tGroupLanes cBiquadLanesOf<tGroupLanes>::*member)
    {
        tGroup parts[kGroups];
        for (int32_t g = 0; g < kGroups; ++g)
            parts[g] = groups[g].lanes[stage].*member;
        tWidth::FromGroups(parts, to);
    }

    __attribute__((always_inline)) static void SplitStage(const tLanes& from, cVoiceGroup* groups, int32_t stage,
                                                          tGroupLanes cBiquadLanesOf<tGroupLanes>::*member)
    {
        tGroup parts[kGroups];
        tWidth::ToGroups(from, parts);
        for (int32_t g = 0; g < kGroups; ++g)
            groups[g].lanes[stage].*member = parts[g];
    }

    __attribute__((always_inline)) static void JoinRamp(cGainRamp<tLanes>& to, const cVoiceGroup* groups,
                                                        cGainRamp<tGroup> cVoiceGroupGains::*ramp)
    {
        tGroup starts[kGroups], steps[kGroups];
        for (int32_t g = 0; g < kGroups; ++g)
            starts[g] = (groups[g].gains.*ramp).start, steps[g] = (groups[g].gains.*ramp).step;
        tWidth::FromGroups(starts, to.start);
        tWidth::FromGroups(steps, to.step);
    }

    // A stage's coefficients and then its history, in each of its forms.
    using tGroupStage = cBiquadLanesOf<tGroupLanes>;
    using tStage = cBiquadLanesOf<tLanes>;
    static constexpr int32_t kMembers = 9, kFirstHistory = 5;
    static constexpr tGroupLanes tGroupStage::*kGroupMembers[kMembers] = {
        &tGroupStage::b0, &tGroupStage::b1, &tGroupStage::b2, &tGroupStage::a1, &tGroupStage::a2,
        &tGroupStage::x1, &tGroupStage::x2, &tGroupStage::y1, &tGroupStage::y2};
    static constexpr tLanes tStage::*kStageMembers[kMembers] = {&tStage::b0, &tStage::b1, &tStage::b2,
                                                                &tStage::a1, &tStage::a2, &tStage::x1,
                                                                &tStage::x2, &tStage::y1, &tStage::y2};

    __attribute__((always_inline)) cJoinedGroups(const cVoiceGroup* groups, uint32_t frames)
    {
        for (int32_t stage = 0; stage < 2; ++stage)
            for (int32_t m = 0; m < kMembers; ++m)
                JoinStage(stages[stage].*kStageMembers[m], groups, stage, kGroupMembers[m]);
        JoinRamp(left, groups, &cVoiceGroupGains::left);
        JoinRamp(right, groups, &cVoiceGroupGains::right);
        for (int32_t g = 0; g < kGroups; ++g)
            for (uint32_t i = 0; i < 4; ++i)
                planes[g][i] = groups[g].samples + i * frames;
    }

    // Only the history changes in a block.
    __attribute__((always_inline)) void StoreHistory(cVoiceGroup* groups) const
    {
        for (int32_t stage = 0; stage < 2; ++stage)
            for (int32_t m = kFirstHistory; m < kMembers; ++m)
                SplitStage(stages[stage].*kStageMembers[m], groups, stage, kGroupMembers[m]);
    }

    // Four frames of plane i of every group, side by side.
    __attribute__((always_inline)) void LoadPlanes(int32_t i, uint32_t f, tLanes& to) const
    {
        tGroup parts[kGroups];
        for (int32_t g = 0; g < kGroups; ++g)
            Load(parts[g], planes[g][i] + f);
        tWidth::FromGroups(parts, to);
    }
};

template <int kStages, class tStages, class tLanes>
__attribute__((always_inline)) inline void FilterFrame(tLanes& in, tStages* stages)
{
    if constexpr (kStages >= 1)
        stages[0].StepInPlace(in);
    if constexpr (kStages >= 2)
        stages[1].StepInPlace(in);
}

// Two frames of every lane through the stages and ramped; the voices' left
// and right sums of each group, each added in the order (v0 + v1) +
// (v2 + v3), laid out as the block holds them: L, R, L, R.
template <class tWidth, int kStages>
__attribute__((always_inline)) inline void FilterTwoFrames(typename tWidth::tLanes& in0, typename tWidth::tLanes& in1,
                                                           cJoinedGroups<tWidth>& joined, typename tWidth::tLanes& sums)
{
    using tLanes = typename tWidth::tLanes;
    tLanes gainLeft, gainRight, pairs0, pairs1, odd;
    FilterFrame<kStages>(in0, joined.stages);
    joined.left.Next(gainLeft);
    joined.right.Next(gainRight);
    const tLanes l0 = gainLeft * in0, r0 = gainRight * in0;
    FilterFrame<kStages>(in1, joined.stages);
    joined.left.Next(gainLeft);
    joined.right.Next(gainRight);
    const tLanes l1 = gainLeft * in1, r1 = gainRight * in1;
    tWidth::Evens(l0, r0, pairs0);
    tWidth::Odds(l0, r0, odd);
    pairs0 += odd;
    tWidth::Evens(l1, r1, pairs1);
    tWidth::Odds(l1, r1, odd);
    pairs1 += odd;
    tWidth::Evens(pairs0, pairs1, sums);
    tWidth::Odds(pairs0, pairs1, odd);
    sums += odd;
}

// The groups' filter stages and their mix into the stereo block, one frame
// at a time: the stages' feedback chains and the gain ramps then overlap
// instead of waiting for one another. Four frames of each group's four
// planes turn into four frames of one lane per voice. The joined lanes are
// locals, which the stores into the block cannot alias.
template <class tWidth, int kStages>
__attribute__((always_inline)) inline void FilterAndMix(cVoiceGroup* groups, float* out, uint32_t frames)
{
    using tLanes = typename tWidth::tLanes;
    using tGroup = typename tWidth::tGroup;
    constexpr int32_t kGroups = tWidth::kGroups;
    cJoinedGroups<tWidth> joined(groups, frames);
    uint32_t f = 0;
    for (; f + 4 <= frames; f += 4)
    {
        tLanes in[4], sums01, sums23;
        for (int32_t i = 0; i < 4; ++i)
            joined.LoadPlanes(i, f, in[i]);
        TurnFours<tWidth>(in);
        FilterTwoFrames<tWidth, kStages>(in[0], in[1], joined, sums01);
        FilterTwoFrames<tWidth, kStages>(in[2], in[3], joined, sums23);
        tGroup first[kGroups], second[kGroups], mix01, mix23;
        tWidth::ToGroups(sums01, first);
        tWidth::ToGroups(sums23, second);
        Load(mix01, out + f * 2);
        Load(mix23, out + f * 2 + 4);
        for (int32_t g = 0; g < kGroups; ++g)
        {
            mix01 += first[g];
            mix23 += second[g];
        }
        Store(out + f * 2, mix01);
        Store(out + f * 2 + 4, mix23);
    }
    for (; f < frames; ++f)
    {
        tLanes in, gainLeft, gainRight;
        for (int32_t g = 0; g < kGroups; ++g)
            for (int32_t i = 0; i < 4; ++i)
                in[4 * g + i] = joined.planes[g][i][f];
        FilterFrame<kStages>(in, joined.stages);
        joined.left.Next(gainLeft);
        joined.right.Next(gainRight);
        const tLanes l = gainLeft * in, r = gainRight * in;
        for (int32_t g = 0; g < kGroups; ++g)
        {
            const int32_t v = 4 * g;
            out[f * 2] += (l[v] + l[v + 1]) + (l[v + 2] + l[v + 3]);
            out[f * 2 + 1] += (r[v] + r[v + 1]) + (r[v + 2] + r[v + 3]);
        }
    }
    joined.StoreHistory(groups);
}

template <int kStages>
__attribute__((target("avx2"))) void FilterAndMixWide(cVoiceGroup* groups, float* out, uint32_t frames)
{
    FilterAndMix<cEightFrames, kStages>(groups, out, frames);
}

// A voice alone: its lane through the stages, its left and right gains
// side by side. The full group's sums would add only silent lanes, which
// turn a negative zero positive; adding zero here does the same.
template <int kStages>
void FilterAndMixAlone(const float* samples, float* out, uint32_t frames, cBiquadLanes* stages,
                       const cVoiceGroupGains& gains)
{
    cBiquadLanes local[2] = {stages[0], stages[1]};
    cGainRamp<tGroupLanes> ramp = {{gains.left.start[0], gains.right.start[0], 0.0f, 0.0f},
                                   {gains.left.step[0], gains.right.step[0], 0.0f, 0.0f}};
    for (uint32_t f = 0; f < frames; ++f)
    {
        tGroupLanes in = {samples[f], 0.0f, 0.0f, 0.0f};
        FilterFrame<kStages>(in, local);
        tGroupLanes mix;
        cFourFrames::LoadLow(out + f * 2, mix);
        cFourFrames::StoreLow(out + f * 2, mix + (ramp.Next() * in[0] + 0.0f));
    }
    stages[0] = local[0];
    stages[1] = local[1];
}

template <int kStages>
void MixGroup(const float* samples, int32_t count, cBiquadLanes* lanes, const cVoiceGroupGains& gains, float* out,
              uint32_t frames)
{
    if (count == 1)
        FilterAndMixAlone<kStages>(samples, out, frames, lanes, gains);
    else
    {
        cVoiceGroup group = {samples, count, lanes, gains};
        FilterAndMix<cFourFrames, kStages>(&group, out, frames);
    }
}
} // namespace

void MixVoiceGroup(const float* samples, int32_t count, int32_t stages, cBiquadLanes* lanes,
                   const cVoiceGroupGains& gains, float* out, uint32_t frames)
{
    if (stages == 0)
        MixGroup<0>(samples, count, lanes, gains, out, frames);
    else if (stages == 1)
        MixGroup<1>(samples, count, lanes, gains, out, frames);
    else
        MixGroup<2>(samples, count, lanes, gains, out, frames);
}

void MixVoiceGroupPair(const cVoiceGroup& first, const cVoiceGroup& second, int32_t stages, float* out, uint32_t frames)
{
    if (!HasWideVectors())
    {
        MixVoiceGroup(first.samples, first.count, stages, first.lanes, first.gains, out, frames);
        MixVoiceGroup(second.samples, second.count, stages, second.lanes, second.gains, out, frames);
        return;
    }
    cVoiceGroup groups[2] = {first, second};
    if (stages == 0)
        FilterAndMixWide<0>(groups, out, frames);
    else if (stages == 1)
        FilterAndMixWide<1>(groups, out, frames);
    else
        FilterAndMixWide<2>(groups, out, frames);
}
