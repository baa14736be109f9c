/*
 * Exercises the section that turns a note, two oscillators' settings and modulation sums into one
 * voice's audio. For each block Control works out the pitches and the mix, and Render then writes
 * the samples, borrowing work space from a buffer pool. The fixture renders sine waves and
 * measures the amplitude at chosen frequencies, so that balance, detuning, ring modulation and
 * sync can be told apart by their spectrum. Other tests check the held pitches bit for bit, the
 * behaviour when no buffer is free, and how the parameters are set and stored.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "audio/AudioBufferPool.h"
#include "audio/RecordForms.h"
#include "audio/ScopedWaveBank.h"
#include "audio/SignalMeasure.h"
#include "audio/WaveList.h"
#include "instruments/synth/ModMatrixEvaluator.h"
#include "instruments/synth/OscillatorSection.h"

namespace
{
constexpr uint32_t kBlock = 128;
// 64 blocks of 128 make 8192 samples, of which AmplitudeAt measures the last 4096.
constexpr uint32_t kBlocks = 64;
constexpr uint32_t kVoices = 4;  // the voice engine's buffer: one channel per voice
constexpr uint32_t kChannel = 2; // this voice's channel in it

// Holds one section with its parameters, sums and pool. The section keeps a pointer to params, so
// a test changes the sound by editing params or sums between blocks, without calling SetParams
// again; params is declared before the section and so outlives it.
class OscillatorSectionTest : public ::testing::Test
{
protected:
    OscillatorSectionTest()
    {
        // A sine has a single spectral line, so each oscillator can be measured on its own.
        params.Osc1.Wave = kWaveSine;
        params.Osc2.Wave = kWaveSine;
        section.Reset();
        section.SetParams(&params);
    }

    // Renders blocks at the note into the voice's channel and returns that
    // channel; the other channels hold a marker that must survive.
    std::vector<float> Render(float note, uint32_t blocks = kBlocks)
    {
        std::vector<float> channel;
        for (uint32_t b = 0; b < blocks; ++b)
        {
            cTestBlock block(kBlock, kVoices, kMarker);
            cAudioBuffer voice;
            // The view begins at this voice's sample in the first frame and is told that the
            // buffer has kVoices channels, so the section has to step over the other voices'
            // samples.
            voice.Describe(kAudioFormatFloat, kBlock, kVoices, &block.At(0, kChannel));
            // Control has to come first: it sets the pitches and mix that Render uses for this
            // block.
            section.Control(sums, note);
            section.Render(info, voice, &pool);
            for (uint32_t i = 0; i < kBlock; ++i)
            {
                channel.push_back(block.At(i, kChannel));
                for (uint32_t c = 0; c < kVoices; ++c)
                {
                    if (c != kChannel)
                    {
                        // A write with the wrong stride or offset would overwrite a marker here.
                        EXPECT_EQ(block.At(i, c), kMarker);
                    }
                }
            }
        }
        return channel;
    }

    // The amplitude at a note's frequency over the last half of the signal.
    static double AmplitudeAt(const std::vector<float>& signal, double hz)
    {
        // Leaving out the first half keeps the start of the sound out of the measurement. The
        // frequency is passed in cycles per sample, at a rate of 44100.
        const size_t half = signal.size() / 2;
        return WindowedToneAmplitude(signal, half, half, hz / 44100.0);
    }

    // Well above the amplitude of about 1 that the oscillators reach, so it cannot be taken for
    // their output.
    static constexpr float kMarker = 5.5f;
    cAudioProcessInfo info = MakeProcessInfo(kBlock);
    // Two buffers in all, which is why holding two handles exhausts the pool.
    cAudioBufferPool pool{2, kBlock};
    cModulationSums sums{};
    cOscSectionParams params;
    cOscSection section;
    cScopedWaveBank bank;
};
} // namespace

TEST_F(OscillatorSectionTest, MixBalancesTheOscillatorsAndDetuneSpreadsThemInTheMiddle)
{
    params.Osc2.Trans = 7.0f; // B a fifth above, to tell them apart
    params.Detune = 0.5f;
    struct cCase
    {
        float mix;
        float spread;
        double a, b;
    };
    // The amplitudes are 1 - mix for A and mix for B. The spread is the full Detune at mix 0.5,
    // half of it at 0.25 and nothing at either end, where one oscillator plays alone.
    for (cCase c : {cCase{0.0f, 0.0f, 1.0, 0.0}, cCase{1.0f, 0.0f, 0.0, 1.0}, cCase{0.5f, 0.5f, 0.5, 0.5},
                    cCase{0.25f, 0.25f, 0.75, 0.25}})
    {
        params.Mix = c.mix;
        const std::vector<float> out = Render(57.0f);
        EXPECT_FLOAT_EQ(section.GetPitchA(), 57.0f - c.spread) << c.mix;
        // GetPitchB leaves out B's transposition: it reports 57 plus the spread, while the tone
        // itself is measured at 64 plus the spread.
        EXPECT_FLOAT_EQ(section.GetPitchB(), 57.0f + c.spread) << c.mix;
        EXPECT_NEAR(AmplitudeAt(out, NoteToFrequency(57.0f - c.spread)), c.a, 0.01) << c.mix;
        EXPECT_NEAR(AmplitudeAt(out, NoteToFrequency(64.0f + c.spread)), c.b, 0.01) << c.mix;
    }
}

TEST_F(OscillatorSectionTest, PitchSumsMoveTheOscillatorsByTwentyFourSemitonesPerUnit)
{
    params.Osc2.Wave = kWaveOff;
    // Half a unit down is 12 semitones: note 69 drops to 57, which is 220 Hz.
    sums.oscPitchA = sums.oscPitchB = -0.5f; // "A+B Pitch" at -0.5
    const std::vector<float> out = Render(69.0f);
    EXPECT_FLOAT_EQ(section.GetPitchA(), 57.0f);
    EXPECT_FLOAT_EQ(section.GetPitchB(), 57.0f);
    EXPECT_NEAR(AmplitudeAt(out, 220.0), 1.0, 0.01);
    EXPECT_EQ(section.GetMix(), 0.0f); // B off: A alone, whatever the mix
}

TEST_F(OscillatorSectionTest, FixedRingHoldsBAtNoteSixty)
{
    params.Mod = cOscSectionParams::kModeRingFixed;
    // Both notes lie above 60, so the difference a - b stays positive. For note 72, A runs at
    // twice B's frequency, and the products fall at three times and one times B's.
    for (float note : {72.0f, 84.0f})
    {
        const std::vector<float> out = Render(note);
        EXPECT_EQ(section.GetPitchB(), 60.0f);
        const double a = NoteToFrequency(note), b = NoteToFrequency(60.0f);
        // A x B: half the amplitude at the sum and at the difference.
        EXPECT_NEAR(AmplitudeAt(out, a + b), 0.5, 0.01) << note;
        EXPECT_NEAR(AmplitudeAt(out, a - b), 0.5, 0.01) << note;
        // A true product of two sines leaves nothing at A's own frequency; a remainder here would
        // mean that dry signal is mixed in.
        EXPECT_NEAR(AmplitudeAt(out, a), 0.0, 0.01) << note;
    }
    // The spread and B's own modulation still move it.
    params.Detune = 0.5f;
    // Half a unit is 12 semitones, and the default mix gives the full spread of 0.5, so B ends at
    // 72.5.
    sums.oscPitchB = 0.5f;
    // One block is enough, since just the pitch is read.
    Render(72.0f, 1);
    EXPECT_FLOAT_EQ(section.GetPitchB(), 60.0f + 12.0f + 0.5f);
}

TEST_F(OscillatorSectionTest, RingWithBOffPassesA)
{
    params.Mod = cOscSectionParams::kModeRing;
    // Multiplying by a silent B would silence A as well, so with B off the ring mode has to let A
    // through.
    params.Osc2.Wave = kWaveOff;
    const std::vector<float> out = Render(69.0f);
    EXPECT_NEAR(AmplitudeAt(out, 440.0), 1.0, 0.01);
}

TEST_F(OscillatorSectionTest, SyncAtHalfMixPlaysAnOctaveUpWithoutB)
{
    params.Mod = cOscSectionParams::kModeSync;
    // In sync mode the mix raises A's pitch instead of blending: 0.5 lifts it 12 semitones, from
    // 57 to 69. A then completes two whole cycles for each cycle of B, so restarting it with B
    // leaves the sine intact at 440 Hz, and B's 220 Hz must not be heard.
    params.Mix = 0.5f;
    const std::vector<float> out = Render(57.0f);
    EXPECT_FLOAT_EQ(section.GetPitchA(), 69.0f);
    EXPECT_FLOAT_EQ(section.GetPitchB(), 57.0f);
    EXPECT_NEAR(AmplitudeAt(out, 440.0), 1.0, 0.02);
    EXPECT_LT(AmplitudeAt(out, 220.0), 0.02);
}

TEST_F(OscillatorSectionTest, SampleModeLeavesTheChannelAlone)
{
    params.Mod = cOscSectionParams::kModeSample;
    // The 0.25 stands for sound already in the channel, which must come through unchanged rather
    // than be cleared.
    cTestBlock block(kBlock, 1, 0.25f);
    section.Render(info, block.view, &pool);
    EXPECT_EQ(block.samples, std::vector<float>(kBlock, 0.25f));
}

TEST_F(OscillatorSectionTest, WithoutAFreePoolBufferTheBlockIsSilent)
{
    // Takes both buffers, leaving Render with nothing to work in.
    const cAudioBufferPool::cHandle first = pool.Acquire(kAudioFormatFloat, kBlock, 2);
    const cAudioBufferPool::cHandle second = pool.Acquire(kAudioFormatFloat, kBlock, 2);
    ASSERT_TRUE(first.node && second.node);
    const std::vector<float> out = Render(69.0f, 2);
    // The channel held the marker before each block, so zeros prove that it was cleared and not
    // just skipped.
    EXPECT_EQ(out, std::vector<float>(2 * kBlock, 0.0f));
    pool.Release(second);
    pool.Release(first);
    // No pool at all is the same, and an empty block writes nothing.
    cTestBlock block(kBlock, 1, 0.25f);
    section.Render(info, block.view, nullptr);
    EXPECT_EQ(block.samples, std::vector<float>(kBlock, 0.0f));
    cTestBlock empty(0, 1);
    section.Render(info, empty.view, &pool);
    // Both buffers are free again, so the renders above gave back whatever they took.
    EXPECT_EQ(pool.GetFreeCount(), 2u);
}

// Unchanged blocks keep the last pitches and mix; any input that moves after
// them is taken up exactly as a section meeting it for the first time would.
TEST_F(OscillatorSectionTest, AChangeAfterHeldBlocksMatchesAFreshSection)
{
    struct cCase
    {
        const char* name;
        // A plain function pointer is enough, as the lambdas capture nothing.
        void (*change)(cModulationSums& sums, cOscSectionParams& params, float& note);
    };
    const cCase cases[] = {
        {"pitch A", [](cModulationSums& s, cOscSectionParams&, float&) { s.oscPitchA = 0.25f; }},
        {"pitch B", [](cModulationSums& s, cOscSectionParams&, float&) { s.oscPitchB = -0.125f; }},
        {"mix sum", [](cModulationSums& s, cOscSectionParams&, float&) { s.oscMix = -0.2f; }},
        {"note", [](cModulationSums&, cOscSectionParams&, float& n) { n = 61.5f; }},
        {"mix", [](cModulationSums&, cOscSectionParams& p, float&) { p.Mix = 0.8f; }},
        {"detune", [](cModulationSums&, cOscSectionParams& p, float&) { p.Detune = 0.1f; }},
        {"sync", [](cModulationSums&, cOscSectionParams& p, float&) { p.Mod = cOscSectionParams::kModeSync; }},
        {"fixed ring",
         [](cModulationSums&, cOscSectionParams& p, float&) { p.Mod = cOscSectionParams::kModeRingFixed; }},
        {"B off", [](cModulationSums&, cOscSectionParams& p, float&) { p.Osc2.Wave = kWaveOff; }},
    };
    for (const cCase& c : cases)
    {
        params = cOscSectionParams();
        params.Osc1.Wave = params.Osc2.Wave = kWaveSine;
        // A mix off centre and a detune above 0 keep the spread in play, so that a change to
        // either one shows in the pitches.
        params.Mix = 0.3f;
        params.Detune = 0.4f;
        sums = cModulationSums{};
        float note = 60.0f;
        section.Reset();
        section.SetParams(&params);
        // Repeats the same inputs so that the section is holding its results when the change
        // arrives.
        for (int block = 0; block < 3; ++block)
            section.Control(sums, note);
        // The edit goes through the pointer the section already has, so Control must compare the
        // values themselves to notice it.
        c.change(sums, params, note);
        section.Control(sums, note);
        cOscSection fresh;
        fresh.SetParams(&params);
        fresh.Control(sums, note);
        // Equal bits are stricter than a tolerance: the changed section has to compute from the
        // inputs, not adjust its held result, or rounding could differ in the last bit.
        EXPECT_EQ(std::bit_cast<uint32_t>(section.GetPitchA()), std::bit_cast<uint32_t>(fresh.GetPitchA())) << c.name;
        EXPECT_EQ(std::bit_cast<uint32_t>(section.GetPitchB()), std::bit_cast<uint32_t>(fresh.GetPitchB())) << c.name;
        EXPECT_EQ(std::bit_cast<uint32_t>(section.GetMix()), std::bit_cast<uint32_t>(fresh.GetMix())) << c.name;
    }
}

TEST(OscSectionParamsTest, KnobMappings)
{
    cOscSectionParams p;
    // Tune is bipolar: a knob at 0.5 is 0 and a knob at 1.0 is 1.
    p.SetParamFloat(cOscSectionParams::kIndexOsc2, cOscSectionParams::kFieldTune, 0.5f);
    EXPECT_EQ(p.Osc2.Tune, 0.0f);
    p.SetParamFloat(cOscSectionParams::kIndexOsc1, cOscSectionParams::kFieldTune, 1.0f);
    EXPECT_EQ(p.Osc1.Tune, 1.0f);
    EXPECT_EQ(p.GetParamFloat(cOscSectionParams::kIndexOsc1, cOscSectionParams::kFieldTune), 1.0f);
    // The stored value differs from the knob position, and the getter has to undo the mapping: 0.5
    // is stored as 0.25 and reads back as 0.5.
    p.SetParamFloat(cOscSectionParams::kIndexDetune, 0, 0.5f);
    EXPECT_EQ(p.Detune, 0.25f);
    EXPECT_EQ(p.GetParamFloat(cOscSectionParams::kIndexDetune, 0), 0.5f);
    p.SetParamInt(cOscSectionParams::kIndexOsc1, cOscSectionParams::kFieldTrans, -5);
    EXPECT_EQ(p.Osc1.Trans, -5.0f);
    // Reading as an integer drops the fraction towards zero, so 2.7 gives 2 and -2.7 gives -2.
    // 1e30 does not fit in an int32_t, and converting it directly would be undefined behaviour, so
    // the read stops at 1000000.
    for (float trans : {2.7f, -2.7f, 1e30f})
    {
        p.Osc1.Trans = trans;
        const int32_t read = p.GetParamInt(cOscSectionParams::kIndexOsc1, cOscSectionParams::kFieldTrans);
        EXPECT_EQ(read, trans > 1e6f ? 1000000 : int32_t(trans)) << trans;
    }
    p.SetParamInt(cOscSectionParams::kIndexOsc2, cOscSectionParams::kFieldWave, 30);
    p.SetParamInt(cOscSectionParams::kIndexMod, 0, 3);
    EXPECT_EQ(p.GetParamInt(cOscSectionParams::kIndexOsc2, cOscSectionParams::kFieldWave), 30);
    EXPECT_EQ(p.GetParamInt(cOscSectionParams::kIndexMod, 0), 3);
    EXPECT_EQ(p.GetParamInt(cOscSectionParams::kIndexMix, 0), 0);
    // Mod was set to 3 above, yet the float getter reads 0 for it: it is an integer parameter.
    EXPECT_EQ(p.GetParamFloat(cOscSectionParams::kIndexMod, 0), 0.0f);
}

TEST(OscSectionParamsTest, FormsRoundTrip)
{
    cOscSectionParams written;
    written.Osc1 = {kWaveSaw, -12.0f, 0.25f};
    written.Osc2 = {31, 7.0f, -0.5f};
    written.Mod = cOscSectionParams::kModeRingFixed;
    written.Detune = 0.125f;
    written.Mix = 0.75f;
    const std::string xml = SaveRecordXml(written);
    // Waves and modes are written by name: wave 31 appears as Clavi and the fixed ring mode as
    // RING2.
    EXPECT_NE(xml.find("<Osc2 Version=\"1\" Wave=\"Clavi\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("Mod=\"RING2\""), std::string::npos) << xml;
    cOscSectionParams fromXml;
    ASSERT_TRUE(LoadRecordXml(xml, fromXml));
    EXPECT_EQ(std::memcmp(&fromXml, &written, sizeof written), 0);
    for (int legacy : {0, 1})
    {
        const std::vector<uint8_t> bytes = SaveRecordBinary(written, legacy);
        // Nine stored values of 4 bytes make the 36 of the legacy form; the current one has three
        // more words.
        EXPECT_EQ(bytes.size(), legacy ? 36u : 48u);
        cOscSectionParams read;
        ASSERT_TRUE(LoadRecordBinary(bytes, read, legacy));
        EXPECT_EQ(std::memcmp(&read, &written, sizeof written), 0) << legacy;
    }
}
