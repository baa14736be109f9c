#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/Biquad.h"
#include "instruments/synth/VoiceGroupMix.h"

namespace
{
std::vector<uint32_t> Bits(const std::vector<float>& values)
{
    std::vector<uint32_t> bits;
    for (float value : values)
        bits.push_back(std::bit_cast<uint32_t>(value));
    return bits;
}
} // namespace

// A voice alone gives, bit for bit, what a group of four gives with the voice
// in its first lane beside three silent ones: with no, one and two filter
// stages, while its gains ramp, over blocks with tails of every length, and
// where the voice and the block hold negative zeros.
TEST(VoiceGroupMixTest, VoiceAloneSoundsAsBesideSilentVoices)
{
    for (int32_t stages : {0, 1, 2})
        for (uint32_t frames : {128u, 61u, 6u, 3u})
        {
            std::vector<float> planes(4 * size_t(frames), 0.0f);
            std::vector<float> block(2 * size_t(frames));
            for (uint32_t f = 0; f < frames; ++f)
            {
                planes[f] = f % 5 == 0 ? -0.0f : float(std::sin(0.37 * f) * 0.8);
                block[2 * f] = f % 3 == 0 ? -0.0f : 0.01f * float(f);
                block[2 * f + 1] = f % 4 == 0 ? -0.0f : -0.02f * float(f);
            }
            cBiquad sections[2];
            sections[0].SetLowPass(0.08f, 2.5f, 1.0f);
            sections[1].SetHighPass(0.01f, 0.7f, 0.9f);
            sections[0].x1 = 0.3f, sections[0].y1 = -0.2f, sections[1].y2 = 0.1f;
            cBiquad* voice[2][1] = {{&sections[0]}, {&sections[1]}};
            cBiquadLanes alone[2] = {cBiquadLanes(voice[0], 1), cBiquadLanes(voice[1], 1)};
            cBiquadLanes group[2] = {alone[0], alone[1]};
            cVoiceGroupGains gains;
            gains.left[0] = 0.7f, gains.right[0] = 0.2f;
            gains.stepLeft[0] = -0.0011f, gains.stepRight[0] = 0.0007f;
            std::vector<float> byAlone = block, byGroup = block;
            MixVoiceGroup(planes.data(), 1, stages, alone, gains, byAlone.data(), frames);
            MixVoiceGroup(planes.data(), 4, stages, group, gains, byGroup.data(), frames);
            ASSERT_EQ(Bits(byAlone), Bits(byGroup)) << stages << " stages, " << frames << " frames";
            for (int32_t stage = 0; stage < stages; ++stage)
            {
                EXPECT_EQ(alone[stage].y1[0], group[stage].y1[0]);
                EXPECT_EQ(alone[stage].y2[0], group[stage].y2[0]);
                EXPECT_EQ(alone[stage].x1[0], group[stage].x1[0]);
                EXPECT_EQ(alone[stage].x2[0], group[stage].x2[0]);
            }
        }
}
