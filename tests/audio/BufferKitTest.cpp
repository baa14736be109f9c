/*
 * Checks the small tools that move and shape audio data against values worked out by hand: sample
 * conversion, mixing, the buffer pool, the crossfade that borrows from it, silence detection, note
 * names and two ring buffers. Where a call needs an audio buffer, a plain array is described as
 * one, so results can be read straight from the array. The two rings treat overflow differently:
 * the byte ring cuts a write short, while the sample ring gives up its oldest bytes. Sample
 * conversion works in whole groups of four.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "audio/AudioBufferPool.h"
#include "audio/AudioMix.h"
#include "audio/ByteRingBuffer.h"
#include "audio/EffectCrossfade.h"
#include "audio/MIDINoteName.h"
#include "audio/SampleConvert.h"
#include "audio/SampleRingBuffer.h"
#include "audio/SilenceDetector.h"
#include "base/GenString.h"

TEST(SampleConvertTest, FloatToInt16ClampsAndTruncates)
{
    const float in[8] = {1.5f, 1.0f, -1.0f, 0.99999f, -1.5f, 0.0f, -0.5f, 0.5f};
    int16_t out[8] = {};
    FloatToInt16(in, out, 8);
    // The scale is 32767 in both directions, so -32768 never appears. Fractions are cut toward
    // zero: 0.99999 gives 32766.67 and becomes 32766, and -0.5 gives -16383.5 and becomes -16383.
    const int16_t expected[8] = {32767, 32767, -32767, 32766, -32767, 0, -16383, 16383};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
}

// Every edge value in every lane of a group, against clamping and
// truncating one sample at a time.
TEST(SampleConvertTest, FloatToInt16MatchesTheSampleBySampleRuleInEveryLane)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Neighbours of 1 and -1 lie on either side of the clamp, and those of 1 / 32767 around the
    // first step away from zero.
    const float edges[] = {0.0f,
                           -0.0f,
                           1.0f,
                           -1.0f,
                           std::nextafter(1.0f, 2.0f),
                           std::nextafter(1.0f, 0.0f),
                           std::nextafter(-1.0f, -2.0f),
                           std::nextafter(-1.0f, 0.0f),
                           1.0f / 32767.0f,
                           std::nextafter(1.0f / 32767.0f, 0.0f),
                           -1.0f / 32767.0f,
                           1e-40f,
                           -1e-40f,
                           3e38f,
                           -3e38f,
                           inf,
                           -inf,
                           std::numeric_limits<float>::quiet_NaN(),
                           -std::numeric_limits<float>::quiet_NaN(),
                           0.49999f,
                           -0.75f};
    for (float edge : edges)
        for (int lane = 0; lane < 4; ++lane)
        {
            float in[8] = {0.25f, -0.25f, 0.125f, -0.125f, 0.5f, -0.5f, 0.0625f, 0.75f};
            in[lane] = edge;
            // The negated value goes to the mirrored place in the second group, so over four
            // rounds all eight positions see an edge value.
            in[7 - lane] = -edge;
            int16_t out[8];
            FloatToInt16(in, out, 8);
            for (int i = 0; i < 8; ++i)
            {
                const float x = in[i];
                // NaN fails both comparisons and so ends up as 0.
                const float clamped = x >= -1.0f ? std::min(x, 1.0f) : (x < -1.0f ? -1.0f : 0.0f);
                EXPECT_EQ(out[i], int16_t(clamped * 32767.0f)) << "value " << x << " in lane " << i;
            }
        }
}

TEST(SampleConvertTest, FloatToInt24WritesPackedLittleEndian)
{
    const float in[4] = {1.0f, -1.0f, 0.0f, 0.5f};
    uint8_t out[12] = {};
    FloatToInt24(in, out, 4);
    // Low byte first: 0.5 is 0x3fffff, stored as ff ff 3f, and -1.0 reaches the negative end
    // 0x800000, stored as 00 00 80.
    const uint8_t expected[12] = {0xff, 0xff, 0x7f, 0x00, 0x00, 0x80, 0, 0, 0, 0xff, 0xff, 0x3f};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;

    float back[4] = {};
    Int24ToFloat(out, back, 4);
    // The way back is not exact: one 24-bit step is about 1.2e-7, well inside the tolerance.
    EXPECT_NEAR(back[0], 1.0f, 1e-6f);
    EXPECT_NEAR(back[1], -1.0f, 1e-6f);
    EXPECT_NEAR(back[3], 0.5f, 1e-6f);
}

TEST(SampleConvertTest, WholeGroupsOfFourOnly)
{
    const float in[6] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    // Filled with -1 so that untouched samples can be told from converted ones. Of six samples
    // only the first four are converted, and a count of 3 converts none, so the caller has to deal
    // with any remainder.
    int16_t out16[6] = {-1, -1, -1, -1, -1, -1};
    FloatToInt16(in, out16, 6);
    EXPECT_EQ(out16[3], 16383);
    EXPECT_EQ(out16[4], -1);
    EXPECT_EQ(out16[5], -1);

    int32_t out32[3] = {7, 7, 7};
    FloatToInt32(in, out32, 3);
    EXPECT_EQ(out32[0], 7);

    const int16_t pcm[4] = {32767, -32767, 0, 16384};
    float f[4] = {};
    Int16ToFloat(pcm, f, 4);
    EXPECT_FLOAT_EQ(f[0], 1.0f);
    EXPECT_FLOAT_EQ(f[1], -1.0f);
    // The factor is 1 / 32767, which is why 32767 comes back as exactly 1 and 16384 slightly above
    // one half.
    EXPECT_FLOAT_EQ(f[3], 16384 * 3.0518509e-05f);
}

TEST(SampleConvertTest, NanBecomesSilence)
{
    const float in[4] = {std::numeric_limits<float>::quiet_NaN(), 0.25f, 0.25f, 0.25f};
    // Starts at -1, so a 0 in the first place must have been written by the conversion.
    int16_t out[4] = {-1, -1, -1, -1};
    FloatToInt16(in, out, 4);
    EXPECT_EQ(out[0], 0);
}

TEST(AudioMixTest, CrossfadeWeightsStepOncePerFrame)
{
    float dest[8] = {};
    float src[8];
    for (float& s : src)
        s = 1.0f;
    cAudioBuffer d, s;
    d.Describe(kAudioFormatFloat, 4, 2, dest);
    s.Describe(kAudioFormatFloat, 4, 2, src);
    // The destination is silent and the source is all ones, so the output shows the source weight
    // itself. It moves by (0 - 1) / 4 per frame and stops at 0.25; the end weight would belong to
    // the next frame.
    MixStereoCrossfade(d, 1.0f, 0.0f, s);
    const float weights[4] = {1.0f, 0.75f, 0.5f, 0.25f};
    for (int f = 0; f < 4; ++f)
    {
        EXPECT_FLOAT_EQ(dest[f * 2], weights[f]) << f;
        EXPECT_FLOAT_EQ(dest[f * 2 + 1], weights[f]) << f;
    }
}

TEST(AudioMixTest, CopyStereoStepsByEachBuffersChannels)
{
    float four[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    float two[6] = {};
    cAudioBuffer src, dst, mono;
    src.Describe(kAudioFormatFloat, 3, 4, four);
    dst.Describe(kAudioFormatFloat, 3, 2, two);
    // Ten frames are asked for but the buffers hold three, so only three are copied, each taking
    // the first two of the four source channels.
    EXPECT_TRUE(CopyStereo(dst, src, 10));
    const float expected[6] = {1, 2, 5, 6, 9, 10};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(two[i], expected[i]) << i;

    // Copying no frames counts as failure.
    EXPECT_FALSE(CopyStereo(dst, src, 0));
    // A mono buffer has no second channel to copy into.
    mono.Describe(kAudioFormatFloat, 3, 1, two);
    EXPECT_FALSE(CopyStereo(mono, src, 3));
}

TEST(AudioMixTest, GainRampStepsPerGroup)
{
    float data[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    // Adding a number to a zeroed tGains4 sets all four lanes. The first group gets 0.5 and the
    // second 0.75.
    cGainRamp<tGains4> ramp = {tGains4{} + 0.5f, tGains4{} + 0.25f};
    ApplyGainRamp4(data, 2, ramp);
    EXPECT_FLOAT_EQ(data[0], 0.5f);
    EXPECT_FLOAT_EQ(data[4], 0.75f);
    // The ramp is left at 0.5 + 2 x 0.25 = 1.0, so a following call carries on without a jump.
    EXPECT_FLOAT_EQ(ramp.start[3], 1.0f);
}

TEST(AudioBufferPoolTest, ExhaustionAndReuse)
{
    cAudioBufferPool pool(8, 128);
    std::vector<cAudioBufferPool::cHandle> handles;
    for (int i = 0; i < 8; ++i)
    {
        handles.push_back(pool.Acquire(kAudioFormatFloat, 128, 4));
        ASSERT_NE(handles.back().node, nullptr) << i;
        // 128 frames of 4 channels at 4 bytes each: 2048 bytes.
        EXPECT_EQ(handles.back().node->buffer.bytes, 128u * 4 * 4);
    }
    // Refused although the request is small, because all eight buffers are out.
    EXPECT_EQ(pool.Acquire(kAudioFormatFloat, 128, 2).node, nullptr);

    void* released = handles[3].node->buffer.data;
    pool.Release(handles[3]);
    pool.Release(handles[3]); // a second release changes nothing
    EXPECT_EQ(pool.GetFreeCount(), 1u);
    const cAudioBufferPool::cHandle again = pool.Acquire(kAudioFormatFloat, 64, 2);
    ASSERT_NE(again.node, nullptr);
    // Only one buffer is free, so it has to be the one just released, now described with the new
    // frame count.
    EXPECT_EQ(again.node->buffer.data, released);
    EXPECT_EQ(again.node->buffer.frames, 64u);
}

TEST(AudioBufferPoolTest, RequestLargerThanABufferIsRefused)
{
    cAudioBufferPool pool(2, 128);
    // This request and the next both need 4096 bytes, twice what a buffer of this pool holds, and
    // a refusal must not use up a buffer.
    EXPECT_EQ(pool.Acquire(kAudioFormatFloat, 256, 4).node, nullptr);
    EXPECT_EQ(pool.Acquire(kAudioFormatFloat, 128, 8).node, nullptr);
    EXPECT_EQ(pool.GetFreeCount(), 2u);
}

TEST(EffectCrossfadeTest, FadesTheProcessedSignalInOverTheBlock)
{
    cAudioBufferPool pool(1, 128);
    float samples[8] = {1, 1, 1, 1, 1, 1, 1, 1}; // dry signal
    cAudioBuffer block;
    block.Describe(kAudioFormatFloat, 4, 2, samples);
    cEffectCrossfade fade;
    // Has to come before the effect runs, since it keeps the dry signal in a buffer from the pool.
    // End gives that buffer back.
    fade.Begin(block, cEffectCrossfade::kModeFadeIn, &pool);
    EXPECT_EQ(pool.GetFreeCount(), 0u);
    for (float& s : samples)
        s = 0.0f; // the effect silences
    fade.Mix();
    fade.End();
    EXPECT_EQ(pool.GetFreeCount(), 1u);
    EXPECT_FLOAT_EQ(samples[0], 1.0f);  // starts dry
    // Sample 6 is the left channel of frame 3, where the dry part is down to 1 - 3/4 and the
    // silenced effect adds nothing.
    EXPECT_FLOAT_EQ(samples[6], 0.25f); // moving to processed

    // Without a free buffer there is nothing to mix.
    cAudioBufferPool empty(0, 128);
    samples[0] = 0.5f;
    // The pool has nothing to lend, so Mix leaves the samples as they are and End has no buffer to
    // return.
    fade.Begin(block, cEffectCrossfade::kModeFadeOut, &empty);
    fade.Mix();
    fade.End();
    EXPECT_FLOAT_EQ(samples[0], 0.5f);
}

TEST(SilenceDetectorTest, SleepsAfterHoldTimeOfSilenceAndWakesOnSound)
{
    std::vector<float> block(128 * 2, 0.0f);
    cAudioBuffer buffer;
    buffer.Describe(kAudioFormatFloat, 128, 2, block.data());
    cAudioProcessInfo info;
    info.sampleRate = 44100.0f;
    info.secondsPerSample = 1.0f / 44100.0f;
    info.duration = 128 * info.secondsPerSample;

    cSilenceDetector detector;
    // The countdown is set together with the hold time, so the detector starts awake with a full
    // second to go.
    detector.holdTime = detector.remaining = 1.0f;
    detector.stereo = 1;
    int blocks = 0;
    while (!detector.IsAsleep() && blocks < 1000)
    {
        detector.CheckInput(info, buffer, false);
        detector.CheckOutput(info, buffer);
        ++blocks;
    }
    // One block lasts 128 / 44100 s, so a second takes 344.5 blocks and the 345th ends it. The
    // countdown stops at 0 and does not go negative.
    EXPECT_EQ(blocks, 345);
    EXPECT_EQ(detector.remaining, 0.0f);
    EXPECT_EQ(detector.woke, 0);

    // Every 33rd frame is tested: frame 66's right channel is.
    block[66 * 2 + 1] = 0.001f;
    detector.CheckInput(info, buffer, false);
    EXPECT_EQ(detector.active, 1);
    // Sound on the input of a sleeping detector reports the waking and refills the countdown to
    // the full hold time.
    EXPECT_EQ(detector.woke, 1);
    EXPECT_EQ(detector.remaining, 1.0f);

    // A sample between tested frames goes unnoticed.
    block[66 * 2 + 1] = 0.0f;
    block[67 * 2] = 0.5f;
    detector.CheckInput(info, buffer, false);
    // Even 0.5 at frame 67 is missed, because 67 is not a multiple of 33.
    EXPECT_EQ(detector.active, 0);
}

TEST(SilenceDetectorTest, OutputTailKeepsItAwake)
{
    std::vector<float> silent(128, 0.0f), tail(128, 0.0f);
    tail[64] = -0.01f; // mono detectors test every 64th sample of a mono block
    cAudioBuffer in, out;
    in.Describe(kAudioFormatFloat, 128, 1, silent.data());
    out.Describe(kAudioFormatFloat, 128, 1, tail.data());
    cAudioProcessInfo info;
    info.duration = 0.25f;
    cSilenceDetector detector;
    detector.holdTime = detector.remaining = 0.5f;
    detector.CheckInput(info, in, false);
    detector.CheckOutput(info, out);
    // The input is silent, but the tail in the output holds the countdown at its full 0.5 s.
    EXPECT_EQ(detector.remaining, 0.5f);
    detector.CheckOutput(info, in);
    // With a quiet output the block's 0.25 s is taken off: 0.5 - 0.25.
    EXPECT_EQ(detector.remaining, 0.25f);
}

TEST(MIDINoteNameTest, NamesAndOctaves)
{
    const struct
    {
        int note;
        // The octave is note / 12 - 1: 60 gives 4, 0 gives -1, and 127 gives 9 with remainder 7, a
        // G. Numbers outside 0 to 127 give two dashes.
        const char* name;
    } cases[] = {{60, "C4"}, {0, "C-1"}, {127, "G9"}, {61, "C#4"}, {128, "--"}, {-1, "--"}};
    for (const auto& c : cases)
    {
        cGenStringFixed<8> name;
        GetMIDINoteName(name, c.note);
        EXPECT_STREQ(name.CStr(), c.name) << c.note;
    }
}

TEST(ByteRingBufferTest, WrapsAndCutsShort)
{
    cByteRingBuffer ring(8);
    const uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(ring.Write(bytes, 6), 6u);
    uint8_t out[10] = {};
    EXPECT_EQ(ring.Read(out, 4), 4u);
    // After the read, 5 and 6 remain, so 8 - 2 = 6 bytes are free and the first six of the ten go
    // in.
    EXPECT_EQ(ring.Write(bytes, 10), 6u); // only the free room
    // Counts calls that were cut short, not the bytes they lost.
    EXPECT_EQ(ring.GetShortWrites(), 1u);
    EXPECT_EQ(ring.Read(out, 10), 8u);
    EXPECT_EQ(ring.GetShortReads(), 1u);
    const uint8_t expected[8] = {5, 6, 1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
}

TEST(SampleRingBufferTest, KeepsTheNewestBytes)
{
    cSampleRingBuffer ring(4);
    const uint8_t first[3] = {1, 2, 3};
    ring.Write(first, 3);
    const uint8_t second[6] = {4, 5, 6, 7, 8, 9};
    // Longer than the ring itself, which is allowed. Nine bytes written in all leave the write
    // position at 9 mod 4 = 1.
    ring.Write(second, 6);
    EXPECT_EQ(ring.GetFill(), 4u);
    EXPECT_EQ(ring.GetWritePosition(), 1u);
    // Oldest first from the write position: 6, 7, 8, 9.
    const uint8_t* data = ring.GetData();
    // Once the ring is full the write position points at the oldest byte, so reading starts there
    // and wraps with % 4.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(data[(ring.GetWritePosition() + i) % 4], 6 + i) << i;
}
