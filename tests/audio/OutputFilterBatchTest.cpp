#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "WideVectorsComparison.h"
#include "audio/AudioBuffer.h"
#include "audio/Biquad.h"
#include "audio/OutputFilterBatch.h"

namespace
{
constexpr uint32_t kFrames = 301; // not a whole number of vectors

// A module's output: its filter pair, designed and mid-stream, and a block.
struct cOutput
{
    cBiquad pair[2];
    std::vector<float> samples;

    explicit cOutput(int32_t index) : samples(kFrames * 2)
    {
        pair[0].SetHighPass(0.0005f * float(index + 1), 0.7f + 0.1f * float(index), 1.0f);
        pair[1].SetLowPass(0.01f * float(index + 1), 1.3f, 0.9f);
        pair[0].x1 = 0.25f, pair[0].y1 = -0.125f * float(index);
        pair[1].x2 = -0.5f, pair[1].y2 = 0.0625f * float(index);
        uint32_t noise = 12345u + uint32_t(index) * 777u;
        for (float& s : samples)
        {
            noise = noise * 1664525u + 1013904223u;
            s = float(int32_t(noise >> 8) - (1 << 23)) / float(1 << 23);
        }
    }
};

// Each pair filtered alone, as a module does without the mixer's batch.
std::vector<cOutput> FilteredAlone(int32_t count)
{
    std::vector<cOutput> outputs;
    for (int32_t i = 0; i < count; ++i)
        outputs.emplace_back(i);
    for (cOutput& output : outputs)
    {
        cAudioBuffer buffer;
        buffer.Describe(kAudioFormatFloat, kFrames, 2, output.samples.data());
        cBiquad* sections[2] = {&output.pair[0], &output.pair[1]};
        ProcessBiquadChannels(buffer, sections, 2);
    }
    return outputs;
}

std::vector<cOutput> FilteredTogether(int32_t count, bool wide)
{
    AllowWideVectors(wide);
    std::vector<cOutput> outputs;
    for (int32_t i = 0; i < count; ++i)
        outputs.emplace_back(i);
    cOutputFilterBatch batch;
    for (cOutput& output : outputs)
        EXPECT_TRUE(batch.Add(output.pair, output.samples.data()));
    batch.Run(kFrames);
    return outputs;
}
} // namespace

// Batched, every channel and its history come out as they do alone, to the
// bit, with the 128-bit and the 256-bit vectors, for groups full and not.
TEST(OutputFilterBatch, EachPairFiltersAsItDoesAlone)
{
    ASSERT_TRUE(WideVectorsToCompare());
    const cRestoreWideVectors restore;
    for (int32_t count = 1; count <= 9; ++count)
    {
        const std::vector<cOutput> alone = FilteredAlone(count);
        for (bool wide : {false, true})
        {
            SCOPED_TRACE(testing::Message() << count << " pairs, wide " << wide);
            const std::vector<cOutput> together = FilteredTogether(count, wide);
            for (int32_t i = 0; i < count; ++i)
            {
                ASSERT_EQ(together[i].samples, alone[i].samples) << i;
                for (int32_t c = 0; c < 2; ++c)
                {
                    const cBiquad& a = alone[i].pair[c];
                    const cBiquad& t = together[i].pair[c];
                    EXPECT_TRUE(a.x1 == t.x1 && a.x2 == t.x2 && a.y1 == t.y1 && a.y2 == t.y2) << i << " " << c;
                }
            }
        }
    }
}
