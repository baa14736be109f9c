#include "audio/LoneVoiceBatch.h"

#include <algorithm>

#include "audio/Biquad.h"
#include "audio/GainRamp.h"
#include "audio/StereoLanes.h"
#include "audio/WideVectors.h"

// A width's lanes hold one voice each: four in the 128-bit build, eight in
// the 256-bit one, as two halves of four. Every lane runs the steps of the
// voice-alone loop: its stages frame by frame, its gains stepped before use,
// and each gain times the filtered sample plus zero (which turns a negative
// zero positive) added into its block.

namespace
{
constexpr int32_t kStageClasses = 3;

// The voices of one stage count, with their sections, gains and blocks in
// locals, which the stores into the blocks cannot alias. Lanes past the
// count read the first voice's tone through silent sections; nothing of
// theirs is stored.
template <class tWidth, int kStages>
struct cVoiceLanes
{
    using tLanes = typename tWidth::tLanes;
    using tGroup = typename tWidth::tGroup;
    static constexpr int32_t kLanes = tWidth::kLanes;
    static constexpr int32_t kGroups = tWidth::kGroups;

    cBiquadLanesOf<tLanes> stages[2];
    cGainRamp<tLanes> left, right;
    const float* samples[kLanes];
    float* out[kLanes];
    int32_t count;

    __attribute__((always_inline)) cVoiceLanes(cLoneVoice* const* voices, int32_t used) : count(used)
    {
        for (int32_t i = 0; i < kLanes; ++i)
        {
            samples[i] = voices[i < count ? i : 0]->samples;
            out[i] = i < count ? voices[i]->out : nullptr;
        }
        for (int32_t i = 0; i < count; ++i)
        {
            const cLoneVoice& voice = *voices[i];
            for (int32_t s = 0; s < kStages; ++s)
            {
                const cBiquad& section = *voice.sections[s];
                cBiquadLanesOf<tLanes>& lanes = stages[s];
                lanes.b0[i] = section.b0, lanes.b1[i] = section.b1, lanes.b2[i] = section.b2;
                lanes.a1[i] = section.a1, lanes.a2[i] = section.a2;
                lanes.x1[i] = section.x1, lanes.x2[i] = section.x2;
                lanes.y1[i] = section.y1, lanes.y2[i] = section.y2;
            }
            left.start[i] = voice.start[0], right.start[i] = voice.start[1];
            left.step[i] = voice.step[0], right.step[i] = voice.step[1];
        }
    }

    __attribute__((always_inline)) void StoreHistory(cLoneVoice* const* voices) const
    {
        for (int32_t i = 0; i < count; ++i)
            for (int32_t s = 0; s < kStages; ++s)
            {
                cBiquad& section = *voices[i]->sections[s];
                section.x1 = stages[s].x1[i], section.x2 = stages[s].x2[i];
                section.y1 = stages[s].y1[i], section.y2 = stages[s].y2[i];
            }
    }

    // Frames f to f + 3 of lane i of each half.
    __attribute__((always_inline)) void LoadFour(int32_t i, uint32_t f, tLanes& to) const
    {
        tGroup parts[kGroups];
        for (int32_t g = 0; g < kGroups; ++g)
            Load(parts[g], samples[4 * g + i] + f);
        tWidth::FromGroups(parts, to);
    }

    // Four frames of lane i of each half, left and right, added into the
    // voice's block.
    __attribute__((always_inline)) void AddFour(int32_t i, uint32_t f, const tLanes& leftFrames,
                                                const tLanes& rightFrames) const
    {
        tGroup lefts[kGroups], rights[kGroups];
        tWidth::ToGroups(leftFrames, lefts);
        tWidth::ToGroups(rightFrames, rights);
        for (int32_t g = 0; g < kGroups; ++g)
        {
            const int32_t lane = 4 * g + i;
            if (lane >= count)
                continue;
            tGroup front, back, mix0, mix1;
            cFourFrames::Join(lefts[g], rights[g], front, back);
            float* to = out[lane] + f * 2;
            Load(mix0, to);
            Load(mix1, to + 4);
            Store(to, mix0 + front);
            Store(to + 4, mix1 + back);
        }
    }

