// Settings from a damaged file or a stray event must never reach undefined
// conversions, write outside a block, or leave a filter history or a delay
// line non-finite: every block below runs with one field (or one modulation
// sum) damaged at a time, then with sound settings again, and its output must
// stay finite with the memory around the block untouched.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "audio/AudioBufferPool.h"
#include "audio/Biquad.h"
#include "audio/BitCrusher.h"
#include "audio/ChorusDelay.h"
#include "audio/ScopedTransport.h"
#include "audio/LFO.h"
#include "audio/ScopedWaveBank.h"
#include "audio/SignalMeasure.h"
#include "audio/WaveList.h"
#include "audio/WaveShaper.h"
#include "base/FastMath.h"
#include "base/File.h"
#include "instruments/synth/Envelope.h"
#include "instruments/synth/FilterSection.h"
#include "instruments/synth/ModMatrix.h"
#include "instruments/synth/ModMatrixEvaluator.h"
#include "instruments/synth/OscillatorSection.h"

namespace
{
constexpr uint32_t kSettingsBlock = 128;
// Samples are interleaved, so channels 2 and 3 of each frame lie between the samples a block may
// write. A write with the wrong stride lands there and is seen.
constexpr uint32_t kChannels = 4; // blocks touch at most channels 0 and 1 here
// 16 frames of 4 channels put 64 floats after the block. A write further out than that is beyond
// what Check can see.
constexpr uint32_t kGuardFrames = 16;
// A float holds 7.25 exactly, so Check can compare with != and needs no tolerance. It also lies
// far outside the test signal's range of -0.5 to 0.5.
constexpr float kSentinel = 7.25f;

// The finite entries matter as much as NaN and the infinities: they pass an isfinite test on
// input, yet 1e30 squared or FLT_MAX doubled overflows to infinity. BiquadDesigns picks entries 0,
// 1 and 4 by position, so keep the order or change it there too.
const float kDamagedFloats[] = {std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(),
                                1e30f,
                                -1e30f,
                                FLT_MAX,
                                -FLT_MAX};
// Values above and below the choices the tests loop over, then both ends of the range, where
// adding to INT_MAX or negating INT_MIN overflows.
const int32_t kDamagedInts[] = {99, -5, INT_MAX, INT_MIN};

// A four-channel block followed by guard frames; a test signal on channels
// 0 and 1 and a sentinel everywhere else.
class cGuardedBlock
{
public:
    // Allocates (128 + 16) * 4 = 576 floats, all set to the sentinel. Later only Fill and the code
    // under test write to them.
    cGuardedBlock() : mSamples(size_t(kSettingsBlock + kGuardFrames) * kChannels, kSentinel)
    {
        // The view is told of 128 frames only, so the guard frames behind them are unknown to the
        // code under test. It points into mSamples, so the vector must not be resized and a copied
        // block would still view the original's samples.
        view.Describe(kAudioFormatFloat, kSettingsBlock, kChannels, mSamples.data());
    }

    // Overwrites channels 0 and 1 completely, which discards the previous block's output. A
    // non-finite sample in a later block therefore comes from the state of the code under test,
    // not from its input. The sentinels are not renewed.
    void Fill(uint32_t blockIndex)
    {
        for (uint32_t i = 0; i < kSettingsBlock; ++i)
        {
            // Time runs on across blocks, so the signal has no jump at a block's start: frame 5 of
            // block 2 is t = 2 * 128 + 5 = 261.
            const float t = float(blockIndex * kSettingsBlock + i);
            mSamples[i * kChannels] = 0.5f * std::sin(0.05f * t);
            mSamples[i * kChannels + 1] = 0.5f * std::cos(0.031f * t);
        }
    }

