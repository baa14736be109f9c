/*
 * Drives a chorus and delay engine block by block and checks its output against echo positions,
 * gains and sample values worked out from the settings or by a small reference model. The tests
 * share a fixture that owns the settings, the engine and the process info; a test edits the
 * settings in place and the engine reads them through its pointer. Lines and sweep live on from
 * one run to the next, so a test calls Reset where an earlier run's sound would spoil the next.
 * Other tests check knob mappings and saved forms, or compare renders bit by bit across block
 * lengths and vector widths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "audio/ChorusDelay.h"
#include "audio/RecordForms.h"
#include "audio/SignalMeasure.h"
#include "WideVectorsComparison.h"
#include "base/FastMath.h"

namespace
{
constexpr uint32_t kChorusBlock = 128;

class ChorusDelayTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { InitFastMathTables(); }

    ChorusDelayTest()
    {
        params.Enable = 1;
        params.DFeedback = 0.0f;
        params.DAmount = 0.5f; // wet and dry both at full
        engine.params = &params;
    }

    // Feeds an impulse (left, right) at frame 0 and returns frames of output,
    // block by block with the buffer as input and output.
    cTestBlock Impulse(uint32_t frames, float left, float right, const float* chorusSums = nullptr,
                       const float* delaySums = nullptr)
    {
        cTestBlock all(frames, 2);
        all.At(0, 0) = left;
        all.At(0, 1) = right;
        for (uint32_t start = 0; start < frames; start += kChorusBlock)
        {
            cAudioBuffer view;
            // The view points straight into the interleaved samples, so Process overwrites the
            // impulse with its output. The last view may be shorter than the 128 frames info was
            // made for: 44356 frames leave a block of 68.
            view.Describe(kAudioFormatFloat, std::min(kChorusBlock, frames - start), 2, &all.At(start, 0));
            level = engine.Process(info, view, view, chorusSums, delaySums);
        }
        return all;
    }

    // Frames after 0 at which a channel is not silent.
    static std::vector<uint32_t> Echoes(cTestBlock& block, uint32_t channel)
    {
        std::vector<uint32_t> frames;
        // Frame 0 is left out because the dry impulse itself sounds there. The comparison is
        // exact, so even a tiny residue between echoes would be listed and fail a test.
        for (uint32_t i = 1; i < block.view.frames; ++i)
            if (block.At(i, channel) != 0.0f)
                frames.push_back(i);
        return frames;
    }

    cAudioProcessInfo info = MakeProcessInfo(kChorusBlock);
    // The engine keeps a pointer to these settings, so a change made here counts from the next
    // Process call on. Declared before the engine, they also outlive it.
    cChorusDelayParams params;
    cChorusDelay engine{1.0f};
    float level = 0.0f;
};
} // namespace

// One second at 44100 Hz plus 4 frames. The longest delay is one frame less, 44103, as the case
// without a tempo below shows.
TEST_F(ChorusDelayTest, LinesHoldOneSecondAndFourFrames) { EXPECT_EQ(engine.GetLineFrames(), 44104); }

TEST_F(ChorusDelayTest, DelayTimesMeasuredWithAnImpulse)
{
    struct cCase
    {
        const char* what;
        int32_t sync;
        float tempo;
        int32_t beatTime;
        float time;
        uint32_t echo;
    };
    // A quarter note at 120 bpm lasts 0.5 s, or 22050 frames. A half note at 40 bpm lasts 3 s and
    // is halved until it fits the line: 1.5 s, then 0.75 s, or 33075 frames. A sixteenth at 240
    // bpm is 2756.25 frames, rounded to 2756. Unsynced, the time is a share of the line, 0.5 *
    // 44104 = 22052, and at least one frame.
    const cCase cases[] = {
        {"tempo 120, 1/4", 1, 120.0f, 3, 0.0f, 22050},
        {"tempo 40, 1/2: 3 s halved twice", 1, 40.0f, 5, 0.0f, 33075},
        {"tempo 240, 1/16", 1, 240.0f, 0, 0.0f, 2756},
        {"no tempo: the whole line", 1, 0.0f, 3, 0.0f, 44103},
        {"free, half the line", 0, 120.0f, 3, 0.5f, 22052},
        {"free, zero: one frame", 0, 120.0f, 3, 0.0f, 1},
    };
    for (const cCase& c : cases)
    {
        params.Type = cChorusDelayParams::kTypeDelay;
        params.Sync = c.sync;
        params.DBeatTime = c.beatTime;
        params.DTime = c.time;
        info.transport.tempo = c.tempo;
        // Without this, an echo still waiting in the line from the case before would come out in
        // this run and add a second entry to the list.
        engine.Reset();
        // Long enough to hold the latest echo, at 44103. The right impulse is half the left one,
        // so swapped or mixed channels would show in the level checked at the echo.
        cTestBlock out = Impulse(44100 + 256, 1.0f, 0.5f);
        EXPECT_EQ(Echoes(out, 0), std::vector<uint32_t>{c.echo}) << c.what;
        EXPECT_EQ(Echoes(out, 1), std::vector<uint32_t>{c.echo}) << c.what;
        EXPECT_EQ(out.At(c.echo, 1), 0.5f) << c.what;
        EXPECT_EQ(out.At(0, 0), 1.0f) << c.what;
        EXPECT_EQ(level, 1.0f);
    }
}

TEST_F(ChorusDelayTest, TimeOffsetsAlwaysLengthen)
{
    params.Type = cChorusDelayParams::kTypeDelay;
    params.Sync = 0;
    params.DTime = 0.25f;
    // Both signs move the echo from a quarter of the line to half of it, 0.5 * 44104 = 22052, so
    // an offset of size 0.5 adds 0.25 whichever way it points. The first sum shifts the time and
    // the third the amount.
    for (float offset : {0.5f, -0.5f})
    {
        engine.Reset();
        const float sums[3] = {offset, 0.0f, -0.5f}; // amount 0.5 - 0.5: dry only
        cTestBlock out = Impulse(44100, 1.0f, 0.0f, nullptr, sums);
        EXPECT_TRUE(Echoes(out, 0).empty()) << offset;
        const float wet[3] = {offset, 0.0f, 0.0f};
        engine.Reset();
        out = Impulse(44100, 1.0f, 0.0f, nullptr, wet);
        EXPECT_EQ(Echoes(out, 0), std::vector<uint32_t>{22052}) << offset;
    }
}

TEST_F(ChorusDelayTest, CrossDelayFeedsEachLineIntoTheOther)
{
    params.Type = cChorusDelayParams::kTypeCrossDelay;
    params.DBeatTime = 3;
    params.DFeedback = 0.5f;
    // The left line is d long and the right one d / 2, and each echo feeds the other line at half
    // its level. An impulse on the left sounds left at 22050, right at 33075 with 0.5, and left
    // again at 55125. The echo after that would fall on 66150, the first frame past the 3 * d
    // rendered, so the lists are complete. From the right the fourth echo falls on the same frame.
    const uint32_t d = 22050;
    cTestBlock left = Impulse(3 * d, 1.0f, 0.0f);
    EXPECT_EQ(Echoes(left, 0), (std::vector<uint32_t>{d, d + d / 2 + d}));
    EXPECT_EQ(Echoes(left, 1), (std::vector<uint32_t>{d + d / 2}));
    EXPECT_EQ(left.At(d + d / 2, 1), 0.5f);
    engine.Reset();
    cTestBlock right = Impulse(3 * d, 0.0f, 1.0f);
    EXPECT_EQ(Echoes(right, 1), (std::vector<uint32_t>{d / 2, d / 2 + d + d / 2}));
    EXPECT_EQ(Echoes(right, 0), (std::vector<uint32_t>{d / 2 + d}));
}

TEST_F(ChorusDelayTest, AmountBalancesWetAndDry)
{
    params.Type = cChorusDelayParams::kTypeDelay;
    params.DBeatTime = 0;
    struct cCase
    {
        float amount, wet, dry;
    };
    // Half is the point where both parts are full; moving away from it lowers only one of them.
    // Wet is 2 * amount up to 1, dry is 2 * (1 - amount) up to 1: amount 0.25 gives wet 0.5 and
    // dry 1, amount 0.75 gives wet 1 and dry 0.5.
    for (cCase c :
         {cCase{0.5f, 1.0f, 1.0f}, cCase{0.25f, 0.5f, 1.0f}, cCase{0.75f, 1.0f, 0.5f}, cCase{1.0f, 1.0f, 0.0f}})
    {
        params.DAmount = c.amount;
        engine.Reset();
        cTestBlock out = Impulse(8192, 1.0f, 1.0f);
        EXPECT_FLOAT_EQ(out.At(0, 0), c.dry) << c.amount;
        EXPECT_FLOAT_EQ(out.At(5513, 0), c.wet) << c.amount; // 1/16 at 120: 5512.5 frames
    }
}

TEST_F(ChorusDelayTest, ChorusAtZeroDelayAndDepthWaitsThirtySixHundredthsOfAMillisecond)
{
    params.Type = cChorusDelayParams::kTypeChorus;
    params.CDelay = 0.0f;
    params.CDepth = 0.0f;
    params.CFeedback = 0.0f;
    Impulse(2 * kChorusBlock, 0.0f, 0.0f); // the delay glides in from 0 over the first block
    cTestBlock out = Impulse(kChorusBlock, 1.0f, 1.0f);
    for (uint32_t c = 0; c < 2; ++c)
    {
        // The delay is 0.00036 * 44100 = 15.876 samples, so interpolation splits the impulse
        // between frame 15, with about 0.124, and frame 16, with about 0.876. The two add up to 1,
        // and their centre of gravity, 15 * 0.124 + 16 * 0.876, gives the fractional delay back.
        double sum = 0.0, moment = 0.0;
        for (uint32_t i = 0; i < kChorusBlock; ++i)
            sum += out.At(i, c), moment += double(i) * out.At(i, c);
        EXPECT_NEAR(sum, 1.0, 1e-5);
        EXPECT_NEAR(moment / sum, 0.00036 * 44100, 0.01);
        EXPECT_EQ(out.At(0, c), 0.0f); // no dry signal in the chorus types
    }
    EXPECT_EQ(level, 1.0f);
}

TEST_F(ChorusDelayTest, FlangerLevelFollowsItsFeedback)
{
    params.Type = cChorusDelayParams::kTypeFlanger;
    params.CFeedback = 1.0f;
    Impulse(kChorusBlock, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(level, 0.505f);
    params.CFeedback = 0.0f;
    Impulse(kChorusBlock, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(level, 0.55f);
}

TEST_F(ChorusDelayTest, ChangesOfTypeOrEnableClearTheLines)
{
    params.Type = cChorusDelayParams::kTypeDelay;
    params.DBeatTime = 3;
    Impulse(1024, 1.0f, 1.0f);
    params.Type = cChorusDelayParams::kTypeChorus;
    Impulse(kChorusBlock, 0.0f, 0.0f);
    params.Type = cChorusDelayParams::kTypeDelay;
    // An echo left in the line would fall inside this run: 1024 frames of delay and 128 of chorus
    // have passed since the impulse, so it would be due at about 22050 - 1152 = 20898. The run
    // after the disabled block works the same way, with the echo due before 22050 frames are over.
    cTestBlock out = Impulse(22050, 0.0f, 0.0f);
    EXPECT_TRUE(Echoes(out, 0).empty());

    // Disabled: the buffer is untouched and the level 1.
    Impulse(1024, 1.0f, 1.0f);
    params.Enable = 0;
    cTestBlock off(kChorusBlock, 2, 0.25f);
    const std::vector<float> before = off.samples;
    EXPECT_EQ(engine.Process(info, off.view, off.view, nullptr, nullptr), 1.0f);
    EXPECT_EQ(off.samples, before);
    params.Enable = 1;
    out = Impulse(22050, 0.0f, 0.0f);
    EXPECT_TRUE(Echoes(out, 0).empty());
}

// A restart forgets where the sweep was, so a restarted engine plays on as a
// new one does; a reset, as a wake does, lets the sweep run on.
TEST_F(ChorusDelayTest, ARestartedSweepPlaysAsANewEngine)
{
    params.Type = cChorusDelayParams::kTypeChorus;
    params.CRate = 0.9f;
    params.CDepth = 0.5f;
    const auto sweep = [&](cChorusDelay& chorus) {
        cTestBlock tone(344 * kChorusBlock, 2); // a second
        for (uint32_t i = 0; i < tone.view.frames; ++i)
            tone.At(i, 0) = tone.At(i, 1) = float(std::sin(0.05 * i));
        for (uint32_t start = 0; start < tone.view.frames; start += kChorusBlock)
        {
            cAudioBuffer view;
            view.Describe(kAudioFormatFloat, kChorusBlock, 2, &tone.At(start, 0));
            chorus.Process(info, view, view, nullptr, nullptr);
        }
        return tone.samples;
    };
    // The order matters, as each sweep moves the engine's phase on. The fixture's engine is new
    // here, so this is the reference; the run after Reset must differ from it, and it also leaves
    // the phase somewhere else for Restart to undo.
    const std::vector<float> played = sweep(engine);
    engine.Reset();
    EXPECT_NE(sweep(engine), played) << "a reset keeps the sweep's phase";
    engine.Restart();
    cChorusDelay fresh{1.0f};
    fresh.params = &params;
    EXPECT_EQ(sweep(engine), sweep(fresh));
}

TEST_F(ChorusDelayTest, AnEmptyBlockReturnsAtOnce)
{
    params.Type = cChorusDelayParams::kTypeFlanger;
    params.CFeedback = 1.0f;
    Impulse(kChorusBlock, 0.0f, 0.0f);
    params.Type = cChorusDelayParams::kTypeDelay;
    cTestBlock empty(0, 2);
    // The delay type would report a level of 1, so 0.505 shows that the call hands back the level
    // of the last flanger block and does not act on the new type.
    EXPECT_FLOAT_EQ(engine.Process(info, empty.view, empty.view, nullptr, nullptr), 0.505f);
    // The empty block saw nothing, so the flanger carries on unreset.
    params.Type = cChorusDelayParams::kTypeFlanger;
    Impulse(kChorusBlock, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(level, 0.505f);
}

TEST_F(ChorusDelayTest, KnobMappingsAndTheirInverses)
{
    struct cCase
    {
        int32_t field;
        float knob;
        float stored;
    };
    // The stored values fit powers of the knob: 0.5 to the fifth for the rate, to the fourth for
    // chorus delay and depth, squared for the delay time. Chorus feedback is stored as it is,
    // delay feedback as 0.9 times the knob. The amount has two rows because it is bent at 0.25 but
    // stored unchanged at 0.75.
    const cCase cases[] = {
        {cChorusDelayParams::kFieldCRate, 0.5f, 0.03125f},      {cChorusDelayParams::kFieldCDelay, 0.5f, 0.0625f},
        {cChorusDelayParams::kFieldCDepth, 0.5f, 0.0625f},      {cChorusDelayParams::kFieldCFeedback, 0.3f, 0.3f},
        {cChorusDelayParams::kFieldDTime, 0.5f, 0.25f},         {cChorusDelayParams::kFieldDFeedback, 0.5f, 0.45f},
        {cChorusDelayParams::kFieldDAmount, 0.25f, 0.0883883f}, {cChorusDelayParams::kFieldDAmount, 0.75f, 0.75f},
    };
    for (const cCase& c : cases)
    {
        cChorusDelayParams p;
        p.SetParamFloat(c.field, c.knob);
        EXPECT_NEAR(p.GetParamFloat(c.field), c.knob, 1e-5f) << c.field;
        p.SetParamFloat(c.field, c.knob);
        float stored = 0.0f;
        switch (c.field)
        {
        case cChorusDelayParams::kFieldCRate:
            stored = p.CRate;
            break;
        case cChorusDelayParams::kFieldCDelay:
            stored = p.CDelay;
            break;
        case cChorusDelayParams::kFieldCDepth:
            stored = p.CDepth;
            break;
        case cChorusDelayParams::kFieldCFeedback:
            stored = p.CFeedback;
            break;
        case cChorusDelayParams::kFieldDTime:
            stored = p.DTime;
            break;
        case cChorusDelayParams::kFieldDFeedback:
            stored = p.DFeedback;
            break;
        default:
            stored = p.DAmount;
            break;
        }
        EXPECT_NEAR(stored, c.stored, 1e-6f) << c.field;
    }
    // Integers inside their lists are stored as set; a number no entry has
    // takes the default, a switch beyond 0 or 1 clamps.
    struct cIntCase
    {
        int32_t field, set, stored;
    };
    // The rows share one record, so their order counts: type 5 follows a stored 3 and beat time 13
    // follows a stored 5. Reading 0 and 3 afterwards proves that the default was written, not that
    // the old value was kept.
    const cIntCase ints[] = {
        {cChorusDelayParams::kFieldType, 3, 3},       {cChorusDelayParams::kFieldType, 5, 0},
        {cChorusDelayParams::kFieldEnable, 1, 1},     {cChorusDelayParams::kFieldEnable, 6, 1},
        {cChorusDelayParams::kFieldSync, -7, 0},      {cChorusDelayParams::kFieldDBeatTime, 5, 5},
        {cChorusDelayParams::kFieldDBeatTime, 13, 3},
    };
    cChorusDelayParams p;
    for (const cIntCase& c : ints)
    {
        p.SetParamInt(c.field, c.set);
        EXPECT_EQ(p.GetParamInt(c.field), c.stored) << c.field << " set " << c.set;
    }
    EXPECT_EQ(p.GetParamInt(3), 0);
    EXPECT_EQ(p.GetParamFloat(0), 0.0f);
}

TEST_F(ChorusDelayTest, FormsRoundTripAndLegacyOneConverts)
{
    cChorusDelayParams written{
        cChorusDelayParams::kTypeCrossDelay, 1, 0, 0.5f, 0.125f, 0.25f, 0.375f, 0.625f, 4, 0.75f, 0.875f};
    const std::string xml = SaveRecordXml(written);
    EXPECT_NE(xml.find("Type=\"X-Delay\""), std::string::npos);
    EXPECT_NE(xml.find("DBeatTime=\"1/4D\""), std::string::npos);
    EXPECT_NE(xml.find("Version=\"2\""), std::string::npos);
    cChorusDelayParams fromXml{};
    ASSERT_TRUE(LoadRecordXml(xml, fromXml));
    // A byte comparison asks for every field to come back exactly, which the binary fractions
    // chosen above survive in text too. It also relies on the record having no padding between its
    // fields.
    EXPECT_EQ(std::memcmp(&fromXml, &written, sizeof written), 0);

    for (int legacy : {0, 2})
    {
        const std::vector<uint8_t> bytes = SaveRecordBinary(written, legacy);
        // Eleven fields of four bytes make the 44 bytes of the legacy form; the current form is
        // four bytes longer.
        EXPECT_EQ(bytes.size(), legacy ? 44u : 48u);
        cChorusDelayParams read{};
        ASSERT_TRUE(LoadRecordBinary(bytes, read, legacy));
        EXPECT_EQ(std::memcmp(&read, &written, sizeof written), 0) << legacy;
    }
    // Legacy patch data of version 1: a halved amount and a base delay 0.25 longer.
    const std::vector<uint8_t> bytes = SaveRecordBinary(written, 1);
    cChorusDelayParams read{};
    ASSERT_TRUE(LoadRecordBinary(bytes, read, 1));
    // From the values written: 0.875 / 2 = 0.4375 for the amount and 0.125 + 0.25 = 0.375 for the
    // delay. With 0.9 the sum would be 1.15, so the last check shows it held at 1.
    EXPECT_EQ(read.DAmount, 0.4375f);
    EXPECT_EQ(read.CDelay, 0.375f);
    written.CDelay = 0.9f;
    ASSERT_TRUE(LoadRecordBinary(SaveRecordBinary(written, 1), read, 1));
    EXPECT_EQ(read.CDelay, 1.0f);
}

TEST_F(ChorusDelayTest, ALowSampleRateStillHoldsTheChorusRing)
{
    // At 8000 Hz the one-second line is 8004 frames, but the chorus reads a
    // ring of 16384 samples in it.
    info = MakeProcessInfo(kChorusBlock, 8000.0f);
    params.Type = cChorusDelayParams::kTypeFlanger;
    params.CDelay = 1.0f;
    // 200 blocks are 25600 frames, enough to carry the writes past the end of the 16384-sample
    // ring.
    for (int b = 0; b < 200; ++b)
        Impulse(kChorusBlock, 0.5f, -0.5f);
    EXPECT_EQ(engine.GetLineFrames(), 8004);
    params.Type = cChorusDelayParams::kTypeDelay;
    params.Sync = 0;
    params.DTime = 1.0f;
    cTestBlock out = Impulse(8192, 1.0f, 0.0f);
    EXPECT_EQ(Echoes(out, 0), std::vector<uint32_t>{8003});
}

// The chorus frame by frame as it is defined, with the LFOs still (rate and
// depth 0), so the delay is the base alone and glides across each block.
namespace
{
// Serves as the reference for the bitwise comparison below, so the order and the float type of
// each operation are part of the definition: regrouping a sum can change the last bit and fail the
// test.
struct cChorusModel
{
    std::vector<float> lines[2] = {std::vector<float>(16384), std::vector<float>(16384)};
    int32_t current[2] = {}, write[2] = {};

    void Process(float* frames, int32_t count, float base, float feedback)
    {
        const float x = std::clamp(base, 0.0f, 1.0f);
        const float fb = std::clamp(0.8f * feedback, 0.0f, 0.8f);
        // The delay is kept in 16.16 fixed point, whole samples in the high half and the fraction
        // in the low half. The longest is 0.046 * 44100 = 2028.6 samples, which fits both the
        // integer and the ring.
        const int32_t target = int32_t((x * 0.04564f + 0.00036f) * 44100.0f * 65536.0f);
        for (int c = 0; c < 2; ++c)
        {
            // The division drops its remainder, so a block may end up to count - 1 units short of
            // the target. The next block aims afresh from where this one stopped, so the shortfall
            // does not pile up.
            const int32_t step = (target - current[c]) / count;
            for (int32_t i = 0; i < count; ++i)
            {
                current[c] += step;
                write[c] = (write[c] + 1) & 0x3FFF;
                // Reading comes before writing. While the delay is still under one sample, in the
                // first glide up from 0, this is the slot about to be overwritten, which holds
                // silence on the first round.
                const int32_t read = write[c] - (current[c] >> 16);
                const float a = lines[c][read & 0x3FFF];
                const float b = lines[c][(read - 1) & 0x3FFF];
                // The factor is 1 / 65535, so a fraction of 0xFFFF takes the older sample b
                // practically whole.
                const float y = a + (b - a) * float(current[c] & 0xFFFF) * 1.5259022e-05f;
                lines[c][write[c]] = y * fb + frames[i * 2 + c];
                frames[i * 2 + c] = y;
            }
        }
    }
};
} // namespace

TEST_F(ChorusDelayTest, ChorusMatchesItsFrameByFrameDefinitionBitForBit)
{
    params.Type = cChorusDelayParams::kTypeChorus;
    params.CRate = 0.0f;
    params.CDepth = 0.0f;
    params.CDelay = 0.0f;
    params.CFeedback = 0.0f;
    cChorusModel model;
    uint32_t noise = 12345;
    // Odd block lengths leave tails; the delay holds, creeps by parts of a
    // sample, or sweeps from its shortest (about 16 samples) to whole
    // hundreds within a block. Then it holds for more than two rounds of the
    // ring, so that its reads and its writes both pass the ring's end.
    const int32_t lengths[] = {128, 37, 5, 3, 64, 1, 128, 100, 7, 128, 256, 2, 128, 128, 128};
    // There are as many bases as lengths, 15 each, so a base meets the same length in each of the
    // ten rounds. Adding an entry to just one list would shift the pairs from round to round.
    const float bases[] = {0.0f, 0.3f,  0.31f, 0.31f, 1.0f, 0.02f,   0.0f, 0.5f,
                           0.5f, 0.49f, 0.49f, 0.2f,  0.7f, 0.7001f, 0.7f};
    const size_t varied = 10 * std::size(lengths);
    for (size_t b = 0; b < varied + 300; ++b)
    {
        const int32_t length = b < varied ? lengths[b % std::size(lengths)] : 128;
        const float base = b < varied ? bases[b % std::size(bases)] : 0.25f;
        cTestBlock block(uint32_t(length), 2);
        // The unsigned product wraps by definition, so the noise is the same on each run. Read as
        // signed and scaled, it stays within about 0.99 either way.
        for (float& sample : block.samples)
            sample = float(int32_t(noise = noise * 1664525u + 1013904223u)) * 4.6e-10f;
        std::vector<float> expected = block.samples;
        const float feedback = 1.0f;
        const float sums[4] = {base, 0.0f, 0.0f, feedback};
        engine.Process(MakeProcessInfo(uint32_t(length)), block.view, block.view, sums, nullptr);
        model.Process(expected.data(), length, base, feedback);
        ASSERT_EQ(std::memcmp(block.samples.data(), expected.data(), expected.size() * sizeof(float)), 0)
            << "block " << b;
    }
}

// Blocks under four frames echo frame by frame, longer ones four frames at
// a time where the echoes lie 4 samples back or more; both ways give the
// same bits, straight and crossed.
TEST_F(ChorusDelayTest, DelaysSoundTheSameInAnyBlockLength)
{
    struct cCase
    {
        int32_t type;
        int32_t sync;
        float time; // unsynced: 5 samples of the 0.1 s line, crossed 5 and 2
    };
    const cCase cases[] = {{cChorusDelayParams::kTypeDelay, 1, 0.0f},
                           {cChorusDelayParams::kTypeCrossDelay, 1, 0.0f},
                           {cChorusDelayParams::kTypeDelay, 0, 5.0f / 4414.0f},
                           {cChorusDelayParams::kTypeCrossDelay, 0, 5.0f / 4414.0f}};
    for (const cCase& c : cases)
    {
        cChorusDelayParams settings = params;
        settings.Type = c.type;
        settings.Sync = c.sync;
        settings.DTime = c.time;
        settings.DBeatTime = 0; // 1/16 at 120 bpm: the lines wrap many times
        settings.DFeedback = 0.8f;
        settings.DAmount = 0.7f;
        cChorusDelay longBlocks{0.1f}, shortBlocks{0.1f};
        longBlocks.params = shortBlocks.params = &settings;
        constexpr uint32_t kFrames = 20000;
        std::vector<float> a(kFrames * 2), b;
        // The samples are interleaved, so i < kFrames covers the first 10000 frames; the other
        // 10000 are silent and leave the echoes alone to be compared. The right channel has twice
        // the left one's frequency, which would show up lines crossed wrongly.
        for (uint32_t i = 0; i < kFrames * 2; ++i)
            a[i] = float(std::sin(0.013 * i * (i % 2 + 1))) * (i < kFrames ? 1.0f : 0.0f);
        b = a;
        const auto run = [&](cChorusDelay& engine, std::vector<float>& samples, uint32_t done, uint32_t n) {
            cAudioBuffer view;
            view.Describe(kAudioFormatFloat, n, 2, samples.data() + done * 2);
            engine.Process(MakeProcessInfo(n), view, view, nullptr, nullptr);
        };
        for (uint32_t done = 0; done < kFrames; done += 128)
            run(longBlocks, a, done, std::min(128u, kFrames - done));
        // The lengths run 1, 2, 3, 1 and so on, never reaching four, which keeps this engine on
        // the frame-by-frame path throughout. The long blocks are 128 frames and a last one of 32.
        for (uint32_t done = 0, n = 1; done < kFrames; done += n, n = n % 3 + 1)
            run(shortBlocks, b, done, std::min(n, kFrames - done));
        EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0)
            << "type " << c.type << " sync " << c.sync;
    }
}

// The 256-bit glides give the 128-bit bits: chorus and flanger, short and
// long delays, sweeps fast enough to change the whole samples within a
// group, block lengths with every remainder, and enough frames to wrap the
// ring.
TEST_F(ChorusDelayTest, WideGlidesGiveTheSameBits)
{
    ASSERT_TRUE(WideVectorsToCompare());
    // AllowWideVectors takes no engine, so what it sets reaches beyond one render. This object is
    // declared before the renders and so is destroyed after the last of them, even if a check ends
    // the test early.
    const cRestoreWideVectors restore;
    const struct
    {
        int32_t type;
        float delay, depth, rate, feedback;
        uint32_t block;
        float sampleRate;
        float sums[4];
    } kCases[] = {
        {cChorusDelayParams::kTypeChorus, 0.015f, 0.065f, 0.12f, 0.17f, 128, 44100.0f, {}},
        {cChorusDelayParams::kTypeChorus, 0.0f, 0.0f, 0.0f, 1.0f, 61, 44100.0f, {}},
        {cChorusDelayParams::kTypeChorus, 1.0f, 1.0f, 1.0f, 0.5f, 13, 48000.0f, {0.3f, 0.9f, 0.8f, 0.2f}},
        {cChorusDelayParams::kTypeFlanger, 0.2f, 0.7f, 0.9f, 0.6f, 100, 44100.0f, {}},
        {cChorusDelayParams::kTypeFlanger, 0.0f, 1.0f, 1.0f, 1.0f, 7, 96000.0f, {-0.2f, 0.5f, 0.5f, -0.5f}},
        {cChorusDelayParams::kTypeChorus, 0.5f, 0.3f, 0.6f, 0.0f, 255, 22050.0f, {}},
    };
    // Each render builds its own engine and restarts the noise from the same seed, so the vector
    // width is the only difference between the two. The width is set before the engine exists, and
    // input and output are separate buffers here, unlike in the other tests.
    const auto render = [](const auto& c, bool wide) {
        AllowWideVectors(wide);
        cChorusDelayParams params;
        params.Enable = 1;
        params.Type = c.type;
        params.CDelay = c.delay;
        params.CDepth = c.depth;
        params.CRate = c.rate;
        params.CFeedback = c.feedback;
        cChorusDelay engine(1.0f);
        engine.params = &params;
        // No block length in the table divides 20011, so each render also ends in a shorter block:
        // 43 frames after blocks of 128, 11 after blocks of 100. It is also more than the ring's
        // 16384.
        constexpr uint32_t kFrames = 20011;
        std::vector<float> in(kFrames * 2), out(kFrames * 2);
        uint32_t noise = 777;
        for (float& sample : in)
        {
            noise = noise * 1664525u + 1013904223u;
            sample = float(int32_t(noise)) * 0x1p-31f;
        }
        for (uint32_t start = 0; start < kFrames; start += c.block)
        {
            const uint32_t frames = std::min(c.block, kFrames - start);
            cAudioBuffer input, output;
            input.Describe(kAudioFormatFloat, frames, 2, in.data() + start * 2);
            output.Describe(kAudioFormatFloat, frames, 2, out.data() + start * 2);
            engine.Process(MakeProcessInfo(frames, c.sampleRate), input, output, c.sums, nullptr);
        }
        return out;
    };
    for (const auto& c : kCases)
    {
        const std::vector<float> narrow = render(c, false), wide = render(c, true);
        EXPECT_EQ(std::memcmp(narrow.data(), wide.data(), narrow.size() * sizeof(float)), 0)
            << "type " << c.type << " delay " << c.delay << " in blocks of " << c.block;
    }
}