    // One frame of every lane through the stages, times the stepped gains.
    __attribute__((always_inline)) void Frame(tLanes& x, tLanes& l, tLanes& r)
    {
        if constexpr (kStages >= 1)
            stages[0].StepInPlace(x);
        if constexpr (kStages >= 2)
            stages[1].StepInPlace(x);
        tLanes gain;
        left.Next(gain);
        l = gain * x + 0.0f;
        right.Next(gain);
        r = gain * x + 0.0f;
    }
};

// Four frames a step: each lane's four frames loaded as a row and turned
// into four frames of every lane, run frame after frame, and turned back.
template <class tWidth, int kStages>
__attribute__((always_inline)) inline void MixLanes(cLoneVoice* const* voices, int32_t count, uint32_t frames)
{
    using tLanes = typename tWidth::tLanes;
    cVoiceLanes<tWidth, kStages> lanes(voices, count);
    uint32_t f = 0;
    for (; f + 4 <= frames; f += 4)
    {
        tLanes x[4], l[4], r[4];
        for (int32_t i = 0; i < 4; ++i)
            lanes.LoadFour(i, f, x[i]);
        TurnFours<tWidth>(x);
        for (int32_t k = 0; k < 4; ++k)
            lanes.Frame(x[k], l[k], r[k]);
        TurnFours<tWidth>(l);
        TurnFours<tWidth>(r);
        for (int32_t i = 0; i < 4; ++i)
            lanes.AddFour(i, f, l[i], r[i]);
    }
    for (; f < frames; ++f)
    {
        tLanes x, l, r;
        for (int32_t i = 0; i < tWidth::kLanes; ++i)
            x[i] = lanes.samples[i][f];
        lanes.Frame(x, l, r);
        for (int32_t i = 0; i < count; ++i)
        {
            lanes.out[i][f * 2] += l[i];
            lanes.out[i][f * 2 + 1] += r[i];
        }
    }
    lanes.StoreHistory(voices);
}

void MixNarrow(cLoneVoice* const* voices, int32_t count, int32_t stages, uint32_t frames)
{
    if (stages == 0)
        MixLanes<cFourFrames, 0>(voices, count, frames);
    else if (stages == 1)
        MixLanes<cFourFrames, 1>(voices, count, frames);
    else
        MixLanes<cFourFrames, 2>(voices, count, frames);
}

__attribute__((target("avx2"))) void MixWide(cLoneVoice* const* voices, int32_t count, int32_t stages, uint32_t frames)
{
    if (stages == 0)
        MixLanes<cEightFrames, 0>(voices, count, frames);
    else if (stages == 1)
        MixLanes<cEightFrames, 1>(voices, count, frames);
    else
        MixLanes<cEightFrames, 2>(voices, count, frames);
}
} // namespace

void cLoneVoice::Mix(uint32_t frames)
{
    cLoneVoice* self = this;
    MixNarrow(&self, 1, std::clamp(stages, 0, 2), frames);
}

bool cLoneVoiceBatch::Add(cLoneVoice* voice)
{
    if (mCount >= kCapacity)
        return false;
    mVoices[mCount++] = voice;
    return true;
}

// Voices of one stage count share a pass; up to four of them take the
// 128-bit loop, which costs less than half a 256-bit one.
void cLoneVoiceBatch::Run(uint32_t frames)
{
    if (frames == 0 || mCount == 0)
        return;
    cLoneVoice* classes[kStageClasses][kCapacity];
    int32_t counts[kStageClasses] = {};
    for (int32_t i = 0; i < mCount; ++i)
    {
        const int32_t stages = std::clamp(mVoices[i]->stages, 0, 2);
        classes[stages][counts[stages]++] = mVoices[i];
    }
    const int32_t width = HasWideVectors() ? cEightFrames::kLanes : cFourFrames::kLanes;
    for (int32_t stages = 0; stages < kStageClasses; ++stages)
        for (int32_t first = 0; first < counts[stages];)
        {
            const int32_t count = std::min(width, counts[stages] - first);
            if (count > cFourFrames::kLanes)
                MixWide(classes[stages] + first, count, stages, frames);
            else
                MixNarrow(classes[stages] + first, count, stages, frames);
            first += count;
        }
}
