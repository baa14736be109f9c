#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "WideVectorsComparison.h"
#include "audio/AudioBuffer.h"
#include "audio/Biquad.h"
#include "audio/OutputFilterBatch.h"

namespace
{
constexpr uint32_t kUnevenFrames = 301; // not a whole number of vectors

// Full-scale noise, the same for the same seed.
std::vector<float> Noise(uint32_t frames, uint32_t seed)
{
    std::vector<float> samples(frames * 2);
    uint32_t noise = seed;
    for (float& s : samples)
    {
        noise = noise * 1664525u + 1013904223u;
        s = float(int32_t(noise >> 8) - (1 << 23)) / float(1 << 23);
    }
    return samples;
}

// A module's output: its filter, designed and mid-stream, and a block.
struct cOutput
{
    cOutputFilter filter;
    std::vector<float> samples;

    explicit cOutput(int32_t index) : samples(Noise(kUnevenFrames, 12345u + uint32_t(index) * 777u))
    {
        filter.design.SetHighPass(0.0005f * float(index + 1), 0.7f + 0.1f * float(index), 1.0f);
        filter.x1[0] = 0.25, filter.y1[0] = -0.125 * index;
        filter.x2[1] = -0.5, filter.y2[1] = 0.0625 * index;
    }
};

// Each filter alone, as a module runs it without the mixer's batch.
std::vector<cOutput> FilteredAlone(int32_t count)
{
    std::vector<cOutput> outputs;
    for (int32_t i = 0; i < count; ++i)
        outputs.emplace_back(i);
    for (cOutput& output : outputs)
        output.filter.Process(output.samples.data(), kUnevenFrames);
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
        EXPECT_TRUE(batch.Add(&output.filter, output.samples.data()));
    batch.Run(kUnevenFrames);
    return outputs;
}

// The same section in long double, from its float coefficients.
std::vector<float> ExactlyFiltered(const cBiquad& s, const std::vector<float>& stereo)
{
    std::vector<float> out(stereo.size());
    for (size_t c = 0; c < 2; ++c)
    {
        long double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (size_t i = c; i < stereo.size(); i += 2)
        {
            const long double x = stereo[i];
            const long double y = s.b0 * x + s.b1 * x1 + s.b2 * x2 - s.a1 * y1 - s.a2 * y2;
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            out[i] = float(y);
        }
    }
    return out;
}

double LargestDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double largest = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::fabs(double(a[i]) - double(b[i])));
    return largest;
}
} // namespace

// Batched, every channel and its history come out as they do alone, to the
// bit, with the 128-bit and the 256-bit vectors, for groups full and not.
TEST(OutputFilterBatch, EachFilterRunsAsItDoesAlone)
{
    ASSERT_TRUE(WideVectorsToCompare());
    const cRestoreWideVectors restore;
    for (int32_t count = 1; count <= 9; ++count)
    {
        const std::vector<cOutput> alone = FilteredAlone(count);
        for (bool wide : {false, true})
        {
            SCOPED_TRACE(testing::Message() << count << " filters, wide " << wide);
            const std::vector<cOutput> together = FilteredTogether(count, wide);
            for (int32_t i = 0; i < count; ++i)
            {
                ASSERT_EQ(together[i].samples, alone[i].samples) << i;
                for (int32_t c = 0; c < 2; ++c)
                {
                    const cOutputFilter& a = alone[i].filter;
                    const cOutputFilter& t = together[i].filter;
                    EXPECT_TRUE(a.x1[c] == t.x1[c] && a.x2[c] == t.x2[c] && a.y1[c] == t.y1[c] && a.y2[c] == t.y2[c])
                        << i << " " << c;
                }
            }
        }
    }
}

// The synthesizer's 25 Hz high-pass over two seconds of full-scale noise:
// every sample is the exact filter's, rounded to float, within a float's
// last bit, where the same section in float strays by orders more.
TEST(OutputFilterBatch, ALowHighPassStaysWithinTheLastBitOfTheExactFilter)
{
    const uint32_t frames = 2 * 44100;
    const std::vector<float> input = Noise(frames, 99u);
    cOutputFilter filter;
    filter.design.SetHighPass(25.0f / 44100.0f, 1.0f, 1.0f);
    const std::vector<float> exact = ExactlyFiltered(filter.design, input);

    std::vector<float> precise = input;
    for (uint32_t done = 0; done < frames; done += 128)
        filter.Process(precise.data() + done * 2, std::min(128u, frames - done));
    std::vector<float> single = input;
    cBiquad left = filter.design, right = filter.design;
    cBiquad* sections[2] = {&left, &right};
    cAudioBuffer buffer;
    buffer.Describe(kAudioFormatFloat, frames, 2, single.data());
    ProcessBiquadChannels(buffer, sections, 2);

    const double preciseError = LargestDifference(precise, exact);
    const double singleError = LargestDifference(single, exact);
    RecordProperty("double", testing::PrintToString(preciseError));
    RecordProperty("float", testing::PrintToString(singleError));
    EXPECT_LE(preciseError, 1.2e-7) << "float error " << singleError;
    EXPECT_GT(singleError, 100.0 * preciseError);
}