    // Empty when channels 0 and 1 are finite and nothing else changed.
    std::string Check() const
    {
        for (uint32_t i = 0; i < kSettingsBlock + kGuardFrames; ++i)
            for (uint32_t c = 0; c < kChannels; ++c)
            {
                const float v = mSamples[i * kChannels + c];
                // Only channels 0 and 1 of the first 128 frames may change. Channels 2 and 3 and
                // the guard frames must still hold the sentinel.
                const bool inside = i < kSettingsBlock && c < 2;
                if (inside && !std::isfinite(v))
                    return "non-finite output at frame " + std::to_string(i);
                // A NaN written outside is caught as well, since NaN compares unequal to
                // everything.
                if (!inside && v != kSentinel)
                    return "touched outside at frame " + std::to_string(i) + " channel " + std::to_string(c);
            }
        return "";
    }

    // What the processors get. It carries no ownership: the samples belong to mSamples and live as
    // long as this object.
    cAudioBuffer view;

private:
    std::vector<float> mSamples;
};

// For failure messages only. std::to_string prints fixed notation, so FLT_MAX appears as 39 digits
// before the point, and NaN and infinity as words.
std::string Describe(float value) { return std::to_string(value); }

// Runs `process` over a few blocks with the damage applied, then a few with
// it repaired; reports the first fault.
std::string RunDamaged(const std::function<void()>& damage, const std::function<void()>& repair,
                       const std::function<void(cGuardedBlock&)>& process)
{
    // One block serves both phases, so a stray write into the guard is still visible in any later
    // check.
    cGuardedBlock block;
    // Applied once, before the first block. The process callback must read the damaged variables
    // afresh on each call for the damage, and later the repair, to take effect.
    damage();
    for (uint32_t b = 0; b < 6; ++b)
    {
        block.Fill(b);
        process(block);
        // An empty string means no fault. The first fault ends the run, so after a fault in the
        // damaged phase the repair is never tried.
        if (std::string fault = block.Check(); !fault.empty())
            return "damaged: " + fault;
    }
    // Repair restores the settings but not the processor's state. A NaN caught in a filter history
    // or a delay line during the first six blocks therefore shows up in the next six, although the
    // settings are sound again.
    repair();
    // Block numbers go on from 6, so the test signal continues where the damaged phase left it.
    for (uint32_t b = 6; b < 12; ++b)
    {
        block.Fill(b);
        process(block);
        if (std::string fault = block.Check(); !fault.empty())
            return "repaired: " + fault;
    }
    return "";
}

// Damage as a file brings it: the record's binary form, damaged, read back
// as a bank or a project reads it. (A stray event sets the field through
// its index.) Either way the record checks what it takes.
template <class T, class tDamage>
void LoadDamaged(T& params, tDamage damage)
{
    // The damage goes into a copy, so params changes only through the read below, and what it ends
    // up with is what the reader let through.
    T damaged = params;
    damage(damaged);
    File::cFileMemoryWrite out;
    damaged.SerialiseBinary(out);
    // The reader works on the bytes held by out, so out has to outlive it.
    File::cFileMemoryRead in(out.GetData(), int(out.GetLength()));
    // The same method writes or reads depending on the file it is given. A damaged value must not
    // make the read fail: the record is still expected to load.
    EXPECT_TRUE(params.SerialiseBinary(in));
}

// Each test gets its own transport and process info, so nothing in them carries over from one test
// to the next.
class DamagedSettingsTest : public ::testing::Test
{
protected:
    // GoogleTest runs this once, before the suite's first test, so the tables are built a single
    // time and shared by all of them.
    static void SetUpTestSuite()
    {
        InitFastMathTables();
        BuildShapeTables();
    }

    cScopedTransport transport;
    cAudioProcessInfo info = MakeProcessInfo(kSettingsBlock);
};
} // namespace

