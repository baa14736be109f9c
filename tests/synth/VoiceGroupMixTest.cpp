/*
 * Checks voice group mixing by running the same input through two paths and comparing the results
 * as bit patterns. One test mixes a single voice by itself and again as a group of four; the other
 * mixes a pair of groups with wide vectors disallowed and then allowed. Mixing changes both the
 * block and the filter histories it is given, so each run gets its own copies. The output is
 * compared first, then the histories, which carry into the next block.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/Biquad.h"
#include "WideVectorsComparison.h"
#include "instruments/synth/VoiceGroupMix.h"

namespace
{
// Bit patterns are stricter than float equality, which takes -0.0 and 0.0 as equal and a NaN as
// unequal to itself.
std::vector<uint32_t> Bits(const std::vector<float>& values)
{
    std::vector<uint32_t> bits;
    for (float value : values)
        bits.push_back(std::bit_cast<uint32_t>(value));
    return bits;
}

// Gives 16 words for each stage: x1, x2, y1 and y2 in turn, four lanes of each, unused lanes
// included.
std::vector<uint32_t> HistoryBits(const cBiquadLanes& lanes)
{
    std::vector<uint32_t> bits;
    for (const cBiquadLanes::tLanes* history : {&lanes.x1, &lanes.x2, &lanes.y1, &lanes.y2})
        for (int32_t i = 0; i < 4; ++i)
            bits.push_back(std::bit_cast<uint32_t>((*history)[i]));
    return bits;
}

} // namespace

// A voice alone gives, bit for bit, what a group of four gives with the voice
// in its first lane beside three silent ones: with no, one and two filter
// stages, while its gains ramp, over blocks with tails of every length, and
// where the voice and the block hold negative zeros.
TEST(VoiceGroupMixTest, VoiceAloneSoundsAsBesideSilentVoices)
{
    // Divided by four, the frame counts leave 0, 1, 2 and 3 frames over, so each tail length
    // occurs.
    for (int32_t stages : {0, 1, 2})
        for (uint32_t frames : {128u, 61u, 6u, 3u})
        {
            // One plane of frames for each voice, end to end; only the first is filled below, so
            // the other three voices are silent.
            std::vector<float> planes(4 * size_t(frames), 0.0f);
            std::vector<float> block(2 * size_t(frames));
            for (uint32_t f = 0; f < frames; ++f)
            {
                // Adding 0.0 to -0.0 gives 0.0, so a silent lane's zero can flip a sign bit. At
                // frames 0 and 60 the voice and both sides of the block are all negative zero.
                planes[f] = f % 5 == 0 ? -0.0f : float(std::sin(0.37 * f) * 0.8);
                block[2 * f] = f % 3 == 0 ? -0.0f : 0.01f * float(f);
                block[2 * f + 1] = f % 4 == 0 ? -0.0f : -0.02f * float(f);
            }
            cBiquad sections[2];
            sections[0].SetLowPass(0.08f, 2.5f, 1.0f);
            sections[1].SetHighPass(0.01f, 0.7f, 0.9f);
            // The histories start nonzero, and are set before the lanes are built from the
            // sections.
            sections[0].x1 = 0.3f, sections[0].y1 = -0.2f, sections[1].y2 = 0.1f;
            cBiquad* voice[2][1] = {{&sections[0]}, {&sections[1]}};
            cBiquadLanes alone[2] = {cBiquadLanes(voice[0], 1), cBiquadLanes(voice[1], 1)};
            cBiquadLanes group[2] = {alone[0], alone[1]};
            cVoiceGroupGains gains;
            gains.left.start[0] = 0.7f, gains.right.start[0] = 0.2f;
            gains.left.step[0] = -0.0011f, gains.right.step[0] = 0.0007f;
            std::vector<float> byAlone = block, byGroup = block;
            MixVoiceGroup(planes.data(), 1, stages, alone, gains, byAlone.data(), frames);
            MixVoiceGroup(planes.data(), 4, stages, group, gains, byGroup.data(), frames);
            ASSERT_EQ(Bits(byAlone), Bits(byGroup)) << stages << " stages, " << frames << " frames";
            // Only the first lane is compared, as the lone voice has no others; with no stages the
            // loop does nothing.
            for (int32_t stage = 0; stage < stages; ++stage)
            {
                EXPECT_EQ(alone[stage].y1[0], group[stage].y1[0]);
                EXPECT_EQ(alone[stage].y2[0], group[stage].y2[0]);
                EXPECT_EQ(alone[stage].x1[0], group[stage].x1[0]);
                EXPECT_EQ(alone[stage].x2[0], group[stage].x2[0]);
            }
        }
}

// Two groups mixed in one pass give, bit for bit, what the 128-bit build
// gives mixing one after the other: block and filter history, with no, one
// and two stages, a full, partial or single second group, and blocks with
// tails of every length, from noisy planes with negative zeros.
TEST(VoiceGroupMixTest, PairedGroupsMixAsOneAfterTheOther)
{
    ASSERT_TRUE(WideVectorsToCompare());
    const cRestoreWideVectors restore;
    struct cCase
    {
        int32_t stages;
        uint32_t frames;
        int32_t secondCount;
    };
    const cCase cases[] = {{1, 128, 4}, {1, 61, 3}, {0, 128, 4}, {0, 7, 2}, {2, 128, 4},
                           {2, 62, 1},  {1, 5, 1},  {2, 3, 4},   {1, 1, 3}, {0, 64, 1}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.stages << " stages, " << c.frames << " frames, " << c.secondCount
                                        << " voices in the second group");
        const size_t frames = c.frames;
        std::vector<float> planes(8 * frames, 0.0f);
        // Planes past the second group's count stay zero: with 62 frames and one voice there, 5 *
        // 62 = 310 of the 496 samples are filled.
        for (size_t i = 0; i < (4 + size_t(c.secondCount)) * frames; ++i)
            planes[i] = i % 7 == 3 ? -0.0f : float(std::sin(0.61 * double(i) + 0.013 * double(i * i)) * 0.9);
        std::vector<float> block(2 * frames);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = i % 5 == 0 ? -0.0f : float(std::cos(0.29 * double(i)) * 0.3);
        // Indexed by group, stage and voice.
        cBiquad sections[2][2][4];
        for (int32_t g = 0; g < 2; ++g)
            for (int32_t v = 0; v < 4; ++v)
            {
                // Runs from 0 to 0.07 over the eight voices, so each has its own coefficients and
                // a mixed-up lane or group changes the result.
                const float spread = 0.01f * float(g * 4 + v);
                sections[g][0][v].SetLowPass(0.05f + spread, 1.5f + 10.0f * spread, 0.9f);
                sections[g][1][v].SetHighPass(0.02f + spread, 0.8f, 1.1f);
                sections[g][0][v].y1 = 0.2f - spread, sections[g][0][v].x2 = spread;
                sections[g][1][v].y2 = -0.1f + spread, sections[g][1][v].x1 = 0.3f;
            }
        const int32_t counts[2] = {4, c.secondCount};
        cVoiceGroup groups[2];
        cBiquadLanes lanes[2][2];
        for (int32_t g = 0; g < 2; ++g)
        {
            cBiquad* used[2][4] = {};
            for (int32_t v = 0; v < counts[g]; ++v)
                used[0][v] = &sections[g][0][v], used[1][v] = &sections[g][1][v];
            // A stage the case does not use gets lanes built from a count of zero.
            lanes[g][0] = cBiquadLanes(used[0], c.stages >= 1 ? counts[g] : 0);
            lanes[g][1] = cBiquadLanes(used[1], c.stages >= 2 ? counts[g] : 0);
            // The second group starts four planes in, whatever its count.
            groups[g].samples = planes.data() + size_t(g) * 4 * frames;
            groups[g].count = counts[g];
            groups[g].lanes = lanes[g];
            for (int32_t v = 0; v < counts[g]; ++v)
            {
                groups[g].gains.left.start[v] = 0.2f + 0.1f * float(v + g);
                groups[g].gains.right.start[v] = 0.9f - 0.1f * float(v + g);
                // Left steps fall, hold or rise: -0.0013 for the second group's first voice, 0 for
                // its second, 0.0039 for the first group's last.
                groups[g].gains.left.step[v] = 0.0013f * float(v - g);
                groups[g].gains.right.step[v] = -0.0009f * float(v + 1);
            }
        }
        std::vector<float> results[2];
        std::vector<uint32_t> histories[2];
        // The flag is also the index: 0 holds the narrow run, 1 the wide one.
        for (bool wide : {false, true})
        {
            AllowWideVectors(wide);
            // Fresh copies for each run; with shared lanes the wide run would start from the
            // history the narrow one left.
            cBiquadLanes run[2][2] = {{lanes[0][0], lanes[0][1]}, {lanes[1][0], lanes[1][1]}};
            cVoiceGroup first = groups[0], second = groups[1];
            first.lanes = run[0], second.lanes = run[1];
            results[wide] = block;
            MixVoiceGroupPair(first, second, c.stages, results[wide].data(), c.frames);
            for (const auto& group : run)
                for (const cBiquadLanes& stage : group)
                {
                    const std::vector<uint32_t> bits = HistoryBits(stage);
                    histories[wide].insert(histories[wide].end(), bits.begin(), bits.end());
                }
        }
        EXPECT_EQ(Bits(results[0]), Bits(results[1]));
        EXPECT_EQ(histories[0], histories[1]);
        // Guards against two runs that agree only because neither changed the block.
        EXPECT_NE(Bits(results[0]), Bits(block));
    }
}
