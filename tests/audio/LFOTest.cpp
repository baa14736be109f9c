/*
 * Checks the LFO against values worked out by hand: its rate, shapes, fade-in, synchronisation and
 * stored forms. A test sets the parameters, calls Trigger to start a note and then Process with
 * the elapsed seconds, which moves the phase on and returns the value there. At a rate of 1 Hz
 * those seconds equal the phase, which keeps the expected numbers simple. In beat sync the phase
 * comes from the transport clock in the process info instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/AudioBuffer.h"
#include "audio/LFO.h"
#include "base/FastMath.h"
#include "base/File.h"

namespace
{
// One block of 128 samples, about 2.9 ms.
constexpr float kBlockSeconds = 128.0f / 44100.0f;

// The LFO holds a pointer to the fixture's params, so a test can change a field between two calls
// and the next Process sees it. The math tables are shared by the whole suite and filled once
// before its first test.
class LFOTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { InitFastMathTables(); }

    LFOTest() { lfo.params = &params; }

    cLFOParams params;
    cLFO lfo;
    cAudioProcessInfo info; // the block's time and transport
};

// The parameters as bytes. The legacy version has to be set on the stream before serialising,
// because it chooses the form: 0 writes the current one, any of the others used here the older one
// without a version word.
std::vector<uint8_t> Written(cLFOParams& params, int legacyPatchVersion)
{
    File::cFileMemoryWrite out;
    out.SetLegacyPatchVersion(legacyPatchVersion);
    EXPECT_TRUE(params.SerialiseBinary(out));
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetLength());
}
} // namespace

TEST_F(LFOTest, RateKnobInCyclesCountedOverManyBlocks)
{
    params.SetParamFloat(cLFOParams::kFieldRate, 0.5f);
    EXPECT_FLOAT_EQ(params.Rate, 2.5f);
    EXPECT_NEAR(params.GetParamFloat(cLFOParams::kFieldRate), 0.5f, 1e-6f);
    params.Shape = cLFOParams::kShapeSawUp;
    params.Sync = cLFOParams::kSyncKey;
    lfo.Trigger(info);
    int wraps = 0;
    float previous = 0.0f;
    // 44100 * 8 / 128 gives 2756 whole blocks, 7.9993 s, so 2.5 Hz makes very nearly 20 cycles.
    const int blocks = 44100 * 8 / 128; // about 8 s
    for (int i = 0; i < blocks; ++i)
    {
        const float value = lfo.Process(info, nullptr, kBlockSeconds);
        // A rising saw falls only where it wraps, so each drop counts one cycle. Errors that add
        // up from block to block would show in the total, which may be off by one for the cycle
        // under way at the end.
        wraps += value < previous;
        previous = value;
    }
    EXPECT_NEAR(wraps, 2.5 * blocks * kBlockSeconds, 1.0);
}

TEST_F(LFOTest, EveryShapeAtChosenPhases)
{
    struct cCase
    {
        int32_t shape;
        float phase;
        float value;
    };
    // Values run from 0 to 1, not -1 to 1: the sine rests at 0.5, and the triangle climbs to 1 at
    // half the cycle, so at 0.875 it is back down to 2 * (1 - 0.875) = 0.25.
    const cCase cases[] = {
        {cLFOParams::kShapeSine, 0.25f, 1.0f},       {cLFOParams::kShapeSine, 0.75f, 0.0f},
        {cLFOParams::kShapeSine, 0.5f, 0.5f},        {cLFOParams::kShapeSquare, 0.5f, 0.0f},
        {cLFOParams::kShapeSquare, 0.625f, 1.0f},    {cLFOParams::kShapeSquare, 0.25f, 0.0f},
        {cLFOParams::kShapeSawUp, 0.375f, 0.375f},   {cLFOParams::kShapeSawDown, 0.375f, 0.625f},
        {cLFOParams::kShapeTriangle, 0.25f, 0.5f},   {cLFOParams::kShapeTriangle, 0.5f, 1.0f},
        {cLFOParams::kShapeTriangle, 0.875f, 0.25f}, {99, 0.5f, 0.0f}, // unknown shapes keep the value
    };
    for (const cCase& c : cases)
    {
        params.Shape = c.shape;
        params.Sync = cLFOParams::kSyncKey;
        params.Rate = 1.0f;
        // With key sync the trigger sets the phase back to 0, so no case depends on the one before
        // it.
        lfo.Trigger(info);
        // At 1 Hz from phase 0 the elapsed seconds are the phase.
        EXPECT_NEAR(lfo.Process(info, nullptr, c.phase), c.value, 2e-3f) << c.shape << " at " << c.phase;
        EXPECT_FLOAT_EQ(lfo.GetPhase(), c.phase);
    }
}

TEST_F(LFOTest, RandomShapesDrawOnTriggerAndOnEachWrap)
{
    params.Shape = cLFOParams::kShapeRandomStep;
    params.Sync = cLFOParams::kSyncKey;
    params.Rate = 1.0f;
    lfo.Trigger(info);
    const float first = lfo.Process(info, nullptr, 0.25f);
    // The phase is now 0.5, still in the same cycle, so the step must be held exactly.
    EXPECT_EQ(lfo.Process(info, nullptr, 0.25f), first);
    const float second = lfo.Process(info, nullptr, 0.75f); // wraps to 0.25
    EXPECT_NE(second, first);
    EXPECT_GE(second, 0.0f);
    EXPECT_LT(second, 1.0f);
    lfo.Trigger(info);
    EXPECT_NE(lfo.Process(info, nullptr, 0.1f), second);

    // The ramp runs a straight line from its start to a new target per cycle.
    params.Shape = cLFOParams::kShapeRandomRamp;
    lfo.Trigger(info);
    const float atQuarter = lfo.Process(info, nullptr, 0.25f);
    // Three values a quarter of a cycle apart lie on one line when both differences are equal. The
    // phase ends at 0.75, so no wrap comes between them.
    const float atHalf = lfo.Process(info, nullptr, 0.25f);
    const float atThreeQuarters = lfo.Process(info, nullptr, 0.25f);
    EXPECT_NEAR(atThreeQuarters - atHalf, atHalf - atQuarter, 1e-5f);
    // Goes back one more quarter to phase 0, where the ramp began; that start is a random draw and
    // so lies in the same range as a step.
    const float start = atQuarter - (atHalf - atQuarter);
    EXPECT_GE(start, 0.0f);
    EXPECT_LT(start, 1.0f);
}

TEST_F(LFOTest, DelayFadesTheDepthIn)
{
    // The knob is squared and scaled by 25 s, so the square root of 2 / 25 gives a delay of 2 s.
    params.SetParamFloat(cLFOParams::kFieldDelay, std::sqrt(2.0f / 25.0f));
    EXPECT_NEAR(params.Delay, 2.0f, 1e-5f);
    params.Amount = 0.8f;
    params.Rate = 1.0f;
    params.Sync = cLFOParams::kSyncKey;
    lfo.Trigger(info);
    lfo.Process(info, nullptr, 0.5f);
    // A quarter of the 2 s has passed, so the depth is a quarter of the amount: 0.8 * 0.25 = 0.2.
    // Another 0.5 s brings it to 0.4.
    EXPECT_NEAR(lfo.GetDepth(), 0.2f, 1e-5f);
    lfo.Process(info, nullptr, 0.5f);
    EXPECT_NEAR(lfo.GetDepth(), 0.4f, 1e-5f);
    // The offsets are rate first, then amount. After 2.5 s the fade is over and the depth is the
    // full 0.8 + 0.2.
    const float amountOffset[2] = {0.0f, 0.2f};
    lfo.Process(info, amountOffset, 1.5f);
    EXPECT_FLOAT_EQ(lfo.GetDepth(), 1.0f);
}

TEST_F(LFOTest, ZeroRateGivesNothingAndTouchesNothing)
{
    params.Amount = 1.0f;
    params.Rate = 1.0f;
    params.Shape = cLFOParams::kShapeSawUp;
    params.Sync = cLFOParams::kSyncKey;
    lfo.Trigger(info);
    lfo.Process(info, nullptr, 0.3f);
    params.Rate = 0.0f;
    EXPECT_EQ(lfo.Process(info, nullptr, 0.3f), 0.0f);
    EXPECT_EQ(lfo.GetDepth(), 0.0f);
    // The phase stays where the 0.3 s before had left it, so a rate raised again later continues
    // from there.
    EXPECT_FLOAT_EQ(lfo.GetPhase(), 0.3f);
}

TEST_F(LFOTest, KeySyncRestartsFreeRunningCarriesOn)
{
    params.Shape = cLFOParams::kShapeSawUp;
    params.Rate = 1.0f;
    params.Sync = cLFOParams::kSyncKey;
    lfo.Trigger(info);
    lfo.Process(info, nullptr, 0.4f);
    lfo.Trigger(info);
    EXPECT_EQ(lfo.GetPhase(), 0.0f);

    // A free LFO triggered again carries on as if it had run since the
    // reference time its voice stamped at the release.
    params.Sync = cLFOParams::kSyncOff;
    lfo.Process(info, nullptr, 0.4f);
    lfo.SetReferenceTime(1000.0);
    info.timeSeconds = 1000.25;
    lfo.Trigger(info);
    // The phase of 0.4 moves on by the 0.25 s between the reference time and the trigger, at 1 Hz,
    // to 0.65.
    EXPECT_NEAR(lfo.GetPhase(), 0.65f, 1e-6f);
}

TEST_F(LFOTest, BeatSyncFollowsTheTransportClock)
{
    info.transport.barsPerTick = 1.0f / 1024.0f;
    params.Shape = cLFOParams::kShapeSawUp;
    params.Sync = cLFOParams::kSyncBeat;
    params.BeatRate = 4; // "1/4": one cycle per beat in 4/4
    struct cCase
    {
        int32_t ticks;
        float phase;
    };
    // The clock runs on while stopped and is negative during a count-in.
    const cCase cases[] = {{0, 0.0f}, {64, 0.25f}, {256 * 7 + 128, 0.5f}, {-64, 0.75f}, {-1024, 0.0f}};
    for (const cCase& c : cases)
    {
        info.transport.clock = c.ticks;
        // The 100 s passed in must have no effect, as the phase is taken from the clock alone.
        EXPECT_NEAR(lfo.Process(info, nullptr, 100.0f), c.phase, 1e-6f) << c.ticks;
    }
    // A rate offset of 1 moves eight steps, clamped at "2": one cycle per two bars.
    info.transport.clock = 512;
    const float up[2] = {1.0f, 0.0f};
    // 512 ticks are half a bar, a quarter of the two-bar cycle.
    EXPECT_NEAR(lfo.Process(info, up, kBlockSeconds), 0.25f, 1e-6f);
    // In 3/4 "1/4" makes four cycles per three beats.
    info.transport.barsPerTick = 1.0f / 768.0f;
    info.transport.clock = 96;
    // The bar is now 768 ticks and a cycle a quarter of it, 192, so 96 ticks are half a cycle.
    EXPECT_NEAR(lfo.Process(info, nullptr, kBlockSeconds), 0.5f, 1e-6f);
}

TEST_F(LFOTest, FormsRoundTripAndVersionOneBeatRatesTranslate)
{
    // Rate and delay are compared exactly after the trip, since the floats are stored as their
    // bits.
    params = {cLFOParams::kShapeTriangle, 4.41f, 4, 0.5f, 1.25f, cLFOParams::kSyncBeat};
    for (int legacy : {0, 1, 2})
    {
        const std::vector<uint8_t> bytes = Written(params, legacy);
        // Six fields of four bytes make 24; the current form puts a version word before them,
        // making 28.
        EXPECT_EQ(bytes.size(), legacy ? 24u : 28u);
        File::cFileMemoryRead in(bytes.data(), int(bytes.size()));
        in.SetLegacyPatchVersion(legacy);
        cLFOParams read;
        ASSERT_TRUE(read.SerialiseBinary(in));
        EXPECT_EQ(read.Shape, params.Shape);
        EXPECT_EQ(read.Rate, params.Rate);
        EXPECT_EQ(read.Amount, params.Amount);
        EXPECT_EQ(read.Delay, params.Delay);
        EXPECT_EQ(read.Sync, params.Sync);
        // Without a version word the section is version 1: the old "1" is "1" at 7.
        EXPECT_EQ(read.BeatRate, legacy ? 7 : 4) << legacy;
    }

    struct cCase
    {
        int32_t stored;
        int32_t read;
    };
    // A number no entry has reads as the default.
    const cCase version1[] = {{0, 0}, {1, 2}, {2, 4}, {3, 6}, {4, 7}, {5, 8}, {6, 6}, {-1, 0}};
    for (const cCase& c : version1)
    {
        // The version word 1, then shape, rate and the beat rate under test, so the old number
        // sits at index 3.
        const uint32_t words[7] = {1, 0, 0, uint32_t(c.stored), 0, 0, 0};
        File::cFileMemoryRead in(reinterpret_cast<const uint8_t*>(words), sizeof words);
        cLFOParams read;
        ASSERT_TRUE(read.SerialiseBinary(in));
        EXPECT_EQ(read.BeatRate, c.read) << c.stored;
    }

    // A short stream reads nothing.
    const uint32_t cut[3] = {2, 1, 0};
    File::cFileMemoryRead in(reinterpret_cast<const uint8_t*>(cut), sizeof cut);
    cLFOParams untouched;
    EXPECT_FALSE(untouched.SerialiseBinary(in));
    EXPECT_EQ(untouched.Shape, cLFOParams::kShapeSine);
}