// Damages one of the three design arguments at a time: 5 designs, 3 arguments and 5 values make 75
// runs. Zero and -1 join the list because a finite argument can also be out of range.
TEST_F(DamagedSettingsTest, BiquadDesigns)
{
    using tDesign = void (cBiquad::*)(float, float, float);
    const tDesign designs[] = {&cBiquad::SetLowPass, &cBiquad::SetBandPass, &cBiquad::SetHighPass,
                               &cBiquad::SetLowShelf, &cBiquad::SetHighShelf};
    for (tDesign design : designs)
        for (int argument = 0; argument < 3; ++argument)
            for (float bad : {kDamagedFloats[0], kDamagedFloats[1], kDamagedFloats[4], 0.0f, -1.0f})
            {
                cBiquad left, right;
                // One section for each channel, since each channel needs a filter history of its
                // own. The design is computed on left and copied to right.
                cBiquad* sections[2] = {&left, &right};
                float args[3] = {0.1f, 2.0f, 1.0f};
                // The other two arguments keep sound values, so a fault points to this one.
                args[argument] = bad;
                const std::string fault = RunDamaged(
                    [&] {
                        (left.*design)(args[0], args[1], args[2]);
                        right.CopySettings(left);
                    },
                    [&] {
                        (left.*design)(0.1f, 2.0f, 1.0f);
                        right.CopySettings(left);
                    },
                    [&](cGuardedBlock& block) { ProcessBiquadChannels(block.view, sections, 2); });
                EXPECT_EQ(fault, "") << "argument " << argument << " = " << Describe(bad);
            }
}

// Fields 0 to 2 are settings and 3 to 5 are modulation sums. A damaged setting arrives both ways,
// through a record and through its index. The sums have no stored form, so fromFile makes no
// difference to them.
TEST_F(DamagedSettingsTest, DriveInEveryShape)
{
    float cWaveShapeParams::*const fields[] = {&cWaveShapeParams::Drive, &cWaveShapeParams::Bright,
                                               &cWaveShapeParams::Out};
    // Runs parallel to fields: the same position must name the same setting in both arrays, or the
    // event runs would damage another field than the file runs.
    const int32_t indexes[] = {cWaveShapeParams::kFieldDrive, cWaveShapeParams::kFieldBright,
                               cWaveShapeParams::kFieldOut};
    for (int32_t shape = 1; shape <= 7; ++shape)
        for (int field = 0; field < 6; ++field)
            for (float bad : kDamagedFloats)
                for (bool fromFile : {true, false})
                {
                    cWaveShapeParams params;
                    params.Enable = 1;
                    params.Shape = shape;
                    cWaveShaper shaper;
                    shaper.params = &params;
                    float sums[3] = {0.1f, -0.1f, 0.05f};
                    // Taken after Enable and Shape are set, so the repair brings back the shape
                    // under test and not the default one.
                    const cWaveShapeParams sound = params;
                    const std::string fault = RunDamaged(
                        [&] {
                            // Field 4, for example, damages sums[1] and leaves the settings alone.
                            if (field >= 3)
                                sums[field - 3] = bad;
                            else if (fromFile)
                                LoadDamaged(params, [&](cWaveShapeParams& p) { p.*fields[field] = bad; });
                            else
                                params.SetParamFloat(indexes[field], bad);
                        },
                        [&] { params = sound, sums[0] = sums[1] = sums[2] = 0.0f; },
                        [&](cGuardedBlock& block) { shaper.Process(info, block.view, sums); });
                    EXPECT_EQ(fault, "") << "shape " << shape << " field " << field << " = " << Describe(bad);
                }
    // Shapes outside the range arrive through a record. These runs pass null for the sums, which
    // also covers processing without modulation.
    for (int32_t shape : kDamagedInts)
    {
        cWaveShapeParams params;
        params.Enable = 1;
        cWaveShaper shaper;
        shaper.params = &params;
        const std::string fault = RunDamaged(
            [&] { LoadDamaged(params, [&](cWaveShapeParams& p) { p.Shape = shape; }); }, [&] { params.Shape = 1; },
            [&](cGuardedBlock& block) { shaper.Process(info, block.view, nullptr); });
        EXPECT_EQ(fault, "") << "shape " << shape;
    }
}

