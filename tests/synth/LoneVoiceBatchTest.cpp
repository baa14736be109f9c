#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "WideVectorsComparison.h"
#include "audio/Biquad.h"
#include "audio/LoneVoiceBatch.h"
#include "instruments/synth/VoiceGroupMix.h"

namespace
{
// One module's voice playing alone: its tone, its two sections mid-stream,
// its gains and the module's block, which already holds sound.
struct cModuleVoice
{
    std::vector<float> tone, block;
    cBiquad sections[2];
    int32_t stages = 0;
    float start[2] = {}, step[2] = {};

    cModuleVoice(int32_t index, int32_t stageCount, uint32_t frames)
        : tone(frames)
        , block(2 * size_t(frames))
        , stages(stageCount)
    {
        for (uint32_t f = 0; f < frames; ++f)
        {
            const double t = double(f) + 37.0 * index;
            tone[f] = f % 7 == 2 ? -0.0f : float(std::sin(0.23 * t + 0.004 * t * t) * 0.9);
            block[2 * f] = f % 5 == 0 ? -0.0f : float(std::cos(0.31 * t) * 0.2);
            block[2 * f + 1] = f % 6 == 1 ? -0.0f : float(std::sin(0.17 * t) * 0.3);
        }
        const float spread = 0.013f * float(index);
        sections[0].SetLowPass(0.02f + spread, 1.0f + 7.0f * spread, 0.9f);
        sections[1].SetBandPass(0.05f + spread, 2.0f, 1.1f);
        sections[0].x1 = 0.3f - spread, sections[0].y1 = -0.2f + spread, sections[0].y2 = 0.1f;
        sections[1].x2 = spread, sections[1].y1 = 0.05f, sections[1].y2 = -0.4f * spread;
        start[0] = 0.8f - spread, start[1] = 0.1f + spread;
        step[0] = -0.0013f * float(index % 3), step[1] = 0.0009f;
    }

    cLoneVoice Lone()
    {
        cLoneVoice voice;
        voice.samples = tone.data();
        voice.out = block.data();
        voice.stages = stages;
        voice.sections[0] = &sections[0];
        voice.sections[1] = &sections[1];
        voice.start[0] = start[0], voice.start[1] = start[1];
        voice.step[0] = step[0], voice.step[1] = step[1];
        return voice;
    }

    // As the synthesizer mixes a group of one voice.
    void MixAsGroupOfOne(uint32_t frames)
    {
        cBiquad* used[2][1] = {{&sections[0]}, {&sections[1]}};
        cBiquadLanes lanes[2] = {cBiquadLanes(used[0], stages >= 1 ? 1 : 0),
                                 cBiquadLanes(used[1], stages >= 2 ? 1 : 0)};
        cVoiceGroupGains gains;
        gains.left.start[0] = start[0], gains.right.start[0] = start[1];
        gains.left.step[0] = step[0], gains.right.step[0] = step[1];
        MixVoiceGroup(tone.data(), 1, stages, lanes, gains, block.data(), frames);
        for (int32_t s = 0; s < stages; ++s)
            lanes[s].Store(used[s], 1);
    }

    // The block and the sections' history, as bits.
    std::vector<uint32_t> Bits() const
    {
        std::vector<uint32_t> bits;
        for (float value : block)
            bits.push_back(std::bit_cast<uint32_t>(value));
        for (const cBiquad& s : sections)
            for (float value : {s.x1, s.x2, s.y1, s.y2})
                bits.push_back(std::bit_cast<uint32_t>(value));
        return bits;
    }
};

std::vector<cModuleVoice> MakeVoices(int32_t count, uint32_t frames)
{
    std::vector<cModuleVoice> voices;
    for (int32_t i = 0; i < count; ++i)
        voices.emplace_back(i, (i * 5 / 3) % 3, frames);
    return voices;
}
} // namespace

// Lone voices of several modules, batched, give each module's block and
// sections the bits the module's own loop for a voice alone gives them: in
// the 128- and 256-bit builds, from one voice to more than two full vectors
// of voices of no, one and two stages side by side, over blocks with tails
// of every length, through negative zeros in tones and blocks. A voice mixed
// without the batch gives the same.
TEST(LoneVoiceBatchTest, EachVoiceGetsTheBitsOfItsOwnLoop)
{
    ASSERT_TRUE(WideVectorsToCompare());
    const cRestoreWideVectors restore;
    struct cCase
    {
        int32_t count;
        uint32_t frames;
    };
    const cCase cases[] = {{1, 128}, {2, 61}, {4, 128}, {5, 7}, {9, 128}, {14, 130}, {24, 3}, {8, 1}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " voices, " << c.frames << " frames");
        std::vector<cModuleVoice> expected = MakeVoices(c.count, c.frames);
        for (cModuleVoice& voice : expected)
            voice.MixAsGroupOfOne(c.frames);
        for (bool wide : {false, true})
        {
            AllowWideVectors(wide);
            std::vector<cModuleVoice> batched = MakeVoices(c.count, c.frames);
            std::vector<cLoneVoice> lone;
            for (cModuleVoice& voice : batched)
                lone.push_back(voice.Lone());
            cLoneVoiceBatch batch;
            for (cLoneVoice& voice : lone)
                ASSERT_TRUE(batch.Add(&voice));
            batch.Run(c.frames);
            for (int32_t i = 0; i < c.count; ++i)
                ASSERT_EQ(batched[size_t(i)].Bits(), expected[size_t(i)].Bits())
                    << "voice " << i << (wide ? " in the 256-bit build" : " in the 128-bit build");
        }
        std::vector<cModuleVoice> single = MakeVoices(1, c.frames);
        cLoneVoice voice = single[0].Lone();
        voice.Mix(c.frames);
        EXPECT_EQ(single[0].Bits(), expected[0].Bits());
    }
}
