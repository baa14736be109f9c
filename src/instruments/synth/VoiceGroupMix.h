#pragma once
#include <cstdint>

#include "audio/Biquad.h"
#include "audio/GainRamp.h"

// A voice group's ramped gains, one lane per voice, walked with Next: each
// frame steps its gains before use, so the last frame has this block's.
struct cVoiceGroupGains
{
    cGainRamp<cBiquadLanes::tLanes> left, right;
};

// Runs a group of up to four voices through their filter stages, one lane
// per voice, and adds them with their ramped gains into the interleaved
// stereo block, each frame's voices summed as (v0 + v1) + (v2 + v3).
// samples holds four planes of frames, one per voice; the planes of a group
// of two or more past count are silent, as are the unused lanes' sections
// and gains. A voice alone reads only its own plane and sounds as it would
// beside three silent ones. The stages' lanes keep their history.
void MixVoiceGroup(const float* samples, int32_t count, int32_t stages, cBiquadLanes* lanes,
                   const cVoiceGroupGains& gains, float* out, uint32_t frames);

// One group's part in a paired mix: its planes, its voice count, its two
// stages' lanes and its gains.
struct cVoiceGroup
{
    const float* samples = nullptr;
    int32_t count = 0;
    cBiquadLanes* lanes = nullptr;
    cVoiceGroupGains gains;
};

// Two groups of the same stage count, added into the block exactly as
// MixVoiceGroup adds the first and then the second: each frame gets
// (out + first's sum) + second's sum. Where the processor has 256-bit
// vectors, one pass runs both groups' eight lanes side by side. A group
// of fewer than four voices, even of one, needs silent planes past count.
void MixVoiceGroupPair(const cVoiceGroup& first, const cVoiceGroup& second, int32_t stages, float* out,
                       uint32_t frames);