TEST_F(DamagedSettingsTest, BitCrusher)
{
    for (int field = 0; field < 2; ++field)
        for (float bad : kDamagedFloats)
        {
            cBitCrusherParams params{1, 0.5f, 0.5f};
            cBitCrusher crusher;
            crusher.params = &params;
            // The damage is written straight into the field, past any check a record or an indexed
            // setter makes, so the crusher itself has to cope with it.
            const std::string fault = RunDamaged([&] { (field ? params.Freq : params.Bits) = bad; },
                                                 [&] {
                                                     params = {1, 0.5f, 0.5f};
                                                 },
                                                 [&](cGuardedBlock& block) { crusher.Process(block.view); });
            EXPECT_EQ(fault, "") << "field " << field << " = " << Describe(bad);
        }
}

// For each type and sync setting, 7 bad floats go through 7 fields, 4 chorus sums and 3 delay
// sums, which is 98 runs, and 4 bad integers through 2 fields add 8 more.
TEST_F(DamagedSettingsTest, ChorusAndDelayOfEveryType)
{
    float cChorusDelayParams::*const floats[] = {&cChorusDelayParams::CRate,  &cChorusDelayParams::CDelay,
                                                 &cChorusDelayParams::CDepth, &cChorusDelayParams::CFeedback,
                                                 &cChorusDelayParams::DTime,  &cChorusDelayParams::DFeedback,
                                                 &cChorusDelayParams::DAmount};
    int32_t cChorusDelayParams::*const ints[] = {&cChorusDelayParams::Sync, &cChorusDelayParams::DBeatTime};
    for (int32_t type = 0; type < 4; ++type)
        for (int32_t sync : {0, 1})
        {
            cChorusDelayParams sound;
            sound.Type = type;
            sound.Enable = 1;
            sound.Sync = sync;
            // High feedback keeps a bad sample circulating in the delay line, so it is still there
            // to be found in the blocks after the repair.
            sound.DFeedback = 0.9f;
            // Each call starts from the sound settings with a new engine, so no case inherits
            // another's delay line. The callback gets the settings and both sets of sums and
            // damages one value among them.
            auto run = [&](const std::function<void(cChorusDelayParams&, float*, float*)>& damage) {
                cChorusDelayParams params = sound;
                cChorusDelay engine(1.0f);
                engine.params = &params;
                float chorusSums[4] = {}, delaySums[3] = {};
                return RunDamaged([&] { damage(params, chorusSums, delaySums); },
                                  [&] {
                                      params = sound;
                                      std::fill(chorusSums, chorusSums + 4, 0.0f);
                                      std::fill(delaySums, delaySums + 3, 0.0f);
                                  },
                                  [&](cGuardedBlock& block) {
                                      // The block is input and output at once, so the engine is
                                      // tested working in place.
                                      const float level =
                                          engine.Process(info, block.view, block.view, chorusSums, delaySums);
                                      // ASSERT_TRUE needs a function returning void and leaves
                                      // only this lambda. A bad level fails the test directly,
                                      // while RunDamaged goes on and reports faults in the samples
                                      // separately.
                                      ASSERT_TRUE(std::isfinite(level));
                                  });
            };
            for (float bad : kDamagedFloats)
            {
                for (auto field : floats)
                    EXPECT_EQ(run([&](cChorusDelayParams& p, float*, float*) { p.*field = bad; }), "")
                        << "type " << type << " sync " << sync << " = " << Describe(bad);
                for (int sum = 0; sum < 4; ++sum)
                    EXPECT_EQ(run([&](cChorusDelayParams&, float* c, float*) { c[sum] = bad; }), "")
                        << "type " << type << " chorus sum " << sum << " = " << Describe(bad);
                for (int sum = 0; sum < 3; ++sum)
                    EXPECT_EQ(run([&](cChorusDelayParams&, float*, float* d) { d[sum] = bad; }), "")
                        << "type " << type << " delay sum " << sum << " = " << Describe(bad);
            }
            for (int32_t bad : kDamagedInts)
                for (auto field : ints)
                    EXPECT_EQ(run([&](cChorusDelayParams& p, float*, float*) { p.*field = bad; }), "")
                        << "type " << type << " = " << bad;
        }
    // The engine exists before its type is damaged, so the bad type reaches one already set up.
    // Null sums cover the case without modulation.
    for (int32_t type : kDamagedInts)
    {
        cChorusDelayParams params;
        params.Enable = 1;
        cChorusDelay engine(1.0f);
        engine.params = &params;
        const std::string fault =
            RunDamaged([&] { params.Type = type; }, [&] { params.Type = 0; },
                       [&](cGuardedBlock& block) { engine.Process(info, block.view, block.view, nullptr, nullptr); });
        EXPECT_EQ(fault, "") << "type " << type;
    }
}

