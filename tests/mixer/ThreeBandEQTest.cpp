/*
 * Checks a three-band equaliser at two levels: the effect, with its parameters, events, patches
 * and on/off fades, and the filter core on its own. Effect tests post events first and then render
 * or drain, because a posted value takes hold when the queue is emptied. Frequency behaviour is
 * read from impulse responses, while the core tests compare sample streams that should match
 * exactly or within rounding. Parameters run from 0 to 1, with 0.5 as the flat gain.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "MixerTestUtil.h"
#include "mixer/Effect3BandEQ.h"
#include "mixer/ThreeBandEQ.h"

using namespace MixerTest;

namespace
{
class ThreeBandEQ : public testing::Test
{
protected:
    // A failed ASSERT leaves just this helper, not the test that called it, so the test goes on
    // and reports its later failures too.
    void Set(uint32_t id, float value) { ASSERT_TRUE(effect.PostEvent(MakeSetFloatEvent(id, value))); }
    void SetInt(uint32_t id, int32_t value) { ASSERT_TRUE(effect.PostEvent(MakeSetIntEvent(id, value))); }

    // Sends a single 1 followed by zeros and returns the left output. The filter's memory is not
    // cleared first, so a clean response needs an instance that has not yet processed sound.
    std::vector<float> Impulse(cEffect3BandEQ& eq, uint32_t frames = 16384)
    {
        return RunSignal([&](const cAudioProcessInfo& info, cAudioBuffer& b) { eq.Process(info, b); },
                         [](uint32_t f) { return f == 0 ? 1.0f : 0.0f; }, frames);
    }

    // Declared before the effect, which is built with its address and is destroyed first.
    cEffect3BandEQPackage package;
    cEffect3BandEQ effect{&package};
};
} // namespace

TEST_F(ThreeBandEQ, DefaultsAreFlatWithinTheGainApproximation)
{
    EXPECT_FALSE(effect.IsEnabled());
    for (uint32_t id = cEffect3BandEQ::kParamLowFreq; id <= cEffect3BandEQ::kParamHighGain; ++id)
        EXPECT_EQ(effect.GetParamFloat(id), 0.5f) << id;
    SetInt(cEffect3BandEQ::kParamEnable, 1);
    const auto impulse = Impulse(effect);
    // Steps of a constant ratio spread the 73 test points evenly over the octaves. The 0.07 dB
    // allowed is about 0.8 percent in amplitude.
    for (double hz = 20.0; hz < 20000.0; hz *= 1.1)
        EXPECT_NEAR(ResponseDb(impulse, hz), 0.0, 0.07) << hz;
}

TEST_F(ThreeBandEQ, MidBoostPeaksWhereTheMappingPutsIt)
{
    SetInt(cEffect3BandEQ::kParamEnable, 1);
    Set(cEffect3BandEQ::kParamMidGain, 1.0f);
    const auto impulse = Impulse(effect);
    double bestHz = 0.0, bestDb = -100.0;
    // Searches in 1 Hz steps around the expected centre, with the mid frequency left at its
    // default of 0.5. The 2 percent tolerance below accepts a peak from about 620 to 645 Hz.
    for (double hz = 300.0; hz < 1500.0; hz += 1.0)
    {
        const double dB = ResponseDb(impulse, hz);
        if (dB > bestDb)
            bestDb = dB, bestHz = hz;
    }
    EXPECT_NEAR(bestDb, 15.0, 0.1);
    EXPECT_NEAR(bestHz, 632.4, 632.4 * 0.02);
}

TEST_F(ThreeBandEQ, ShelvesBoostTheirEnds)
{
    const struct
    {
        uint32_t id;
        double lowHz, highHz; // the boosted end, the flat end
    } cases[] = {
        {cEffect3BandEQ::kParamLowGain, 20.0, 15000.0},
        {cEffect3BandEQ::kParamHighGain, 20000.0, 40.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        // A new effect per case keeps the previous case's boost and filter memory out of this
        // response.
        cEffect3BandEQ eq(&package);
        eq.SetEnabled(true);
        eq.PostEvent(MakeSetFloatEvent(c.id, 1.0f));
        const auto impulse = Impulse(eq);
        EXPECT_GT(ResponseDb(impulse, c.lowHz), 11.0);
        EXPECT_NEAR(ResponseDb(impulse, c.highHz), 0.0, 1.0);
    }
}

TEST_F(ThreeBandEQ, GainCompensationDividesByHalfTheLargestBoost)
{
    const struct
    {
        uint32_t id;
        float divisor; // gain(7.5 dB) for a low boost, gain(3.75 dB) for a high one
    } cases[] = {
        {cEffect3BandEQ::kParamLowGain, 2.47695f},
        {cEffect3BandEQ::kParamHighGain, 1.61561f},
        {cEffect3BandEQ::kParamMidGain, 2.47695f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        cEffect3BandEQ plain(&package), compensated(&package);
        for (cEffect3BandEQ* eq : {&plain, &compensated})
        {
            eq->SetEnabled(true);
            eq->PostEvent(MakeSetFloatEvent(c.id, 1.0f));
        }
        // The one difference between the twins, so dividing their outputs sample by sample leaves
        // the compensation divisor. The exact factor for 7.5 dB is 2.371; the table's 2.47695
        // follows the effect's approximate conversion, so changing that conversion means changing
        // these constants.
        compensated.PostEvent(MakeSetIntEvent(cEffect3BandEQ::kParamGainComp, 1));
        // The first outputs, before rounding in the feedback paths drifts.
        const auto a = Impulse(plain, 128);
        const auto b = Impulse(compensated, 128);
        for (uint32_t f = 0; f < 2; ++f)
            EXPECT_NEAR(a[f] / b[f], c.divisor, 2e-5f) << f;
    }
    // Cuts never raise the output.
    cEffect3BandEQ cut(&package);
    cut.SetEnabled(true);
    cut.PostEvent(MakeSetFloatEvent(cEffect3BandEQ::kParamLowGain, 0.0f));
    cut.PostEvent(MakeSetIntEvent(cEffect3BandEQ::kParamGainComp, 1));
    // The output is ignored: rendering makes the effect take its queued events, so that the output
    // gain read below reflects them.
    Impulse(cut, 128);
    cEffect3BandEQ uncompensatedCut(&package);
    uncompensatedCut.SetEnabled(true);
    uncompensatedCut.PostEvent(MakeSetFloatEvent(cEffect3BandEQ::kParamLowGain, 0.0f));
    Impulse(uncompensatedCut, 128);
    EXPECT_EQ(cut.GetCore().GetOutputGain(), uncompensatedCut.GetCore().GetOutputGain());
}

TEST_F(ThreeBandEQ, SwitchingCrossfadesOverOneBlock)
{
    auto manager = MakePausedAudioManager();
    ASSERT_NE(manager, nullptr);
    const auto signal = [](uint32_t f) { return 0.5f * std::sin(0.05f * float(f)); };
    // The same unit without a scratch buffer gives the processed signal alone.
    for (bool on : {true, false})
    {
        SCOPED_TRACE(on);
        cEffect3BandEQ faded(&package);
        faded.PostEvent(MakeSetFloatEvent(cEffect3BandEQ::kParamLowGain, 1.0f));
        if (!on)
            faded.SetEnabled(true);
        // Two blocks of history under the old state. When switching off, this fills the filter's
        // memory, which the fade-out then continues from.
        RunSignal([&](const cAudioProcessInfo& info, cAudioBuffer& b) { faded.Process(info, b); }, signal, 256);
        faded.PostEvent(MakeSetIntEvent(cEffect3BandEQ::kParamEnable, on ? 1 : 0));
        cStereoBlock block;
        // The signal goes on at frame 256, where the history ended, so the switch is the only
        // change the block contains.
        for (uint32_t f = 0; f < kBlock; ++f)
            block.L(f) = block.R(f) = signal(256 + f);
        // Processing overwrites the block in place, so the dry input is copied beforehand.
        const cStereoBlock dry = block;
        faded.Process(MakeInfo(), block.buffer);

        // The processed signal of that block: a twin with the same history
        // (none while switched off), without a scratch buffer to fade with.
        cEffect3BandEQ twin(&package);
        twin.PostEvent(MakeSetFloatEvent(cEffect3BandEQ::kParamLowGain, 1.0f));
        twin.SetEnabled(true);
        // With the manager gone there is no pool to lend a scratch buffer, so the twin's output
        // has no fade mixed in.
        manager.reset();
        // When switching on, the twin starts fresh at frame 256 and renders 128 frames, so wet
        // index 0 matches block frame 0. When switching off, it renders 384 frames from the start,
        // and block frame 0 is at wet index 256.
        const uint32_t skipped = on ? 256 : 0;
        const auto wet = RunSignal([&](const cAudioProcessInfo& info, cAudioBuffer& b) { twin.Process(info, b); },
                                   [&](uint32_t f) { return signal(f + skipped); }, 256 + kBlock - skipped);
        // Restored for the next pass, whose effect needs the pool again to crossfade.
        manager = MakePausedAudioManager();
        for (uint32_t f = 0; f < kBlock; ++f)
        {
            // The ramp goes from 0 at frame 0 through 0.5 at frame 64 to 127/128 at the last
            // frame; full weight is reached with the next block.
            const float w = float(f) / float(kBlock); // the processed share
            const float share = on ? w : 1.0f - w;
            ASSERT_NEAR(block.L(f), dry.L(f) * (1.0f - share) + wet[256 - skipped + f] * share, 1e-5f) << f;
        }
    }
}

// The channels run side by side, two frames at a time: neither may reach
// the other, and how a stream is cut into blocks (odd lengths included)
// must not change a sample.
TEST(ThreeBandEQCore, ChannelsStayApartWhateverTheBlocks)
{
    constexpr uint32_t kFrames = 1000;
    std::vector<float> both(kFrames * 2), leftOnly(kFrames * 2, 0.0f);
    for (uint32_t f = 0; f < kFrames; ++f)
    {
        // The click at frame 3 falls on the second frame of a pair and gives the left channel a
        // sharp edge that would show up if it leaked into the right.
        both[f * 2] = leftOnly[f * 2] = 0.5f * std::sin(0.031f * float(f)) + (f == 3 ? 0.4f : 0.0f);
        both[f * 2 + 1] = 0.3f * std::sin(0.17f * float(f) + 1.0f);
    }
    // The samples are taken by value and the filter is new, so runs share neither data nor memory.
    const auto run = [](std::vector<float> samples, uint32_t blockFrames) {
        cThreeBandEQ eq;
        // Frequencies are given as a fraction of the sample rate: 120 Hz becomes about 0.0027.
        eq.SetLowShelf(120.0f / 44100.0f, 9.0f);
        eq.SetMidPeak(900.0f / 44100.0f, -6.0f, 1.5f);
        eq.SetHighShelf(5000.0f / 44100.0f, 4.0f);
        // The last block takes the remainder: 1000 frames in threes end with a single frame, and
        // blocks of 999 leave one as well.
        for (uint32_t f = 0; f < kFrames; f += blockFrames)
            eq.Process(samples.data() + f * 2, std::min(blockFrames, kFrames - f));
        return samples;
    };
    const std::vector<float> whole = run(both, kFrames);
    for (uint32_t blockFrames : {1u, 3u, 128u, 999u})
        EXPECT_EQ(run(both, blockFrames), whole) << blockFrames;
    // Blocks of 7 differ from the reference run too, so the exact match below covers both the
    // missing right channel and the odd block length.
    const std::vector<float> alone = run(leftOnly, 7);
    for (uint32_t f = 0; f < kFrames; ++f)
    {
        ASSERT_EQ(alone[f * 2], whole[f * 2]) << f;
        ASSERT_EQ(alone[f * 2 + 1], 0.0f) << f;
    }
}

// The filter runs two frames a step, the second frame's stages written in
// terms of the step before: a stream one frame later meets the other half
// of every step, and must come out as the same filter's output, one frame
// later, but for float rounding.
TEST(ThreeBandEQCore, AStreamOneFrameLaterComesOutTheSame)
{
    struct cCase
    {
        float lowHz, lowDb, midHz, midDb, octaves, highHz, highDb;
    };
    const cCase cases[] = {{120.0f, 9.0f, 900.0f, -6.0f, 1.5f, 5000.0f, 4.0f},
                           {60.0f, -30.0f, 300.0f, 12.0f, 0.5f, 2000.0f, 30.0f},
                           {200.0f, 30.0f, 3000.0f, -12.0f, 3.0f, 12000.0f, -30.0f}};
    constexpr uint32_t kFrames = 6000;
    // One frame longer, with silence in front, so input frame 0 becomes frame 1 here and moves
    // from the first half of a step to the second.
    std::vector<float> input(kFrames * 2), later((kFrames + 1) * 2, 0.0f);
    uint32_t noise = 7u;
    for (uint32_t f = 0; f < kFrames; ++f)
    {
        // Unsigned arithmetic wraps by definition, so the noise is the same on each run.
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits give 0 to 16777215; subtracting 8388608 and dividing by it maps them to
        // -1 up to just under 1.
        const float n = float(int32_t(noise >> 8) - (1 << 23)) / float(1 << 23);
        input[f * 2] = later[f * 2 + 2] = 0.4f * std::sin(0.013f * float(f)) + 0.1f * n;
        input[f * 2 + 1] = later[f * 2 + 3] = 0.3f * std::sin(0.21f * float(f)) - 0.2f * n;
    }
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.lowDb);
        const auto run = [&](std::vector<float> samples) {
            cThreeBandEQ eq;
            eq.SetLowShelf(c.lowHz / 44100.0f, c.lowDb);
            eq.SetMidPeak(c.midHz / 44100.0f, c.midDb, c.octaves);
            eq.SetHighShelf(c.highHz / 44100.0f, c.highDb);
            eq.Process(samples.data(), uint32_t(samples.size() / 2));
            return samples;
        };
        const std::vector<float> out = run(input), outLater = run(later);
        double largest = 0.0, peak = 0.0;
        for (size_t i = 0; i < out.size(); ++i)
        {
            // One stereo frame is two floats, hence the offset of 2. The later output has two more
            // values than out, so the index stays inside it.
            largest = std::max(largest, std::fabs(double(out[i]) - double(outLater[i + 2])));
            peak = std::max(peak, std::fabs(double(out[i])));
        }
        EXPECT_GT(peak, 0.1);
        // The bound scales with the loudest output because the cases range from deep cuts to 30 dB
        // boosts: a peak of 2 allows a difference of 0.0002.
        EXPECT_LT(largest, 1e-4 * peak);
    }
}

TEST_F(ThreeBandEQ, DisabledLeavesTheBufferUntouched)
{
    // A strong boost is waiting, so the block would visibly change if the disabled effect still
    // filtered it.
    effect.PostEvent(MakeSetFloatEvent(cEffect3BandEQ::kParamMidGain, 1.0f));
    cStereoBlock block;
    // The right channel climbs to 127, far outside -1 to 1, so clipping would be caught as well as
    // filtering.
    for (uint32_t f = 0; f < kBlock; ++f)
        block.L(f) = std::sin(float(f)), block.R(f) = float(f);
    const std::vector<float> before = block.samples;
    effect.Process(MakeInfo(), block.buffer);
    EXPECT_EQ(block.samples, before);
}

// Values outside 0..1 put bands where their formulas give NaN coefficients.
TEST_F(ThreeBandEQ, OutOfRangeValuesAreHeldToTheirRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SetInt(cEffect3BandEQ::kParamEnable, 1);
    Set(cEffect3BandEQ::kParamMidFreq, 7.0f);
    Set(cEffect3BandEQ::kParamMidWidth, -3.0f);
    Set(cEffect3BandEQ::kParamHighGain, nan);
    // The getters show applied values, so the queue has to be emptied before they are read.
    effect.DrainEvents();
    EXPECT_EQ(effect.GetParamFloat(cEffect3BandEQ::kParamMidFreq), 1.0f);
    EXPECT_EQ(effect.GetParamFloat(cEffect3BandEQ::kParamMidWidth), 0.0f);
    // A NaN cannot be clamped to either end; sent as an event it leaves the gain at its default.
    EXPECT_EQ(effect.GetParamFloat(cEffect3BandEQ::kParamHighGain), 0.5f);
    for (float v : Impulse(effect, 4096))
        ASSERT_TRUE(std::isfinite(v));

    ASSERT_TRUE(LoadXML("<Root FileVersion=\"1.0\" Enable=\"1\" GainComp=\"1\" LowFreq=\"-1e30\" LowGain=\"9\" "
                        "MidFreq=\"0.25\" MidWidth=\"1e38\" MidGain=\"nan\" HighFreq=\"2\" HighGain=\"0.75\"/>",
                        [&](Base::cSerialise& s) { EXPECT_TRUE(effect.Serialise(s)); }));
    // Listed in id order from kParamLowFreq. Values beyond the range land on the nearer end, such
    // as 9 on 1, and those inside pass unchanged. The NaN mid gain loads as 0, unlike the NaN
    // event above, which left 0.5.
    const float expected[] = {0.0f, 1.0f, 0.25f, 1.0f, 0.0f, 1.0f, 0.75f};
    for (uint32_t i = 0; i < 7; ++i)
        EXPECT_EQ(effect.GetParamFloat(cEffect3BandEQ::kParamLowFreq + i), expected[i]) << i;
    // The same instance runs on with its earlier filter memory, so this also shows that the loaded
    // settings keep that memory finite.
    for (float v : Impulse(effect, 4096))
        ASSERT_TRUE(std::isfinite(v));
}

TEST_F(ThreeBandEQ, PatchRoundTripAndEvents)
{
    SetInt(cEffect3BandEQ::kParamEnable, 1);
    SetInt(cEffect3BandEQ::kParamGainComp, 1);
    // 0.125 is exact in binary and differs from the default of 0.5, so the comparison below shows
    // that the value really came from the patch.
    Set(cEffect3BandEQ::kParamHighFreq, 0.125f);
    Set(cEffect3BandEQ::kParamEnable, 0.0f); // a float event for an int id changes nothing
    // Applies the posted changes before saving; otherwise the patch could hold the old values.
    effect.DrainEvents();
    EXPECT_EQ(effect.GetParamInt(cEffect3BandEQ::kParamEnable), 1);
    const std::string saved = SaveXML([&](Base::cSerialise& s) { effect.Serialise(s); });
    cEffect3BandEQ loaded(&package);
    ASSERT_TRUE(LoadXML(saved, [&](Base::cSerialise& s) { loaded.Serialise(s); }));
    // Both getters are compared for each id, whatever its type, so a float id's integer reading
    // has to match too.
    for (uint32_t id = 0; id <= 8; ++id)
    {
        EXPECT_EQ(loaded.GetParamFloat(id), effect.GetParamFloat(id)) << id;
        EXPECT_EQ(loaded.GetParamInt(id), effect.GetParamInt(id)) << id;
    }
}
