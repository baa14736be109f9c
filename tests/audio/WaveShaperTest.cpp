/*
 * Runs blocks through cWaveShaper and cBitCrusher and compares them with a model computed here.
 * The model of the shaper reads the shape table with TableAt, scales by OutputGain and passes the
 * result through a second filter, mirror, set like the shaper's tone control. Both filters carry
 * history from block to block, so a test must feed or reset them in step. The remaining tests
 * check the tables themselves and that parameter records survive being saved and loaded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "audio/BitCrusher.h"
#include "audio/RecordForms.h"
#include "audio/SignalMeasure.h"
#include "audio/WaveShaper.h"

namespace
{
constexpr uint32_t kBlock = 128;
// 1 kHz as a fraction of the 44.1 kHz sample rate, the form SetLowShelf is given its cutoff in.
constexpr float kToneCutoff = 1000.0f / 44100.0f;

class WaveShaperTest : public ::testing::Test
{
protected:
    // The tables are shared by the whole suite and must be built before a test reads or plays one.
    static void SetUpTestSuite() { BuildShapeTables(); }

    WaveShaperTest()
    {
        params.Enable = 1;
        params.Bright = 0.5f;
        // The shaper holds a pointer, so a change a test makes to params takes effect with the
        // next Process call.
        shaper.params = &params;
    }

    // Runs one block of a constant on both channels and returns it.
    cTestBlock RunConstant(float left, float right)
    {
        cTestBlock block(kBlock, 2);
        for (uint32_t i = 0; i < kBlock; ++i)
            block.At(i, 0) = left, block.At(i, 1) = right;
        shaper.Process(info, block.view, nullptr);
        return block;
    }

    // What the tone control at Bright 0.5 (a 0 dB low shelf) makes of the
    // shaped samples of one channel.
    std::vector<float> ThroughTone(const std::vector<float>& shaped)
    {
        cTestBlock block(uint32_t(shaped.size()), 1);
        block.samples = shaped;
        // Even at 0 dB the filter is not an exact pass-through, as the "EQ Only" test measures, so
        // expected values have to go through it too. Its history is kept from call to call until
        // mirror.Reset.
        mirror.SetLowShelf(kToneCutoff, 0.0f, 1.0f);
        cBiquad* sections[1] = {&mirror};
        ProcessBiquadChannels(block.view, sections, 1);
        return block.samples;
    }

    cAudioProcessInfo info = MakeProcessInfo(kBlock);
    cWaveShapeParams params;
    cWaveShaper shaper;
    cBiquad mirror;
};

// The table of a shape read with linear interpolation at a position.
float TableAt(int32_t shape, float position)
{
    const float* table = GetShapeTable(shape);
    // Position 593.84 blends 16% of entry 593 with 84% of entry 594. The entry after the position
    // must exist, so callers stay below the last one.
    const int32_t i = int32_t(std::floor(position));
    return table[i] + (table[i + 1] - table[i]) * (position - float(i));
}

float OutputGain(float out, float drive, float bright, float outputLevel)
{
    return (out * 0.6f + 0.4f) * outputLevel * (1.0f - 0.3f * drive) * (1.0f - 0.8f * std::fabs(0.5f - bright));
}
} // namespace

TEST_F(WaveShaperTest, TablesSpanMinusOneToOne)
{
    const float* ramp = GetShapeTable(0);
    EXPECT_EQ(ramp[0], -1.0f);
    EXPECT_EQ(ramp[512], 0.0f);
    // The last entry repeats the one before it, so a read between the two has a right-hand
    // neighbour.
    EXPECT_EQ(ramp[1024], ramp[1023]);
    // Table 0 is left out of the peak check, as its two last entries are equal and it is tested by
    // itself above.
    for (int32_t k = 1; k < kShapeTableCount; ++k)
    {
        const float* table = GetShapeTable(k);
        float lowest = 1.0f, highest = -1.0f;
        for (int32_t i = 0; i < kShapeTablePoints; ++i)
            lowest = std::min(lowest, table[i]), highest = std::max(highest, table[i]);
        EXPECT_FLOAT_EQ(highest, 1.0f) << k;
        EXPECT_FLOAT_EQ(lowest, -1.0f) << k;
    }
    // "Hard" clips beyond 2^-4.5 of full scale.
    EXPECT_EQ(GetShapeTable(cWaveShapeParams::kShapeHard)[600], 1.0f);
    // Entry 522 stands for an input of 10/512, about 0.0195. That is below the clipping point of
    // about 0.0442, so the curve is still linear there and gives about 0.442.
    EXPECT_NEAR(GetShapeTable(cWaveShapeParams::kShapeHard)[522], 10.0f / 512 / std::exp2(-4.5f), 1e-5f);
    EXPECT_EQ(GetShapeTable(-1), nullptr);
    EXPECT_EQ(GetShapeTable(kShapeTableCount), nullptr);
}

TEST_F(WaveShaperTest, DisabledLeavesTheBufferBitForBit)
{
    params.Enable = 0;
    // A brightness off the middle would change the signal if the tone control still ran.
    params.Bright = 0.9f;
    cTestBlock block(kBlock, 2);
    for (uint32_t i = 0; i < kBlock; ++i)
        block.At(i, 0) = 0.3f * std::sin(0.1f * i), block.At(i, 1) = -0.7f;
    const std::vector<float> before = block.samples;
    shaper.Process(info, block.view, nullptr);
    // Compares bytes, since a float comparison would let 0.0 pass for -0.0.
    EXPECT_EQ(std::memcmp(before.data(), block.samples.data(), before.size() * sizeof(float)), 0);
}

TEST_F(WaveShaperTest, DriveZeroStillReachesEightyTwoPointsOfTheTable)
{
    params.Shape = cWaveShapeParams::kShapeSoft;
    params.Drive = 0.0f;
    params.Out = 0.5f;
    const float gainIn = 0.8f * 0.1f * 1023.0f; // 81.84: the drive never falls below 0.1
    const float gainOut = OutputGain(0.5f, 0.1f, 0.5f, 0.5f);
    for (float input : {1.0f, -1.0f, 0.5f})
    {
        // Shaper and mirror are cleared together, or the tone filter's memory of the previous
        // input would differ between them.
        shaper.Reset();
        mirror.Reset();
        cTestBlock block = RunConstant(input, input);
        // Full scale reads the table at 512 + 81.84 = 593.84, and -1 reads it at 430.16.
        const std::vector<float> shaped(kBlock, TableAt(params.Shape, 512.0f + input * gainIn) * gainOut);
        const std::vector<float> expected = ThroughTone(shaped);
        for (uint32_t i = 0; i < kBlock; ++i)
            ASSERT_NEAR(block.At(i, 1), expected[i], 1e-3f * gainOut) << input << " " << i;
    }
}

TEST_F(WaveShaperTest, HardAtHighDriveClipsToTheOutputGain)
{
    params.Shape = cWaveShapeParams::kShapeHard;
    params.Drive = 1.0f;
    params.Out = 1.0f;
    // At full drive the input gain is 818.4, so even 1.0 lands at 1330.4, past the table's end,
    // and -40 far before its start. Both have to be held at the ends.
    cTestBlock block = RunConstant(1.0f, -40.0f);
    const float gainOut = OutputGain(1.0f, 1.0f, 0.5f, 0.5f);
    const std::vector<float> high = ThroughTone(std::vector<float>(kBlock, gainOut));
    for (uint32_t i = 0; i < kBlock; ++i)
    {
        EXPECT_NEAR(block.At(i, 0), high[i], 1e-6f);
        // The filter is linear, so the negated input must give the negated output, and one run of
        // the mirror serves both channels.
        EXPECT_NEAR(block.At(i, 1), -high[i], 1e-6f);
    }
}

TEST_F(WaveShaperTest, EqOnlyAtMiddleBrightnessBarelyTouchesTheLows)
{
    struct cCase
    {
        int32_t shape;
        // A whole number of cycles fits the measured 4096 frames, so the tone is measured cleanly.
        // 2 is about 21.5 Hz and 1229 about 13.2 kHz.
        int k; // cycles per 4096 frames
        double db;
    };
    // Shapes outside 1..7 act as "EQ Only".
    const cCase cases[] = {{cWaveShapeParams::kShapeEQOnly, 2, -0.0315},
                           {cWaveShapeParams::kShapeEQOnly, 1229, 0.0},
                           {0, 2, -0.0315},
                           {8, 2, -0.0315},
                           {-3, 1229, 0.0}};
    for (const cCase& c : cases)
    {
        params.Shape = c.shape;
        shaper.Reset();
        const double cycles = double(c.k) / 4096;
        // Three windows of 4096 frames: the first two let the filter settle, and the gain is
        // measured over the third.
        cTestBlock all(3 * 4096, 2);
        for (uint32_t start = 0; start < all.view.frames; start += kBlock)
        {
            cTestBlock block(kBlock, 2);
            for (uint32_t i = 0; i < kBlock; ++i)
                block.At(i, 0) = block.At(i, 1) = float(std::sin(2.0 * std::numbers::pi * cycles * (start + i)));
            shaper.Process(info, block.view, nullptr);
            std::copy(block.samples.begin(), block.samples.end(), all.samples.begin() + start * 2);
        }
        const double gain = ToneAmplitude(all.samples, 2, 1, 2 * 4096, 4096, cycles);
        // 0 dB at the high tone also shows that the output gain is not applied to this shape; a
        // level of 0.5 would show as -6 dB.
        EXPECT_NEAR(ToDb(gain), c.db, 0.005) << c.shape << " at " << c.k;
    }
}

TEST_F(WaveShaperTest, DriveChangesRampTheGainsAcrossTheNextBlock)
{
    params.Shape = cWaveShapeParams::kShapeHard;
    params.Drive = 0.1f;
    params.Out = 1.0f;
    // Even at full drive this moves only 0.82 entries away from the middle of the table, while
    // clipping starts about 22.6 entries out.
    const float input = 0.001f; // inside the linear middle of "Hard"
    const float slope = 1.0f / 512.0f / std::exp2(-4.5f);
    // Sets the gains the ramp starts from and gives the tone filter its history; the output itself
    // isn't needed.
    RunConstant(input, input);
    params.Drive = 1.0f;
    cTestBlock block = RunConstant(input, input);

    // Input gain rises from 81.84 to 818.4 while the output gain falls from 0.485 to 0.35. Both
    // move in steps of 1/128 of the way, so frame 0 still has the old values and frame 127 is one
    // step short of the new ones.
    const float inFrom = 0.8f * 0.1f * 1023.0f, inTo = 0.8f * 1023.0f;
    const float outFrom = OutputGain(1.0f, 0.1f, 0.5f, 0.5f), outTo = OutputGain(1.0f, 1.0f, 0.5f, 0.5f);
    std::vector<float> shaped;
    for (uint32_t i = 0; i < kBlock; ++i)
        shaped.push_back(input * slope * (inFrom + (inTo - inFrom) * i / kBlock) *
                         (outFrom + (outTo - outFrom) * i / kBlock));
    // The tone section has run one block of the old level before.
    std::vector<float> history(kBlock, input * slope * inFrom * outFrom);
    // One call filters both blocks in a row, so the second half of the result starts with the
    // right history.
    history.insert(history.end(), shaped.begin(), shaped.end());
    const std::vector<float> expected = ThroughTone(history);
    for (uint32_t i = 0; i < kBlock; ++i)
        ASSERT_NEAR(block.At(i, 0), expected[kBlock + i], 1e-6f) << i;
}

TEST_F(WaveShaperTest, LoFiHandsTheBufferToTheCrusher)
{
    params.Shape = cWaveShapeParams::kShapeLoFi;
    params.Drive = 1.0f; // one bit
    params.Out = 1.0f;   // the lowest hold rate
    cTestBlock block(kBlock, 2);
    for (uint32_t i = 0; i < kBlock; ++i)
        block.At(i, 0) = block.At(i, 1) = 0.3f * std::sin(0.05f * i);
    // Copied before Process, which works in place, so that both crushers get the same input.
    cTestBlock crushed = block;
    shaper.Process(info, block.view, nullptr);

    // The controls run the other way round here: full Drive means the fewest bits and full Out the
    // lowest rate, both 0 for the crusher.
    cBitCrusherParams crusherParams{1, 0.0f, 0.0f};
    cBitCrusher crusher;
    crusher.params = &crusherParams;
    crusher.Process(crushed.view);
    std::vector<float> left;
    for (uint32_t i = 0; i < kBlock; ++i)
    {
        left.push_back(crushed.At(i, 0));
        EXPECT_EQ(std::fmod(std::fabs(crushed.At(i, 0)), 0.5f), 0.0f);
    }
    // The crushed samples go to the tone control as they are, without the output gain the table
    // shapes get.
    const std::vector<float> expected = ThroughTone(left);
    for (uint32_t i = 0; i < kBlock; ++i)
        ASSERT_NEAR(block.At(i, 0), expected[i], 1e-6f) << i;
}

TEST_F(WaveShaperTest, FormsRoundTrip)
{
    // The fractions are exact in binary and short in decimal, so they can come back from text bit
    // for bit.
    cWaveShapeParams written{1, cWaveShapeParams::kShapeZingy, 0.25f, 0.75f, 0.125f};
    const std::string xml = SaveRecordXml(written);
    EXPECT_NE(xml.find("Shape=\"Zingy\""), std::string::npos);
    EXPECT_NE(xml.find("Version=\"1\""), std::string::npos);
    cWaveShapeParams fromXml{};
    ASSERT_TRUE(LoadRecordXml(xml, fromXml));
    EXPECT_EQ(std::memcmp(&fromXml, &written, sizeof written), 0);

    // The five fields take 20 bytes. The current form, 0, adds a 4-byte version word, and legacy
    // form 2 has none.
    for (int legacy : {0, 2})
    {
        const std::vector<uint8_t> bytes = SaveRecordBinary(written, legacy);
        EXPECT_EQ(bytes.size(), legacy ? 20u : 24u);
        cWaveShapeParams read{};
        ASSERT_TRUE(LoadRecordBinary(bytes, read, legacy));
        EXPECT_EQ(std::memcmp(&read, &written, sizeof written), 0);
    }
    // A shape outside the list reads as the default one.
    written.Shape = 42;
    cWaveShapeParams read{};
    // The value 42 is written out unchanged; it is the load that replaces it.
    ASSERT_TRUE(LoadRecordBinary(SaveRecordBinary(written), read));
    EXPECT_EQ(read.Shape, cWaveShapeParams::kShapeSoft);

    struct cField
    {
        int32_t field;
        float value;
    };
    cWaveShapeParams p;
    for (cField f : {cField{cWaveShapeParams::kFieldDrive, 0.4f}, cField{cWaveShapeParams::kFieldBright, 0.6f},
                     cField{cWaveShapeParams::kFieldOut, 0.7f}})
    {
        p.SetParamFloat(f.field, f.value);
        EXPECT_EQ(p.GetParamFloat(f.field), f.value);
    }
    p.SetParamInt(cWaveShapeParams::kFieldShape, 7);
    EXPECT_EQ(p.Shape, 7);
    // An unknown field number reads as 0.
    EXPECT_EQ(p.GetParamFloat(9), 0.0f);
}

TEST(BitCrusherTest, StepsAndRounding)
{
    struct cCase
    {
        float bits;
        float in;
        float out;
    };
    // The step at Bits 1, which stands for 16 bits; at Bits 0 the step is 0.5. Values go to the
    // nearest step, and halves away from zero: 0.25 gives 0.5 and -0.25 gives -0.5.
    const float tiny = std::exp2(-16.0f);
    const cCase cases[] = {{0.0f, 0.2f, 0.0f},
                           {0.0f, -0.2f, 0.0f},
                           {0.0f, 0.25f, 0.5f},
                           {0.0f, 0.3f, 0.5f},
                           {0.0f, -0.25f, -0.5f},
                           {0.0f, 0.8f, 1.0f},
                           {1.0f, 0.3f, std::round(0.3f / tiny) * tiny},
                           {1.0f, 1.4f * tiny, tiny}};
    for (const cCase& c : cases)
    {
        // A frequency of 1 takes a new value at every frame, so only the rounding shows.
        cBitCrusherParams params{1, c.bits, 1.0f};
        cBitCrusher crusher;
        crusher.params = &params;
        cTestBlock block(4, 2, c.in);
        crusher.Process(block.view);
        EXPECT_EQ(block.At(3, 0), c.out) << c.bits << " " << c.in;
        EXPECT_EQ(block.At(3, 1), c.out);
    }
}

TEST(BitCrusherTest, HoldRateAndUntouchedChannels)
{
    struct cCase
    {
        float freq;
        double framesPerHold;
    };
    for (cCase c : {cCase{1.0f, 1.0}, cCase{0.0f, 82.85}})
    {
        cBitCrusherParams params{1, 1.0f, c.freq};
        cBitCrusher crusher;
        crusher.params = &params;
        const uint32_t frames = 128 * 100;
        // The ramp rises by 1/12800 per frame, more than the 2^-16 rounding step, so each newly
        // held value differs from the last and can be counted as a change.
        cTestBlock block(frames, 4);
        for (uint32_t i = 0; i < frames; ++i)
            for (uint32_t ch = 0; ch < 4; ++ch)
                block.At(i, ch) = float(i + 1) / frames;
        crusher.Process(block.view);
        int changes = 0;
        for (uint32_t i = 1; i < frames; ++i)
            changes += block.At(i, 0) != block.At(i - 1, 0);
        // The first hold has no change before it, hence the + 1. At frequency 0 the 12800 frames
        // hold about 154 values.
        EXPECT_NEAR(double(frames) / (changes + 1), c.framesPerHold, 0.5) << c.freq;
        // Channels beyond the first two keep the input, whose last frame is exactly 1.
        EXPECT_EQ(block.At(frames - 1, 2), 1.0f);
        EXPECT_EQ(block.At(frames - 1, 3), 1.0f);
    }

    // With these settings an enabled crusher would round 0.1 to 0, so an unchanged buffer proves
    // it was skipped.
    cBitCrusherParams off{0, 0.0f, 0.0f};
    cBitCrusher crusher;
    crusher.params = &off;
    cTestBlock block(8, 2, 0.1f);
    crusher.Process(block.view);
    EXPECT_EQ(block.samples, std::vector<float>(16, 0.1f));
}

TEST(BitCrusherTest, FormsRoundTripWithoutVersionWords)
{
    cBitCrusherParams written{1, 0.375f, 0.625f};
    cBitCrusherParams fromXml{};
    ASSERT_TRUE(LoadRecordXml(SaveRecordXml(written), fromXml));
    EXPECT_EQ(std::memcmp(&fromXml, &written, sizeof written), 0);
    const std::vector<uint8_t> bytes = SaveRecordBinary(written);
    // Three 4-byte fields and no version word, unlike the wave shaper's record.
    EXPECT_EQ(bytes.size(), 12u);
    cBitCrusherParams read{};
    ASSERT_TRUE(LoadRecordBinary(bytes, read));
    EXPECT_EQ(std::memcmp(&read, &written, sizeof written), 0);
    EXPECT_EQ(read.GetParamFloat(cBitCrusherParams::kFieldBits), 0.375f);
    EXPECT_EQ(read.GetParamInt(cBitCrusherParams::kFieldEnable), 1);
}