// These generators return a value instead of filling a block, so RunDamaged does not fit and every
// returned value is checked directly.
TEST_F(DamagedSettingsTest, ControlRateGenerators)
{
    for (float bad : kDamagedFloats)
    {
        for (int32_t sync = 0; sync < 3; ++sync)
            for (int32_t shape = 0; shape < 7; ++shape)
                for (int field = 0; field < 5; ++field)
                {
                    cLFOParams params{shape, 2.0f, 4, 0.5f, 0.5f, sync};
                    float modulation[2] = {0.1f, 0.1f};
                    float cLFOParams::*const fields[3] = {&cLFOParams::Rate, &cLFOParams::Amount, &cLFOParams::Delay};
                    // Fields 0 to 2 are settings and come through a record; 3 and 4 are the two
                    // modulation inputs, which are passed in directly.
                    if (field < 3)
                        LoadDamaged(params, [&](cLFOParams& p) { p.*fields[field] = bad; });
                    else
                        modulation[field - 3] = bad;
                    cLFO lfo;
                    lfo.params = &params;
                    // Finite, but the time elapsed since then is about 1e30, more than a 64-bit
                    // integer can hold.
                    lfo.SetReferenceTime(-1e30);
                    lfo.Trigger(info);
                    for (int b = 0; b < 8; ++b)
                    {
                        // Block 3 gets a damaged time step as well. The sound steps of blocks 4 to
                        // 7 then show whether the bad one stayed in the state.
                        const float value = lfo.Process(info, modulation, b == 3 ? bad : 128.0f / 44100);
                        ASSERT_TRUE(std::isfinite(value) && std::isfinite(lfo.GetDepth()))
                            << "sync " << sync << " shape " << shape << " field " << field << " = " << Describe(bad);
                        // The phase must stay below 1, not just reach it. Wrapping a tiny negative
                        // such as -1e-9f by subtracting its floor rounds to exactly 1.0f, which
                        // this would catch. NaN fails both comparisons.
                        ASSERT_TRUE(lfo.GetPhase() >= 0.0f && lfo.GetPhase() < 1.0f);
                    }
                }
        // Fields 0 to 4 are settings, 5 to 9 the modulation inputs, and 10 the time step, which is
        // damaged in the loop below and so matches neither branch.
        for (int field = 0; field < 11; ++field)
        {
            cEnvelopeParams params{3, 0.2f, 0.3f, 0.5f, 0.4f, 1.0f, 0};
            float modulation[5] = {0.1f, 0.1f, 0.1f, 0.1f, 0.1f};
            float cEnvelopeParams::*const fields[5] = {&cEnvelopeParams::A, &cEnvelopeParams::D, &cEnvelopeParams::S,
                                                       &cEnvelopeParams::R, &cEnvelopeParams::Amount};
            if (field < 5)
                LoadDamaged(params, [&](cEnvelopeParams& p) { p.*fields[field] = bad; });
            else if (field < 10)
                modulation[field - 5] = bad;
            cEnvelope envelope;
            envelope.params = &params;
            envelope.Trigger();
            // 2000 steps of 128 / 44100 cover about 5.8 seconds, with the release halfway, so
            // levels are checked both before and after it.
            for (int b = 0; b < 2000; ++b)
            {
                if (b == 1000)
                    envelope.Release();
                const float level = envelope.Process(modulation, field == 10 && b == 3 ? bad : 128.0f / 44100);
                ASSERT_TRUE(std::isfinite(level) && std::isfinite(envelope.GetAmount()))
                    << "field " << field << " = " << Describe(bad);
                // Stricter than being finite: a large but finite overshoot fails here too.
                ASSERT_TRUE(level >= 0.0f && level <= 1.0f) << "field " << field << " = " << Describe(bad);
            }
        }
    }
    for (int32_t bad : kDamagedInts)
    {
        cLFOParams params;
        // Three fields are damaged in one go, and params receives whatever the record's reading
        // made of them.
        LoadDamaged(params, [&](cLFOParams& p) { p = {bad, 2.0f, bad, 0.5f, 0.0f, bad}; });
        cLFO lfo;
        lfo.params = &params;
        lfo.Trigger(info);
        for (int32_t sync : {bad, int32_t(cLFOParams::kSyncBeat)})
        {
            // Written directly, past the record's check, so the generator meets the raw bad value
            // first. The second pass selects beat sync, so that mode also runs with the loaded
            // settings.
            params.Sync = sync;
            const float up[2] = {1e30f, 0.0f};
            EXPECT_TRUE(std::isfinite(lfo.Process(info, up, 0.01f)));
        }
    }
}

