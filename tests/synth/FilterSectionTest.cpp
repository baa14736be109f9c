/*
 * Checks how a filter section turns its settings, an envelope offset, a key and two modulation
 * sums into designed biquad stages and a level. The fixture's section reads the settings through a
 * pointer, so a test edits params, calls Update, and then reads the design back from the getters
 * and the stages. One helper measures the real gain by running a sine through the stages; other
 * tests plant or compare stage values to see when a design is kept, redone or cleared of its
 * history. The last test takes the settings through their XML and binary forms.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "audio/RecordForms.h"
#include "audio/SignalMeasure.h"
#include "instruments/synth/FilterSection.h"

namespace
{
constexpr uint32_t kFilterBlock = 128;
// Has to equal the rate MakeProcessInfo uses when it is given none: GetCutoff is a fraction of the
// sample rate, and the tests multiply it by this to get hertz.
constexpr float kRate = 44100.0f;

class FilterSectionTest : public ::testing::Test
{
protected:
    FilterSectionTest() { section.params = &params; }

    // The gain of the designed stages at a frequency, measured by running a
    // sine through them block by block.
    double MeasuredGain(double hz)
    {
        // Twice the longest stretch that is measured, so the first half gives the stages' starting
        // transient time to die away.
        const uint32_t frames = 8 * 4096;
        const double cycles = hz / kRate;
        cTestBlock block(frames, 1);
        for (uint32_t i = 0; i < frames; ++i)
            block.At(i, 0) = float(std::sin(2.0 * std::numbers::pi * cycles * i));
        for (int32_t stage = 0; stage < section.GetStageCount(); ++stage)
        {
            // The stages run in series: each one filters in place what the one before it left in
            // the block.
            cBiquad* sections[1] = {section.GetStage(stage)};
            ProcessBiquadChannels(block.view, sections, 1);
        }
        // The measured stretch is cut to whole periods, so that a broken one does not skew the
        // amplitude. At 120 Hz, 16384 frames hold 44.58 periods; 44 are kept, which is 16170
        // frames. A tone too low for one period falls back to all 16384.
        const size_t whole = size_t(std::floor(4 * 4096 * cycles));
        const size_t count = whole > 0 ? size_t(std::round(whole / cycles)) : 4 * 4096;
        return ToneAmplitude(block.samples, 1, 0, frames - count, count, cycles);
    }

    cAudioProcessInfo info = MakeProcessInfo(kFilterBlock);
    cFilterParams params;
    cFilterSection section;
};
} // namespace

TEST_F(FilterSectionTest, CutoffKnobEnds)
{
    struct cCase
    {
        int32_t type;
        float cutoff;
        double hz;
    };
    // At design Q 1 a low-pass passes its corner at unity gain; the high-pass
    // corner sits 100 Hz lower.
    const cCase cases[] = {{cFilterParams::kTypeLowPass, 0.0f, 120.0},
                           {cFilterParams::kTypeLowPass, 1.0f, 16188.0},
                           {cFilterParams::kTypeHighPass, 1.0f, 16088.0},
                           {cFilterParams::kTypeHighPass, 0.5f, std::pow(10.0, 2.13 * 0.5 + 2.079181) - 100.0}};
    // The knob maps to 10^(2.13 * knob + 2.079181) Hz: 0 gives 120, 1 gives 16188 and 0.5 gives
    // about 1394, from which a high-pass takes 100. Q stays at its default here, which has to
    // design as 1 for the unity gain at the corner to hold.
    for (const cCase& c : cases)
    {
        params.Type = c.type;
        params.Cutoff = c.cutoff;
        section.Update(info, 0.0f, 60, nullptr);
        EXPECT_NEAR(section.GetCutoff() * kRate, c.hz, c.hz * 2e-4) << c.type << " " << c.cutoff;
        EXPECT_EQ(section.GetDesignQ(), 1.0f);
        EXPECT_NEAR(ToDb(MeasuredGain(c.hz)), 0.0, 0.1) << c.type << " " << c.cutoff;
    }
}

TEST_F(FilterSectionTest, HighPassResonanceFadesOutAtLowCutoffs)
{
    params.Type = cFilterParams::kTypeHighPass;
    params.Q = 1.0f;
    struct cCase
    {
        float cutoff;
        float hz;
        float designQ;
    };
    // The knob at which the frequency less 100 Hz is 250 Hz.
    const float full = float((std::log10(350.0) - 2.079181) / 2.13);
    // The middle of the fade, which runs from 20 Hz to 250 Hz: (20 + 250) / 2 = 135 Hz, or 235
    // before the 100 are taken off. Half of the 11 that full resonance adds to Q 1 gives 6.5.
    const float halfway = float((std::log10(235.0) - 2.079181) / 2.13);
    for (cCase c : {cCase{0.0f, 20.0f, 1.0f}, cCase{halfway, 135.0f, 1.0f + 11.0f * 0.5f}, cCase{full, 250.0f, 12.0f}})
    {
        // Runs with the cutoff of the case before, so the checked design is reached by a knob
        // movement on a section already in use.
        section.Update(info, 0.0f, 60, nullptr);
        params.Cutoff = c.cutoff;
        section.Update(info, 0.0f, 60, nullptr);
        EXPECT_NEAR(section.GetCutoff() * kRate, c.hz, 0.05f) << c.cutoff;
        EXPECT_NEAR(section.GetDesignQ(), c.designQ, 1e-3f) << c.cutoff;
    }
}

TEST_F(FilterSectionTest, TwoStagesTakeTheRootOfTheQAndSplitTheCutoff)
{
    params.Type = cFilterParams::kTypeLowPass;
    params.Slope = cFilterParams::kSlope24;
    params.Q = 1.0f;
    params.Cutoff = 0.5f;
    section.Update(info, 0.0f, 60, nullptr);
    EXPECT_EQ(section.GetStageCount(), 2);
    EXPECT_EQ(section.GetDesignQ(), 3.5f); // the estimate of the root of 12
    // The stages sit 5 percent below and above the nominal cutoff: about 1324 and 1463 Hz around
    // 1394.
    EXPECT_NEAR(section.GetStage(0)->cutoff, section.GetCutoff() * 0.95f, 1e-7f);
    EXPECT_NEAR(section.GetStage(1)->cutoff, section.GetCutoff() * 1.05f, 1e-7f);
    EXPECT_EQ(section.GetStage(1)->q, 3.5f);
}

TEST_F(FilterSectionTest, KeyTracking)
{
    params.Type = cFilterParams::kTypeLowPass;
    params.Cutoff = 0.5f;
    section.Update(info, 0.0f, 60, nullptr);
    const float untracked = section.GetCutoff();
    params.Track = 1;
    struct cCase
    {
        int32_t key;
        float factor;
    };
    // Key 60 is the neutral key and twelve keys double or halve the cutoff. Key 200 lies outside
    // the 0 to 127 range, so its factor is not checked, only that the result stays finite.
    for (cCase c : {cCase{60, 1.0f}, cCase{72, 2.0f}, cCase{48, 0.5f}, cCase{200, 1.0f}})
    {
        section.Update(info, 0.0f, c.key, nullptr);
        const float expected = std::min(untracked * c.factor, 0.45f);
        if (c.key <= 127)
        {
            EXPECT_NEAR(section.GetCutoff(), expected, expected * 2e-4f) << c.key;
        }
        EXPECT_TRUE(std::isfinite(section.GetCutoff())) << c.key;
    }
    // Capped at 0.45 of the rate, and at least 120 Hz.
    params.Cutoff = 1.0f;
    // Key 127 would raise 16188 Hz more than forty-fold, so the upper limit decides. Below, key 0
    // would lower 120 Hz by five octaves to 3.75 Hz, so the lower limit does.
    section.Update(info, 0.0f, 127, nullptr);
    EXPECT_EQ(section.GetCutoff(), 0.45f);
    params.Cutoff = 0.0f;
    section.Update(info, 0.0f, 0, nullptr);
    EXPECT_NEAR(section.GetCutoff(), 120.0f / kRate, 1e-9f);
}

TEST_F(FilterSectionTest, LevelCompensation)
{
    struct cCase
    {
        int32_t type;
        float cutoff, q;
        float level;
    };
    // The expected levels follow (1 - 0.25 * Q) times a cutoff factor: 1 - 0.15 * knob for the
    // low-pass, the same with 1 - knob for the high-pass, and none for the band-pass. So 0.75 *
    // 0.85 = 0.6375, and 1 - 0.125 = 0.875.
    const cCase cases[] = {{cFilterParams::kTypeLowPass, 1.0f, 1.0f, 0.6375f},
                           {cFilterParams::kTypeLowPass, 0.0f, 0.0f, 1.0f},
                           {cFilterParams::kTypeHighPass, 0.0f, 1.0f, 0.6375f},
                           {cFilterParams::kTypeBandPass, 0.3f, 0.5f, 0.875f}};
    for (const cCase& c : cases)
    {
        params.Type = c.type;
        params.Cutoff = c.cutoff;
        params.Q = c.q;
        section.Update(info, 0.0f, 60, nullptr);
        // The level is read from a second call with the same inputs, so it must also be returned
        // when nothing has changed.
        EXPECT_FLOAT_EQ(section.Update(info, 0.0f, 60, nullptr), c.level) << c.type;
    }
    // The envelope and the modulation move the knob; the result is clamped.
    params.Type = cFilterParams::kTypeLowPass;
    params.Cutoff = 0.5f;
    params.Q = 0.0f;
    const float sums[2] = {0.25f, 2.0f};
    // The knob becomes 0.5 + 0.125 + 0.25 = 0.875. The second sum goes to Q, where 0 + 2 is
    // clamped to 1 and gives the factor 0.75.
    EXPECT_FLOAT_EQ(section.Update(info, 0.125f, 60, sums), 0.75f * (1.0f - 0.15f * 0.875f));
    EXPECT_FLOAT_EQ(section.GetKnob(), 0.875f);
}

TEST_F(FilterSectionTest, OffPassesAndAChangeOfTypeOrSlopeClearsTheHistories)
{
    params.Type = cFilterParams::kTypeLowPass;
    section.Update(info, 0.0f, 60, nullptr);
    // A constant input of 0.5 leaves a nonzero output history, without which the clearing below
    // could not be seen.
    cTestBlock block(kFilterBlock, 1, 0.5f);
    cBiquad* stage[1] = {section.GetStage(0)};
    ProcessBiquadChannels(block.view, stage, 1);
    EXPECT_NE(section.GetStage(0)->y1, 0.0f);

    params.Slope = cFilterParams::kSlope24;
    section.Update(info, 0.0f, 60, nullptr);
    EXPECT_EQ(section.GetStage(0)->y1, 0.0f);
    EXPECT_EQ(section.GetStageCount(), 2);

    params.Type = cFilterParams::kTypeOff;
    params.Q = 0.5f;
    // The call that switches the filter off returns 1; the repeat below returns the level for Q
    // 0.5, which is 0.875.
    EXPECT_EQ(section.Update(info, 0.0f, 60, nullptr), 1.0f);
    EXPECT_EQ(section.GetStageCount(), 0);
    EXPECT_EQ(section.Update(info, 0.0f, 60, nullptr), 0.875f);
    // A type outside the list never reaches the section: the settings take
    // their default, "LP".
    for (int32_t type : {4, -1, 1000})
    {
        // Set back to off each time, so a refused write that merely left the type alone would show
        // as 0 stages. The 2 come from the slope, still 24.
        params.Type = cFilterParams::kTypeOff;
        params.SetParamInt(cFilterParams::kFieldType, type);
        section.Update(info, 0.0f, 60, nullptr);
        EXPECT_EQ(section.GetStageCount(), 2) << type;
    }
}

TEST_F(FilterSectionTest, AnUnchangedDesignIsNotRedone)
{
    params.Type = cFilterParams::kTypeBandPass;
    params.Cutoff = 0.4f;
    section.Update(info, 0.0f, 60, nullptr);
    const float designed = section.GetStage(0)->cutoff;
    // A stage that believes it has another cutoff recomputes when asked.
    section.GetStage(0)->cutoff = 0.3f;
    section.Update(info, 0.0f, 60, nullptr);
    EXPECT_EQ(section.GetStage(0)->cutoff, 0.3f);
    params.fifth = 0.5f; // the fifth value forces a redesign
    section.Update(info, 0.0f, 60, nullptr);
    // The forced redesign overwrites the planted 0.3 with the cutoff designed before, so the fifth
    // value does not move the cutoff here.
    EXPECT_EQ(section.GetStage(0)->cutoff, designed);
}

// A section keeps its last design while nothing changes; a change of any one
// input must give what a new section designs from the same inputs.
TEST_F(FilterSectionTest, EveryInputReachesTheDesign)
{
    struct cInputs
    {
        cFilterParams params;
        float offset;
        int32_t key;
        float modulation[2];
        float secondsPerSample;
    };
    // The sums stay inside the knobs' range, cutoff 0.4 + 0.1 + 0.05 = 0.55 and Q 0.3 + 0.1 = 0.4,
    // so no clamp hides a change made by a case below.
    const cInputs first = {{cFilterParams::kTypeLowPass, cFilterParams::kSlope12, 0.4f, 0.3f, 0.0f, 1},
                           0.1f,
                           60,
                           {0.05f, 0.1f},
                           1.0f / kRate};
    struct cCase
    {
        const char* what;
        void (*change)(cInputs&);
    };
    const cCase cases[] = {
        {"nothing", [](cInputs&) {}},
        {"type", [](cInputs& in) { in.params.Type = cFilterParams::kTypeHighPass; }},
        {"slope", [](cInputs& in) { in.params.Slope = cFilterParams::kSlope24; }},
        {"cutoff", [](cInputs& in) { in.params.Cutoff = 0.41f; }},
        {"Q", [](cInputs& in) { in.params.Q = 0.31f; }},
        {"fifth", [](cInputs& in) { in.params.fifth = 0.5f; }},
        {"tracking", [](cInputs& in) { in.params.Track = 0; }},
        {"envelope", [](cInputs& in) { in.offset = 0.2f; }},
        {"key", [](cInputs& in) { in.key = 72; }},
        {"cutoff sum", [](cInputs& in) { in.modulation[0] = -0.05f; }},
        {"Q sum", [](cInputs& in) { in.modulation[1] = 0.2f; }},
        {"sample rate", [](cInputs& in) { in.secondsPerSample = 1.0f / 48000.0f; }},
    };
    const auto update = [](cFilterSection& target, cInputs& in) {
        cAudioProcessInfo blockInfo = MakeProcessInfo(kFilterBlock);
        blockInfo.secondsPerSample = in.secondsPerSample;
        // The address is the same before and after a change, so the kept section can notice an
        // edit only by comparing values.
        target.params = &in.params;
        return target.Update(blockInfo, in.offset, in.key, in.modulation);
    };
    for (const cCase& c : cases)
    {
        cInputs running = first;
        cFilterSection kept;
        update(kept, running);
        c.change(running);
        const float level = update(kept, running);
        cInputs fresh = running;
        cFilterSection designed;
        EXPECT_EQ(level, update(designed, fresh)) << c.what;
        EXPECT_EQ(kept.GetStageCount(), designed.GetStageCount()) << c.what;
        EXPECT_EQ(kept.GetCutoff(), designed.GetCutoff()) << c.what;
        EXPECT_EQ(kept.GetDesignQ(), designed.GetDesignQ()) << c.what;
        for (int32_t stage = 0; stage < designed.GetStageCount(); ++stage)
        {
            const cBiquad& a = *kept.GetStage(stage);
            const cBiquad& b = *designed.GetStage(stage);
            // Compares the five coefficients from a1 onward bit by bit, which relies on their
            // lying next to each other in cBiquad.
            EXPECT_EQ(std::memcmp(&a.a1, &b.a1, 5 * sizeof(float)), 0) << c.what << " stage " << stage;
        }
    }
}

TEST_F(FilterSectionTest, FormsLeaveTheFifthValueOut)
{
    cFilterParams written{cFilterParams::kTypeHighPass, cFilterParams::kSlope24, 0.25f, 0.75f, 0.5f, 1};
    const std::string xml = SaveRecordXml(written);
    EXPECT_NE(xml.find("Type=\"HP\" Slope=\"24\""), std::string::npos) << xml;
    cFilterParams fromXml{};
    ASSERT_TRUE(LoadRecordXml(xml, fromXml));
    EXPECT_EQ(fromXml.fifth, 0.0f);
    fromXml.fifth = written.fifth;
    // With the fifth value put back, one comparison of the whole record shows whether another
    // field was lost.
    EXPECT_EQ(std::memcmp(&fromXml, &written, sizeof written), 0);
    for (int legacy : {0, 2})
    {
        const std::vector<uint8_t> bytes = SaveRecordBinary(written, legacy);
        // The legacy form is shorter by one four-byte value, yet both forms must load the fifth
        // value as 0.
        EXPECT_EQ(bytes.size(), legacy ? 20u : 24u);
        cFilterParams read{};
        ASSERT_TRUE(LoadRecordBinary(bytes, read, legacy));
        EXPECT_EQ(read.fifth, 0.0f);
        read.fifth = written.fifth;
        EXPECT_EQ(std::memcmp(&read, &written, sizeof written), 0);
    }
    cFilterParams p;
    p.SetParamFloat(cFilterParams::kFieldFifth, 0.3f);
    p.SetParamInt(cFilterParams::kFieldTrack, 1);
    EXPECT_EQ(p.GetParamFloat(cFilterParams::kFieldFifth), 0.3f);
    EXPECT_EQ(p.GetParamInt(cFilterParams::kFieldTrack), 1);
    // Cutoff is a float field, so asking for it as an integer yields 0.
    EXPECT_EQ(p.GetParamInt(cFilterParams::kFieldCutoff), 0);
}
