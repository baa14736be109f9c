/*
 * Checks the metronome's click: its pitch, its length, its level and what it does when no scratch
 * buffer is free. Trigger sets the envelope to 1 and picks the note; Render then adds the click to
 * a block of audio while the envelope falls to 0. The tests render into blocks that already hold a
 * constant and subtract it again, so that what remains is the click alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ScopedWaveBank.h"
#include "TonePitch.h"
#include "audio/AudioBufferPool.h"
#include "audio/Metronome.h"

namespace
{
constexpr float kRate = 44100.0f;
// Not zero, so a click that overwrote the block instead of adding to it would show. 0.25 is exact
// in a float, so a sample left alone gives exactly 0 once it is subtracted.
constexpr float kBed = 0.25f; // what the block holds before the click is added
constexpr float kLevel = 0.7f;

struct cClick
{
    std::vector<float> left, right;
};

cAudioProcessInfo Info()
{
    cAudioProcessInfo info;
    info.sampleRate = kRate;
    info.secondsPerSample = 1.0f / kRate;
    return info;
}

// Renders blocks of 128 stereo frames and keeps what the click added.
cClick RenderClick(cMetronome& metronome, cAudioBufferPool& pool, int blocks)
{
    cClick click;
    for (int b = 0; b < blocks; ++b)
    {
        std::vector<float> data(256, kBed);
        cAudioBuffer block;
        block.Describe(kAudioFormatFloat, 128, 2, data.data());
        metronome.Render(Info(), block, &pool);
        for (int f = 0; f < 128; ++f)
        {
            click.left.push_back(data[size_t(f) * 2] - kBed);
            click.right.push_back(data[size_t(f) * 2 + 1] - kBed);
        }
    }
    return click;
}

// The count of samples up to the last one that isn't zero. Zero crossings inside the click don't
// shorten it, and a silent render gives 0.
size_t Length(const std::vector<float>& samples)
{
    size_t last = 0;
    for (size_t i = 0; i < samples.size(); ++i)
        if (samples[i] != 0.0f)
            last = i + 1;
    return last;
}

// The wave bank is declared first, so it is there before the metronome is built and outlives it.
// The pool has eight buffers, which one test takes up completely.
class cMetronomeTest : public ::testing::Test
{
protected:
    cScopedWaveBank bank;
    cAudioBufferPool pool{8, 128};
    cMetronome metronome;
};
} // namespace

TEST_F(cMetronomeTest, ClicksAnOctaveHigherOnTheFirstBeatForTwentyMilliseconds)
{
    // The first beat plays C5, note 72, and the others C4, an octave lower at half the frequency.
    const struct
    {
        int32_t beat;
        double hz;
    } cases[] = {{cMetronome::kBeatFirst, 523.25}, {cMetronome::kBeatOther, 261.63}};
    for (const auto& c : cases)
    {
        metronome.Trigger(c.beat, kLevel);
        EXPECT_EQ(metronome.GetEnvelope(), 1.0f);
        EXPECT_EQ(metronome.GetLevel(), kLevel);
        const cClick click = RenderClick(metronome, pool, 8);
        // 20 ms at 44100 Hz are 882 samples; the eight blocks hold 1024, so the end of the click
        // is inside them.
        EXPECT_NEAR(double(Length(click.left)), 882.0, 1.0) << c.beat;
        EXPECT_EQ(click.left, click.right) << "both channels get the same click";
        EXPECT_NEAR(TonePitch(click.left.data(), 880, kRate), c.hz, 1.0) << c.beat;
        EXPECT_EQ(metronome.GetEnvelope(), 0.0f);
        EXPECT_EQ(Length(RenderClick(metronome, pool, 1).left), 0u) << "silent until the next trigger";
        // Each scratch buffer taken for a block must have been given back.
        EXPECT_EQ(pool.GetUsedCount(), 0u);
    }
    metronome.Trigger(cMetronome::kBeatNone, kLevel);
    EXPECT_EQ(metronome.GetEnvelope(), 0.0f);
}

TEST_F(cMetronomeTest, AtLevelZeroTheClickIsSilentButStillDecays)
{
    metronome.Trigger(cMetronome::kBeatFirst, 0.0f);
    EXPECT_EQ(Length(RenderClick(metronome, pool, 3).left), 0u);
    // Three blocks are 384 of the 882 samples, leaving about 0.565. Four more make 896, past the
    // end, so the envelope then rests at exactly 0.
    EXPECT_NEAR(metronome.GetEnvelope(), 1.0f - 384.0f / 882.0f, 1e-4f);
    RenderClick(metronome, pool, 4);
    EXPECT_EQ(metronome.GetEnvelope(), 0.0f);
}

TEST_F(cMetronomeTest, WithoutAScratchBufferTheBlockGoesWithoutAClick)
{
    cAudioBufferPool::cHandle taken[8];
    // Takes all eight buffers, so that Render can't get one.
    for (cAudioBufferPool::cHandle& handle : taken)
        handle = pool.Acquire(kAudioFormatFloat, 128, 4);
    metronome.Trigger(cMetronome::kBeatOther, kLevel);
    EXPECT_EQ(Length(RenderClick(metronome, pool, 2).left), 0u);
    EXPECT_EQ(metronome.GetEnvelope(), 1.0f) << "no decay either";
    for (const cAudioBufferPool::cHandle& handle : taken)
        pool.Release(handle);
    // The click was put off, not lost: with the envelope still at 1 it sounds as soon as a buffer
    // is free.
    EXPECT_GT(Length(RenderClick(metronome, pool, 1).left), 0u);
}

// A new trigger restarts the envelope with its own pitch; the wave runs on
// from where it was.
TEST_F(cMetronomeTest, ATriggerDuringAClickRestartsIt)
{
    metronome.Trigger(cMetronome::kBeatOther, kLevel);
    // 256 samples, well before the first click's end at 882, so the second trigger falls inside
    // it.
    RenderClick(metronome, pool, 2);
    metronome.Trigger(cMetronome::kBeatFirst, kLevel);
    EXPECT_EQ(metronome.GetNote(), 72.0f);
    const cClick click = RenderClick(metronome, pool, 8);
    // The full length again, counted from the second trigger, not the 626 samples the first click
    // had left.
    EXPECT_NEAR(double(Length(click.left)), 882.0, 1.0);
    EXPECT_NE(click.left[0], 0.0f) << "not restarted at the wave's start";
}