TEST_F(DamagedSettingsTest, MatrixSums)
{
    // Entries 4 to 7 are damaged and the rest are sound. Both evaluations below read this array,
    // the second with no other source.
    const float controllers[9] = {0, 0, 0, 0, FLT_MAX, -FLT_MAX, std::numeric_limits<float>::quiet_NaN(), 1e30f, 1.0f};
    for (int32_t amt : {INT_MAX, INT_MIN, 100})
        for (float bad : kDamagedFloats)
        {
            cModMatrix matrix;
            for (int32_t row = 0; row < cModMatrix::kRowCount; ++row)
            {
                matrix.rows[row].Amt = amt;
                // Spreads the rows over destinations 1 to 15: row 0 goes to 1, row 14 to 15, and a
                // row 15 would start again at 1.
                matrix.rows[row].Dest = 1 + row % 15;
                matrix.rows[row].Par = 0;
            }
            cModMatrixEvaluator evaluator;
            evaluator.matrix = &matrix;
            cModSources sources{};
            // Even a finite 1e30 overflows when multiplied by a depth of FLT_MAX, and infinities
            // of opposite sign add up to NaN, so checking each source alone would not keep the
            // sums finite.
            for (int i = 0; i < 4; ++i)
                sources.lfoValue[i] = bad, sources.lfoDepth[i] = FLT_MAX;
            sources.auxEnvOutput = bad;
            sources.auxEnvAmount = bad;
            sources.velocity = bad;
            sources.controllers = controllers;
            evaluator.Evaluate(sources);
            const float* sums = &evaluator.sums.oscPan;
            for (float v : {sums[0], sums[1], sums[2], sums[3], evaluator.sums.filterCutoff, evaluator.sums.ampAmount,
                            evaluator.sums.lfo[0][0], evaluator.sums.filterEnv[0], evaluator.sums.sampleStart})
                EXPECT_TRUE(std::isfinite(v)) << amt << " " << Describe(bad);
            cModuleModulation module;
            // Takes only the matrix and the controllers, so its results are checked apart from the
            // evaluator's sums.
            EvaluateModuleModulation(matrix, controllers, module);
            for (float v : module.waveShaper)
                EXPECT_TRUE(std::isfinite(v));
            for (float v : module.send)
                EXPECT_TRUE(std::isfinite(v));
        }
}

