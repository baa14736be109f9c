/*
 * Checks how a modulation matrix turns its sources into sums. Eleven rows each name a destination,
 * a parameter and a percentage, and the evaluator adds the row's source times that percentage to
 * the sum they select. The row number fixes the source: rows 0 to 3 take the LFOs, 4 the aux
 * envelope, 5 velocity, and 6 to 10 controllers 4 to 8. Most evaluation tests fill a matrix, point
 * an evaluator at it, call Evaluate and read the sums. Destinations in the effects module are
 * summed separately by EvaluateModuleModulation. The later tests cover setting fields, and saving
 * and loading the matrix and the controller values.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "audio/RecordForms.h"
#include "instruments/synth/ControllerValues.h"
#include "instruments/synth/ModMatrix.h"
#include "instruments/synth/ModMatrixEvaluator.h"

namespace
{
// Sources with every LFO, the envelope and the controllers at rest.
cModSources QuietSources(const float* controllers)
{
    cModSources sources{};
    // An LFO value of 0.5 is the midpoint, so it adds nothing to centred destinations such as
    // pitch, though it would still add to uncentred ones such as cutoff.
    for (int i = 0; i < 4; ++i)
        sources.lfoValue[i] = 0.5f, sources.lfoDepth[i] = 1.0f;
    // The velocity curve reaches 0 at 0.2, so a velocity row adds nothing either.
    sources.velocity = 0.2f;
    // Just the pointer is kept, so the caller's array has to outlive the returned sources.
    sources.controllers = controllers;
    return sources;
}

// A matrix with every row off.
cModMatrix EmptyMatrix()
{
    cModMatrix matrix;
    // A new matrix comes with working default rows, which would add to the sums under test unless
    // they are reset here.
    for (cModMatrixRow& row : matrix.rows)
        row = {};
    return matrix;
}
} // namespace

TEST(ModMatrixTest, DefaultsOfANewMatrix)
{
    const cModMatrix matrix;
    // Each entry is destination, parameter, amount, in row order. Row 0, for instance, sends LFO 1
    // to both oscillator pitches at 2 percent, and row 5 routes velocity with amount 0.
    const cModMatrixRow expected[cModMatrix::kRowCount] = {{1, 4, 2},   {1, 1, 100}, {5, 4, 100}, {3, 4, 100},
                                                           {1, 4, 100}, {3, 4, 0},   {2, 0, 100}, {2, 1, 100},
                                                           {9, 1, 100}, {9, 0, 100}, {15, 0, 100}};
    for (int32_t row = 0; row < cModMatrix::kRowCount; ++row)
    {
        EXPECT_EQ(matrix.rows[row].Dest, expected[row].Dest) << row;
        EXPECT_EQ(matrix.rows[row].Par, expected[row].Par) << row;
        EXPECT_EQ(matrix.rows[row].Amt, expected[row].Amt) << row;
    }
    EXPECT_STREQ(cModMatrix::GetSourceName(8), "XYPad 2 X");
}

TEST(ModMatrixTest, DefaultVibratoIsAboutHalfASemitone)
{
    const cModMatrix matrix;
    const float controllers[9] = {};
    cModMatrixEvaluator evaluator;
    evaluator.matrix = &matrix;
    cModSources sources = QuietSources(controllers);
    sources.lfoValue[1] = 0.5f; // keep "Mix" still
    // The two ends of the LFO's swing. At 1.0 the centred value is (1.0 - 0.5) * 2 = 1, row 0
    // scales it by 2 percent to 0.02, and 24 semitones per unit make that 0.48; at 0.0 the sign
    // turns. Row 4 also goes to both pitches by default, but adds nothing while the envelope is at
    // rest.
    for (float value : {1.0f, 0.0f})
    {
        sources.lfoValue[0] = value;
        evaluator.Evaluate(sources);
        const float semitones = value > 0.5f ? 0.48f : -0.48f;
        EXPECT_NEAR(evaluator.sums.oscPitchA * 24.0f, semitones, 1e-5f);
        EXPECT_NEAR(evaluator.sums.oscPitchB * 24.0f, semitones, 1e-5f);
    }
}

TEST(ModMatrixTest, VelocityCurve)
{
    struct cCase
    {
        int velocity;
        float value;
    };
    // Velocity 127 gives (1 - 0.2) * 1.25 = 1. Velocity 25 is 0.197 of full scale, just under the
    // 0.2 threshold, so it is held at 0 rather than going negative. Velocity 64 lands at about
    // 0.38.
    for (cCase c : {cCase{127, 1.0f}, cCase{25, 0.0f}, cCase{0, 0.0f}, cCase{64, (64.0f / 127 - 0.2f) * 1.25f}})
        EXPECT_NEAR(cModMatrixEvaluator::VelocityValue(float(c.velocity) / 127.0f), c.value, 1e-6f) << c.velocity;
}

TEST(ModMatrixTest, RowsAddToTheirDestinations)
{
    struct cCase
    {
        const char* what;
        int32_t row, dest, par, amt;
        // A pointer to member lets each case name the sum it expects to change.
        float cModulationSums::*sum;
        float expected;
    };
    // LFO 1 at 0.75 with depth 1; the aux envelope at 0.75 with amount 0.5;
    // velocity 127; knob 0.25.
    const cCase cases[] = {
        {"LFO to pitch A is centred", 0, 1, 2, 50, &cModulationSums::oscPitchA, 0.25f},
        {"LFO to A-B pitch lowers B", 0, 1, 5, 50, &cModulationSums::oscPitchB, -0.25f},
        {"LFO to cutoff is not centred", 0, 2, 0, 50, &cModulationSums::filterCutoff, 0.375f},
        {"LFO inverted", 0, 2, 0, -100, &cModulationSums::filterCutoff, -0.75f},
        {"envelope to pan is not centred", 4, 1, 0, 100, &cModulationSums::oscPan, 0.375f},
        {"envelope to amp", 4, 4, 0, 100, &cModulationSums::ampAmount, 0.375f},
        {"velocity to Q", 5, 2, 1, 100, &cModulationSums::filterQ, 1.0f},
        {"velocity to mix is centred", 5, 1, 1, 100, &cModulationSums::oscMix, 1.0f},
        {"knob to sample start", 10, 11, 0, 100, &cModulationSums::sampleStart, 0.25f},
        {"knob to sample length", 10, 11, 1, 100, &cModulationSums::sampleLength, 0.25f},
    };
    const float controllers[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0.25f};
    // Pitch is centred, so the LFO's 0.75 becomes (0.75 - 0.5) * 2 = 0.5, and 50 percent of that
    // is 0.25. Cutoff takes the 0.75 as it is, giving 0.375. The envelope contributes output times
    // amount, 0.75 * 0.5 = 0.375, before its row's percentage.
    for (const cCase& c : cases)
    {
        // One row per matrix, so that the sum checked below has a single contributor.
        cModMatrix matrix = EmptyMatrix();
        matrix.rows[c.row] = {c.dest, c.par, c.amt};
        cModMatrixEvaluator evaluator;
        evaluator.matrix = &matrix;
        cModSources sources = QuietSources(controllers);
        sources.lfoValue[0] = 0.75f;
        sources.auxEnvOutput = 0.75f;
        sources.auxEnvAmount = 0.5f;
        sources.velocity = 1.0f;
        evaluator.Evaluate(sources);
        EXPECT_NEAR(evaluator.sums.*c.sum, c.expected, 1e-6f) << c.what;
        // The flag has to be set for the sample length case and clear for the others, sample start
        // included.
        EXPECT_EQ(evaluator.sums.sampleLengthModulated, c.sum == &cModulationSums::sampleLength) << c.what;
    }

    // Every envelope and LFO parameter has its own sum.
    cModMatrix matrix = EmptyMatrix();
    // Row 5 is driven by velocity, and rows 6 to 8 by pads[4] to pads[6].
    matrix.rows[5] = {cModMatrix::kDestFilterEnv, 3, 100};
    matrix.rows[6] = {cModMatrix::kDestAmpEnv, 2, 100};
    matrix.rows[7] = {cModMatrix::kDestLFO1 + 2, 1, 100};
    matrix.rows[8] = {cModMatrix::kDestAuxEnv, 4, 100};
    // The sources differ from one another, so a value landing in the wrong sum shows up. They are
    // powers of two, which lets the checks below compare exactly.
    const float pads[9] = {0, 0, 0, 0, 0.5f, 0.25f, 0.125f, 0, 0};
    cModMatrixEvaluator evaluator;
    evaluator.matrix = &matrix;
    cModSources sources = QuietSources(pads);
    sources.velocity = 1.0f;
    evaluator.Evaluate(sources);
    EXPECT_EQ(evaluator.sums.filterEnv[3], 1.0f);
    EXPECT_EQ(evaluator.sums.ampEnv[2], 0.5f);
    EXPECT_EQ(evaluator.sums.lfo[2][1], 0.25f);
    EXPECT_EQ(evaluator.sums.auxEnv[4], 0.125f);
}

// The evaluator keeps the rows it read; an edit between blocks, or another
// matrix, must reach the next block's sums.
TEST(ModMatrixTest, AnEvaluatorFollowsEditsOfItsMatrix)
{
    const float controllers[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0.25f};
    cModMatrix matrix = EmptyMatrix();
    cModMatrixEvaluator evaluator;
    evaluator.matrix = &matrix;
    const cModSources sources = QuietSources(controllers);
    // Refresh returns a mask with one bit for each row that has a valid destination, so an empty
    // matrix gives 0.
    EXPECT_EQ(evaluator.Refresh(), 0u);

    struct cStep
    {
        const char* what;
        cModMatrixRow knob; // row 10, at 0.25
        float cutoff, length;
        uint8_t lengthModulated;
        uint32_t routed;
    };
    // With the knob at 0.25, an amount of -40 gives -0.1. Routing depends on the destination and
    // parameter, not on the amount: a row of amount 0 keeps its bit and still marks the sample
    // length as modulated. A module destination also keeps its bit, though none of the sums
    // checked here moves.
    const cStep steps[] = {
        {"to cutoff", {cModMatrix::kDestFilter, 0, 100}, 0.25f, 0.0f, 0, 1u << 10},
        {"amount changed", {cModMatrix::kDestFilter, 0, -40}, -0.1f, 0.0f, 0, 1u << 10},
        {"to sample length", {cModMatrix::kDestSample, 1, 100}, 0.0f, 0.25f, 1, 1u << 10},
        {"by nothing to sample length", {cModMatrix::kDestSample, 1, 0}, 0.0f, 0.0f, 1, 1u << 10},
        {"parameter out of range", {cModMatrix::kDestSample, 2, 100}, 0.0f, 0.0f, 0, 0},
        {"to the module", {cModMatrix::kDestSendFX, 0, 100}, 0.0f, 0.0f, 0, 1u << 10},
        {"off", {cModMatrix::kDestOff, 0, 100}, 0.0f, 0.0f, 0, 0},
    };
    for (const cStep& step : steps)
    {
        // The row is edited in place and the evaluator is not told, so Evaluate has to notice the
        // difference itself.
        matrix.rows[10] = step.knob;
        evaluator.Evaluate(sources);
        EXPECT_FLOAT_EQ(evaluator.sums.filterCutoff, step.cutoff) << step.what;
        EXPECT_FLOAT_EQ(evaluator.sums.sampleLength, step.length) << step.what;
        EXPECT_EQ(evaluator.sums.sampleLengthModulated, step.lengthModulated) << step.what;
        // Evaluate has already taken in the edit by now, so the mask must describe all routed rows
        // and not just those changed since the last call.
        EXPECT_EQ(evaluator.Refresh(), step.routed) << step.what;
    }

    cModMatrix other = EmptyMatrix();
    // Row 5 is velocity: full velocity at 50 percent gives 0.5. That sum can come only from the
    // new matrix, as the first one has row 5 off.
    other.rows[5] = {cModMatrix::kDestAmp, 0, 50};
    evaluator.matrix = &other;
    cModSources loud = sources;
    loud.velocity = 1.0f;
    evaluator.Evaluate(loud);
    EXPECT_EQ(evaluator.sums.ampAmount, 0.5f);
    // Without a matrix the sums must be cleared, not left at the last block's 0.5.
    evaluator.matrix = nullptr;
    evaluator.Evaluate(loud);
    EXPECT_EQ(evaluator.sums.ampAmount, 0.0f);
    EXPECT_EQ(evaluator.Refresh(), 0u);

    // A stored controller value can be anything: even a row of amount 0
    // makes an infinite one clear its sum, beside an LFO adding to it.
    cModMatrix damaged = EmptyMatrix();
    damaged.rows[0] = {cModMatrix::kDestFilter, 0, 100};
    damaged.rows[10] = {cModMatrix::kDestFilter, 0, 0};
    // Infinity times 0 is NaN, so row 10 spoils the cutoff sum in spite of its amount, and the
    // whole sum is set to 0, including the LFO's 0.75. Skipping rows of amount 0 as a shortcut
    // would change this result.
    const float infinite[9] = {0, 0, 0, 0, 0, 0, 0, 0, INFINITY};
    cModSources lfo = QuietSources(infinite);
    lfo.lfoValue[0] = 0.75f;
    evaluator.matrix = &damaged;
    evaluator.Evaluate(lfo);
    EXPECT_EQ(evaluator.sums.filterCutoff, 0.0f);
    // Once the row is off, the infinite value no longer takes part and the LFO's share comes back.
    damaged.rows[10].Dest = cModMatrix::kDestOff;
    evaluator.Evaluate(lfo);
    EXPECT_EQ(evaluator.sums.filterCutoff, 0.75f);
}

TEST(ModMatrixTest, ModuleDestinationsBelongToTheModule)
{
    cModMatrix matrix = EmptyMatrix();
    matrix.rows[5] = {cModMatrix::kDestChorus, 0, 100}; // velocity: no effect anywhere
    matrix.rows[0] = {cModMatrix::kDestDelay, 0, 100};  // an LFO: no effect either
    matrix.rows[6] = {cModMatrix::kDestWaveShaper, 2, 50};
    matrix.rows[7] = {cModMatrix::kDestChorus, 3, 100};
    matrix.rows[8] = {cModMatrix::kDestDelay, 1, -100};
    matrix.rows[9] = {cModMatrix::kDestSendFX, 1, 100};
    matrix.rows[10] = {cModMatrix::kDestSendFX, 1, 100};
    // Rows 6 to 10 read the last five entries: 0.5, 0.25, 0.75, 0.125 and 0.5.
    const float controllers[9] = {0, 0, 0, 0, 0.5f, 0.25f, 0.75f, 0.125f, 0.5f};

    cModMatrixEvaluator evaluator;
    evaluator.matrix = &matrix;
    cModSources sources = QuietSources(controllers);
    sources.velocity = 1.0f;
    evaluator.Evaluate(sources);
    cModulationSums none{};
    // Comparing bytes covers the whole struct, so a module row that leaks into any voice sum fails
    // here.
    EXPECT_EQ(std::memcmp(&evaluator.sums, &none, sizeof none), 0);

    cModuleModulation sums;
    // The module function gets the controllers alone, with no LFO or velocity. That is why rows 0
    // and 5 leave delay[0] and chorus[0] at 0.
    EvaluateModuleModulation(matrix, controllers, sums);
    EXPECT_EQ(sums.waveShaper[2], 0.25f);
    EXPECT_EQ(sums.chorus[3], 0.25f);
    EXPECT_EQ(sums.chorus[0], 0.0f);
    EXPECT_EQ(sums.delay[1], -0.75f);
    EXPECT_EQ(sums.delay[0], 0.0f);
    // Rows 9 and 10 share this destination and add up: 0.125 + 0.5 = 0.625.
    EXPECT_EQ(sums.send[1], 0.625f);
}

TEST(ModMatrixTest, RowsOutOfRangeActAsOffButKeepTheirValues)
{
    struct cCase
    {
        int32_t dest, par;
    };
    // Destinations run from 0 to 15, so -1 and 16 lie just outside. The other cases pair a valid
    // destination with a parameter it does not have, such as 6 for the oscillators.
    const cCase cases[] = {{-1, 0}, {16, 0}, {INT_MIN, 0}, {1, 6}, {2, -1}, {15, 2}, {12, INT_MAX}};
    // Full controllers make a row that is wrongly taken as valid show up as a non-zero sum.
    const float controllers[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    for (const cCase& c : cases)
    {
        cModMatrix matrix;
        for (cModMatrixRow& row : matrix.rows)
            row = {c.dest, c.par, 100};
        // GetActiveDest reports such a row as off while the stored Dest stays as it was.
        for (int32_t row = 0; row < cModMatrix::kRowCount; ++row)
            EXPECT_EQ(matrix.GetActiveDest(row), cModMatrix::kDestOff);
        cModMatrixEvaluator evaluator;
        evaluator.matrix = &matrix;
        cModSources sources = QuietSources(controllers);
        sources.lfoValue[0] = 1.0f;
        evaluator.Evaluate(sources);
        cModulationSums none{};
        EXPECT_EQ(std::memcmp(&evaluator.sums, &none, sizeof none), 0) << c.dest << " " << c.par;
        cModuleModulation module;
        EvaluateModuleModulation(matrix, controllers, module);
        cModuleModulation zero{};
        EXPECT_EQ(std::memcmp(&module, &zero, sizeof zero), 0) << c.dest << " " << c.par;

        // Both targets start with the default rows, so an out-of-range value that was clamped or
        // skipped on saving or loading would leave bytes that differ from the source.
        cModMatrix fromXml, fromBinary;
        ASSERT_TRUE(LoadRecordXml(SaveRecordXml(matrix), fromXml));
        ASSERT_TRUE(LoadRecordBinary(SaveRecordBinary(matrix), fromBinary));
        EXPECT_EQ(std::memcmp(&fromXml, &matrix, sizeof matrix), 0) << c.dest << " " << c.par;
        EXPECT_EQ(std::memcmp(&fromBinary, &matrix, sizeof matrix), 0) << c.dest << " " << c.par;
    }
}

TEST(ModMatrixTest, SettingTheDestinationResetsAParameterThatNoLongerFits)
{
    cModMatrix matrix;
    matrix.SetParamInt(3, cModMatrix::kFieldDest, cModMatrix::kDestFilterEnv);
    matrix.SetParamInt(3, cModMatrix::kFieldPar, 3);
    // The filter has no parameter 3, so the change of destination puts it back to 0. Parameter 1
    // exists in both destinations and survives the same change below.
    matrix.SetParamInt(3, cModMatrix::kFieldDest, cModMatrix::kDestFilter);
    EXPECT_EQ(matrix.GetParamInt(3, cModMatrix::kFieldPar), 0);
    matrix.SetParamInt(3, cModMatrix::kFieldDest, cModMatrix::kDestFilterEnv);
    matrix.SetParamInt(3, cModMatrix::kFieldPar, 1);
    matrix.SetParamInt(3, cModMatrix::kFieldDest, cModMatrix::kDestFilter);
    EXPECT_EQ(matrix.GetParamInt(3, cModMatrix::kFieldPar), 1);
    matrix.SetParamInt(3, cModMatrix::kFieldAmt, -100);
    EXPECT_EQ(matrix.GetParamInt(3, cModMatrix::kFieldAmt), -100);
    // Rows and fields out of range read 0 and write nothing.
    const cModMatrix before = matrix;
    matrix.SetParamInt(11, cModMatrix::kFieldAmt, 5);
    matrix.SetParamInt(-1, cModMatrix::kFieldAmt, 5);
    matrix.SetParamInt(0, 3, 5);
    EXPECT_EQ(std::memcmp(&before, &matrix, sizeof matrix), 0);
    EXPECT_EQ(matrix.GetParamInt(11, cModMatrix::kFieldDest), 0);
}

TEST(ModMatrixTest, XmlRowsByTheirSourceNames)
{
    cModMatrix written;
    written.rows[4] = {cModMatrix::kDestSendFX, 1, -37};
    const std::string xml = SaveRecordXml(written);
    // Destinations and parameters are written by name, and a row's element takes its source's name
    // with underscores for spaces.
    EXPECT_NE(xml.find("<Aux_Env Dest=\"Send FX\" Par=\"Send 2\" Amt=\"-37\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<XYPad_2_Y Dest=\"LFO 4\" Par=\"Rate\" Amt=\"100\"/>"), std::string::npos) << xml;

    // An element named after no source is not read; a row without its
    // element keeps its values.
    std::string edited = xml;
    // The rows are self-closing elements, so changing the opening name is enough to keep the XML
    // well formed.
    edited.replace(edited.find("<Aux_Env"), 8, "<Aux_Envelope");
    edited.replace(edited.find("<Knob "), 6, "<Knobs ");
    cModMatrix read;
    // These values differ from the defaults and from the saved rows, which shows that rows 4 and
    // 10 were left alone. Row 0 is cleared to show that the remaining elements are still read.
    read.rows[4] = {cModMatrix::kDestAmp, 0, 12};
    read.rows[10] = {cModMatrix::kDestFilter, 1, 7};
    read.rows[0] = {};
    ASSERT_TRUE(LoadRecordXml(edited, read));
    EXPECT_EQ(read.rows[4].Amt, 12);
    EXPECT_EQ(read.rows[10].Amt, 7);
    EXPECT_EQ(read.rows[0].Dest, cModMatrix::kDestOsc);
    EXPECT_EQ(read.rows[0].Par, 4);
}

TEST(ModMatrixTest, BinaryFormAndLegacyData)
{
    cModMatrix written;
    written.rows[2].Amt = -50;
    const std::vector<uint8_t> current = SaveRecordBinary(written);
    // The current form has a leading word and 16 bytes per row, 180 in all; the legacy form has
    // just three 4-byte values per row, 132 in all.
    EXPECT_EQ(current.size(), 4u + 11u * 16u);
    const std::vector<uint8_t> legacy = SaveRecordBinary(written, 1);
    EXPECT_EQ(legacy.size(), 11u * 12u);
    // Version 0 selects the current form and 1 the legacy one, on saving and loading alike.
    for (int version : {0, 1})
    {
        cModMatrix read = EmptyMatrix();
        ASSERT_TRUE(LoadRecordBinary(version ? legacy : current, read, version));
        EXPECT_EQ(std::memcmp(&read, &written, sizeof written), 0);
    }
    std::vector<uint8_t> cut = current;
    // The cut falls in the last row, so the rows before it are complete. Row 0 must still keep its
    // old value, which means nothing may be stored until the whole record has been read.
    cut.resize(cut.size() - 4);
    cModMatrix untouched = EmptyMatrix();
    EXPECT_FALSE(LoadRecordBinary(cut, untouched));
    EXPECT_EQ(untouched.rows[0].Dest, 0);
}

TEST(ControllerValuesTest, PadsAndKnobAreStoredValueZeroIsCleared)
{
    cControllerValues written;
    for (int i = 0; i < cControllerValues::kCount; ++i)
        written.values[i] = 0.125f * float(i + 1);
    // Saving has a side effect on the record itself: value 0 is cleared, which is why the source
    // is not const.
    const std::string xml = SaveRecordXml(written);
    EXPECT_EQ(written.values[0], 0.0f);
    EXPECT_NE(xml.find("Pad3Y=\"1.000000\""), std::string::npos) << xml;
    cControllerValues fromXml;
    // Stale values to tell the two cases apart: loading clears value 0 but leaves value 2 as it
    // finds it.
    fromXml.values[0] = 9.0f;
    fromXml.values[2] = 9.0f;
    ASSERT_TRUE(LoadRecordXml(xml, fromXml));
    EXPECT_EQ(fromXml.values[0], 0.0f);
    EXPECT_EQ(fromXml.values[2], 9.0f); // not stored
    for (int i = cControllerValues::kPad1X; i < cControllerValues::kCount; ++i)
        EXPECT_EQ(fromXml.values[i], written.values[i]);

    cControllerValues edited;
    // Index 8 is the last one; 9 and -1 are ignored on writing, and 9 reads as 0.
    edited.SetParamFloat(8, 0.3f);
    edited.SetParamFloat(9, 0.4f);
    edited.SetParamFloat(-1, 0.4f);
    EXPECT_EQ(edited.GetParamFloat(8), 0.3f);
    EXPECT_EQ(edited.GetParamFloat(9), 0.0f);

    for (int legacy : {0, 2})
    {
        const std::vector<uint8_t> bytes = SaveRecordBinary(written, legacy);
        // Five stored floats take 20 bytes, and the current form adds a 4-byte version word.
        EXPECT_EQ(bytes.size(), legacy ? 20u : 24u);
        cControllerValues read;
        read.values[0] = 5.0f;
        ASSERT_TRUE(LoadRecordBinary(bytes, read, legacy));
        EXPECT_EQ(read.values[0], 0.0f);
        for (int i = cControllerValues::kPad1X; i < cControllerValues::kCount; ++i)
            EXPECT_EQ(read.values[i], written.values[i]);
    }
}
