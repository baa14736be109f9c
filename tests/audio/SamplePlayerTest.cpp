/*
 * Checks cSamplePlayer block by block on small samples whose output can be worked out by hand. The
 * fixture makes the samples, keeps the creation reference of each, and renders into a buffer with
 * a known fill, so that values the player added, replaced or left alone can be told apart. A
 * player keeps its position between Render calls, and Start puts it on a new run. TearDown takes
 * the player's reference away before the fixture's own, after which the registry has to be empty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "SampleFiles.h"
#include "audio/AudioBuffer.h"
#include "audio/Sample.h"
#include "audio/SamplePlayer.h"
#include "audio/SampleRegistry.h"

namespace
{
// Full scale is 32767, so 16384 becomes just over 0.5 and -32768 lies slightly below -1.
constexpr float kScale = 1.0f / 32767.0f;

class SamplePlayerTest : public ::testing::Test
{
protected:
    // Matches the rate of the samples from Make, so a ratio of 1.0 steps exactly one frame.
    void SetUp() override { mInfo.secondsPerSample = 1.0f / 44100.0f; }
    void TearDown() override
    {
        mPlayer.ReleaseSample();
        for (cSample* sample : mSamples)
            sample->Release();
        EXPECT_EQ(cSampleRegistry::DumpAll(), 0);
    }

    // A 44100 Hz sample with the given interleaved values.
    cSample* Make(const std::vector<int16_t>& values, int32_t channels = 1)
    {
        // Values are counted over both channels: four values in stereo are two frames.
        const int32_t frames = int32_t(values.size()) / channels;
        cSample* sample =
            cSample::Create(("player" + std::to_string(mSamples.size())).c_str(), 16, channels, 44100, frames);
        std::memcpy(sample->GetData(), values.data(), values.size() * 2);
        mSamples.push_back(sample);
        return sample;
    }

    // One block; every output value starts at fill.
    std::vector<float> Render(uint32_t frames, bool stereo, float ratio, bool interpolate = false, float fill = 0.0f,
                              float leftFrom = 1.0f, float rightFrom = 1.0f, float leftTo = 1.0f, float rightTo = 1.0f)
    {
        // The gains run from the "From" pair to the "To" pair over the block; with the defaults
        // they stay at 1.
        const uint32_t channels = stereo ? 2 : 1;
        std::vector<float> out(frames * channels, fill);
        cAudioBuffer view;
        view.Describe(kAudioFormatFloat, frames, channels, out.data());
        mPlayer.Render(mInfo, view, stereo, int32_t(channels), interpolate, ratio, leftFrom, rightFrom, leftTo,
                       rightTo);
        return out;
    }

    static std::vector<float> Scaled(const std::vector<int16_t>& values)
    {
        std::vector<float> out;
        for (int16_t v : values)
            out.push_back(float(v) * kScale);
        return out;
    }

    // Value i is first * 100 + i * step, so Ramp(8) is 100, 200 up to 800 and Ramp(64) ends on
    // 6400.
    static std::vector<int16_t> Ramp(int count, int first = 1, int step = 100)
    {
        std::vector<int16_t> values;
        for (int i = 0; i < count; ++i)
            values.push_back(int16_t(first * 100 + i * step));
        return values;
    }

    cAudioProcessInfo mInfo;
    cSamplePlayer mPlayer;
    std::vector<cSample*> mSamples;
};

// A failed ASSERT leaves only this helper; the calling test goes on.
void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_NEAR(actual[i], expected[i], 1e-6f) << what << " at " << i;
}
} // namespace

TEST_F(SamplePlayerTest, UnitRatioStepsOneFrameWithoutInterpolating)
{
    const std::vector<int16_t> values = Ramp(8);
    EXPECT_FALSE(mPlayer.Start(Make(values), 0, 8, cSamplePlayer::kModeForward, 0, 0));
    // Interpolation is asked for, yet at whole frame positions the exact values must come out. The
    // eighth frame is the last, so the player finishes within this same block.
    ExpectNear(Render(8, false, 1.0f, true), Scaled(values), "mono");
    EXPECT_TRUE(mPlayer.IsFinished());
    EXPECT_EQ(mPlayer.GetSample(), nullptr) << "a finished player lets its sample go";
    // The one reference left is the fixture's.
    EXPECT_EQ(mSamples[0]->GetRefCount(), 1);
}

// Backward passes keep the sample's polarity: reverse is the sample reversed.
TEST_F(SamplePlayerTest, OneShotModesPlayTheirPassesWithTheSamplesPolarity)
{
    const std::vector<int16_t> values = Ramp(4);
    const struct
    {
        int32_t mode;
        int32_t startPosition;
        std::vector<int16_t> expected;
    } cases[] = {
        {cSamplePlayer::kModeForward, 0, {100, 200, 300, 400}},
        {cSamplePlayer::kModeReverse, 0, {400, 300, 200, 100}},
        {cSamplePlayer::kModeForwardReverse, 0, {100, 200, 300, 400, 400, 300, 200, 100}},
        {cSamplePlayer::kModeReverseForward, 0, {400, 300, 200, 100, 100, 200, 300, 400}},
        {cSamplePlayer::kModeForwardReverse, 2, {300, 400, 400, 300, 200, 100}},
    };
    for (const auto& c : cases)
    {
        // With start position 0 a reverse pass begins on the last frame. Forward then reverse from
        // position 2 gives 300 and 400, then the whole sample backward: six values.
        mPlayer.Start(Make(values), 0, 4, c.mode, 0, c.startPosition);
        std::vector<float> expected = Scaled(c.expected);
        // Mono output replaces the fill, so a -9 that is still there proves the player wrote
        // nothing at that place.
        expected.resize(12, -9.0f); // after the finish nothing is written
        ExpectNear(Render(12, false, 1.0f, false, -9.0f), expected, "mode");
        EXPECT_TRUE(mPlayer.IsFinished()) << c.mode;
    }
}

TEST_F(SamplePlayerTest, ShortLoopsRenderNothingAndStayAlive)
{
    // Frames 10 to 59 make a loop of 50, which stays silent without ending; the loops of 64 frames
    // in the other tests do play.
    mPlayer.Start(Make(Ramp(100)), 10, 60, cSamplePlayer::kModeForward, 1, 0);
    ExpectNear(Render(16, false, 1.0f, false, -9.0f), std::vector<float>(16, -9.0f), "a 50-frame loop");
    EXPECT_FALSE(mPlayer.IsFinished());
}

TEST_F(SamplePlayerTest, StereoOutputAddsAndMonoOutputReplaces)
{
    const std::vector<int16_t> stereo = {1000, -2000, 3000, -4000};
    mPlayer.Start(Make(stereo, 2), 0, 2, cSamplePlayer::kModeForward, 0, 0);
    // The right gain of 0.5 turns -2000 into -1000, and the fill of 0.5 stays in the sum because
    // stereo output adds.
    ExpectNear(Render(2, true, 1.0f, false, 0.5f, 1.0f, 0.5f, 1.0f, 0.5f),
               {0.5f + 1000 * kScale, 0.5f - 1000 * kScale, 0.5f + 3000 * kScale, 0.5f - 2000 * kScale}, "added");
    mPlayer.Start(mSamples[0], 0, 2, cSamplePlayer::kModeForward, 0, 0);
    // Mono output is the mean of both channels: (1000 - 2000) / 2 = -500, and -500 / 32767 is the
    // same as -1000 / 65534. The fill is gone.
    ExpectNear(Render(2, false, 1.0f, false, 0.5f), {-1000.0f / 65534.0f, -1000.0f / 65534.0f}, "summed");
    mPlayer.Start(Make({500, 600}), 0, 2, cSamplePlayer::kModeForward, 0, 0);
    ExpectNear(Render(2, true, 1.0f, false, 0.0f, 1.0f, 2.0f, 1.0f, 2.0f),
               {500 * kScale, 1000 * kScale, 600 * kScale, 1200 * kScale}, "a mono sample feeds both");
}

TEST_F(SamplePlayerTest, InterpolationPastTheLastFrameUsesTheLoopStartOrSilence)
{
    const std::vector<int16_t> values = Ramp(64);
    for (int32_t loop : {1, 0})
    {
        // Starts on the last frame, 63, with half a frame per step. The second value lies midway
        // between 6400 and what follows: frame 0 in a loop, (6400 + 100) / 2 = 3250, or silence,
        // 6400 / 2 = 3200.
        mPlayer.Start(Make(values), 0, 64, cSamplePlayer::kModeForward, loop, 63);
        const std::vector<float> out = Render(2, false, 0.5f, true);
        EXPECT_NEAR(out[0], 6400 * kScale, 1e-6f) << loop;
        EXPECT_NEAR(out[1], (loop ? 3250 : 3200) * kScale, 1e-6f) << loop;
    }
}

TEST_F(SamplePlayerTest, GainRampsRunOnAcrossTheLoopBoundary)
{
    // A constant sample makes the output show the gains themselves. The 200 frames pass the end of
    // the 64-frame loop three times, and the ramp must not restart there.
    mPlayer.Start(Make(std::vector<int16_t>(64, 16384)), 0, 64, cSamplePlayer::kModeForward, 1, 0);
    const std::vector<float> out = Render(200, true, 1.0f, false, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
    for (int i = 0; i < 200; ++i)
    {
        // Frame i has the gain i / 200, so the end gain is not reached inside the block: the last
        // frame gets 0.995.
        ASSERT_NEAR(out[2 * i], 16384 * kScale * float(i) / 200.0f, 1e-5f) << i;
        ASSERT_NEAR(out[2 * i + 1], 16384 * kScale * (1.0f - float(i) / 200.0f), 1e-5f) << i;
    }
    EXPECT_FALSE(mPlayer.IsFinished());
}

// Steady gains at the sample's own rate take the wide path: every value is
// the same product and sum as one frame at a time, to the bit, through loop
// turns and block lengths that leave every number of frames over.
TEST_F(SamplePlayerTest, SteadyUnitStepBlocksAddExactlyAcrossLoopTurns)
{
    constexpr int32_t kFrames = 100, kLoopStart = 5, kLoopEnd = 75;
    constexpr float kLeft = 0.7f, kRight = 1.3f, kFill = 0.25f;
    for (int32_t channels : {1, 2})
    {
        std::vector<int16_t> values;
        // Neighbouring values lie far apart, so reading a wrong frame can't pass for the right
        // one.
        for (int32_t i = 0; i < kFrames * channels; ++i)
            values.push_back(int16_t((i * 7919) % 65536 - 32768));
        mPlayer.Start(Make(values, channels), kLoopStart, kLoopEnd, cSamplePlayer::kModeForward, 1, 0);
        // The test counts the position itself: the loop holds frames 5 to 74, and 5 follows 74.
        int32_t position = kLoopStart;
        // The player runs on from block to block, 272 frames in all. The first turn falls inside
        // the block of 9, and the block of 70 is one full round of the loop.
        for (uint32_t frames : {37u, 1u, 2u, 3u, 4u, 7u, 8u, 9u, 70u, 131u})
        {
            const std::vector<float> out = Render(frames, true, 1.0f, true, kFill, kLeft, kRight, kLeft, kRight);
            for (uint32_t i = 0; i < frames; ++i, position = position + 1 == kLoopEnd ? kLoopStart : position + 1)
            {
                const int16_t* frame = &values[size_t(position * channels)];
                // The gain is multiplied by the scale first; grouped otherwise, the float result
                // could differ in its last bit and the exact comparison would fail.
                ASSERT_EQ(out[2 * i], kFill + float(frame[0]) * (kLeft * kScale)) << channels << " at " << i;
                // For a mono sample channels - 1 is 0, so both sides expect the same value.
                ASSERT_EQ(out[2 * i + 1], kFill + float(frame[channels - 1]) * (kRight * kScale))
                    << channels << " at " << i;
            }
            ASSERT_EQ(mPlayer.GetPosition(), position) << channels << " after " << frames;
        }
    }
}

// A ping-pong loop turns without flipping the sign: no click per turn.
TEST_F(SamplePlayerTest, PingPongLoopsKeepTheirSignAtEveryTurn)
{
    for (int32_t mode : {cSamplePlayer::kModeForwardReverse, cSamplePlayer::kModeReverseForward})
    {
        // Between equal neighbours interpolation changes nothing, so only a wrong sign or a gap
        // can move the output off 1000. At 1.3 frames a step, 1000 values cover about twenty
        // passes.
        mPlayer.Start(Make(std::vector<int16_t>(64, 1000)), 0, 64, mode, 1, 0);
        for (float v : Render(1000, false, 1.3f, true))
            ASSERT_NEAR(v, 1000 * kScale, 1e-6f) << mode;
    }
}

// Steps wider than the loop, huge or unusable, must never hang the audio
// thread or read outside the region.
TEST_F(SamplePlayerTest, StepsOfAnySizeStayInsideTheRegion)
{
    // Inside the region, frames 100 to 163, the sample is 7 and outside it is -5, so a read beyond
    // the region shows in the output.
    std::vector<int16_t> values(256, -5);
    for (int i = 100; i < 164; ++i)
        values[size_t(i)] = 7;
    for (float ratio : {100.0f, 1e6f, 1e30f})
        for (int32_t mode : {0, 1, 2, 3})
        {
            mPlayer.Start(Make(values), 100, 164, mode, 1, 0);
            for (float v : Render(512, false, ratio))
                ASSERT_NEAR(v, 7 * kScale, 1e-6f) << ratio << " mode " << mode;
            EXPECT_FALSE(mPlayer.IsFinished());
        }
    for (float ratio : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        // Zero, negative, NaN and infinite ratios must leave the block as it was.
        mPlayer.Start(Make(values), 0, 256, cSamplePlayer::kModeForward, 0, 0);
        ExpectNear(Render(4, false, ratio, true, -9.0f), std::vector<float>(4, -9.0f), "no usable step");
    }
}

TEST_F(SamplePlayerTest, ImpossibleRequestsFinishThePlayer)
{
    // Start returns true when there is nothing to play.
    EXPECT_TRUE(mPlayer.Start(nullptr, 0, 10, 0, 0, 0));
    mPlayer.Start(Make(Ramp(8)), 0, 8, cSamplePlayer::kModeForward, 0, 0);
    std::vector<float> out(16, 0.0f);
    cAudioBuffer view;
    view.Describe(kAudioFormatFloat, 8, 2, out.data());
    mInfo.secondsPerSample = 1.0f / 44100.0f;
    mPlayer.Render(mInfo, view, false, 2, false, 1.0f, 1, 1, 1, 1);
    EXPECT_TRUE(mPlayer.IsFinished()) << "mono output into two channels";
    mPlayer.Start(mSamples[0], 5, 5, cSamplePlayer::kModeForward, 0, 0);
    // The empty region is judged after a render, so the test asks for one before it checks.
    Render(4, false, 1.0f);
    EXPECT_TRUE(mPlayer.IsFinished()) << "an empty one-shot region";
    mPlayer.Start(mSamples[0], 0, 8, cSamplePlayer::kModeForward, 0, 0);
    mPlayer.Reset();
    EXPECT_TRUE(mPlayer.IsFinished());
    // Neither finishing nor Reset may leave the player holding a reference.
    EXPECT_EQ(mSamples[0]->GetRefCount(), 1);
}