// Fields 0 to 2 are settings, 3 is the offset given to Update, and 4 and 5 are the modulation
// sums. The settings are damaged in place, without passing through a record.
TEST_F(DamagedSettingsTest, FilterSection)
{
    for (int32_t type = 1; type <= 3; ++type)
        for (int32_t track : {0, 1})
            for (float bad : kDamagedFloats)
                for (int field = 0; field < 6; ++field)
                {
                    cFilterParams params{type, 1, 0.5f, 0.5f, 0.0f, track};
                    cFilterSection section;
                    section.params = &params;
                    float sums[2] = {0.0f, 0.0f};
                    float offset = 0.1f;
                    const std::string fault = RunDamaged(
                        [&] {
                            if (field == 0)
                                params.Cutoff = bad;
                            else if (field == 1)
                                params.Q = bad;
                            else if (field == 2)
                                params.fifth = bad;
                            else if (field == 3)
                                offset = bad;
                            else
                                sums[field - 4] = bad;
                        },
                        [&] { params = {type, 1, 0.5f, 0.5f, 0.0f, track}, offset = 0.0f, sums[0] = sums[1] = 0.0f; },
                        [&](cGuardedBlock& block) {
                            // Field 5 pairs its bad sum with INT_MAX as the third argument. The
                            // repair does not change field, so INT_MAX stays in use through the
                            // repaired blocks and must give finite output there as well.
                            section.Update(info, offset, field == 5 ? INT_MAX : 60, sums);
                            // Update comes first because it sets the stages for this block, and
                            // the count is asked for afterwards. The stages run in series, each
                            // filtering what the one before it left in the block.
                            for (int32_t s = 0; s < section.GetStageCount(); ++s)
                            {
                                cBiquad* stage[1] = {section.GetStage(s)};
                                ProcessBiquadChannels(block.view, stage, 1);
                            }
                        });
                    EXPECT_EQ(fault, "") << "type " << type << " field " << field << " = " << Describe(bad);
                }
}

TEST_F(DamagedSettingsTest, OscillatorSectionInEveryMode)
{
    // The wave bank and the buffer pool serve all cases, while settings, section and sums are made
    // anew for each.
    cScopedWaveBank bank;
    cAudioBufferPool pool(2, kSettingsBlock);
    for (int32_t mode = 0; mode < 5; ++mode)
        for (int field = 0; field < 8; ++field)
            for (float bad : kDamagedFloats)
            {
                cOscSectionParams params;
                params.Osc1 = {kWaveSaw, 0.0f, 0.0f};
                params.Osc2 = {kWaveSquare, 0.0f, 0.0f};
                params.Mod = mode;
                params.Detune = 0.25f;
                const cOscSectionParams sound = params;
                cOscSection section;
                section.Reset();
                section.SetParams(&params);
                cModulationSums sums{};
                float note = 60.0f;
                // Targets 0 to 3 are settings, 4 to 6 modulation sums and 7 the note. The repair
                // assigns to these same variables in place, so the pointers stay valid.
                float* targets[8] = {&params.Osc1.Trans, &params.Osc2.Tune, &params.Detune,  &params.Mix,
                                     &sums.oscMix,       &sums.oscPitchA,   &sums.oscPitchB, &note};
                const std::string fault = RunDamaged([&] { *targets[field] = bad; },
                                                     [&] { params = sound, sums = {}, note = 60.0f; },
                                                     [&](cGuardedBlock& block) {
                                                         // Control hands over the sums and the note before
                                                         // each Render, so damage and repair both take effect
                                                         // from the next block on.
                                                         section.Control(sums, note);
                                                         section.Render(info, block.view, &pool);
                                                     });
                EXPECT_EQ(fault, "") << "mode " << mode << " field " << field << " = " << Describe(bad);
            }
    for (int32_t bad : kDamagedInts)
        for (int field = 0; field < 3; ++field)
        {
            cOscSectionParams params;
            params.Osc1.Wave = params.Osc2.Wave = kWaveSine;
            cOscSection section;
            section.Reset();
            section.SetParams(&params);
            int32_t* targets[3] = {&params.Osc1.Wave, &params.Osc2.Wave, &params.Mod};
            const cModulationSums sums{};
            // The repair writes 1 whichever field was damaged, since 1 serves as a wave and as a
            // mode. It need not be the value the field started with.
            const std::string fault = RunDamaged([&] { *targets[field] = bad; }, [&] { *targets[field] = 1; },
                                                 [&](cGuardedBlock& block) {
                                                     section.Control(sums, 60.0f);
                                                     section.Render(info, block.view, &pool);
                                                 });
            EXPECT_EQ(fault, "") << "field " << field << " = " << bad;
        }
}
