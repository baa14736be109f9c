/*
 * Drives audio through a precomputed transfer curve or a bit-crusher and then through a shelf
 * filter for the tone. The curves sit in one block of tables shared by all shapers, so
 * BuildShapeTables has to come before the first Process; without the tables a shaped setting gets
 * the tone filter alone. Process works out the settings with their modulation, designs the filter
 * and picks the path. On the table path, shaping and filter run in one loop, with gains that ramp
 * from the previous block's values, which each shaper keeps between calls along with its filter
 * history.
 */
#include "audio/WaveShaper.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "audio/AudioBuffer.h"
#include "audio/GainRamp.h"
#include "audio/ParamTable.h"
#include "audio/SafeValues.h"
#include "base/FastMath.h"
#include "base/File.h"
#include "base/Serialise.h"

// Each curve maps the ramp -1..1 through a shaping function with a fixed
// amount of 0.75 and is then normalised, positive and negative halves apart,
// so every table spans exactly -1..1. Processing scales the input so that
// full scale reaches about +-81.8 table points at the lowest drive and +-818
// at the highest (input level 0.8), and reads with linear interpolation.

namespace
{
using Base::cEnumEntry;
using Base::cEnumTable;

const cEnumEntry kShapeEntries[] = {{1, "Soft"},  {2, "Hard"},    {3, "Hollow"}, {4, "Zingy"},
                                    {5, "Spiky"}, {6, "EQ Only"}, {7, "Lo-Fi"}};
// The count has to follow the number of entries above, whose values are those of eShape.
const cEnumTable kShapeTable = {kShapeEntries, 7};

constexpr int32_t kRampSteps = 1024;
// The ramp's zero: point 512 holds 512 / 1024 x 2 - 1 = 0, so silence reads the curve at its
// origin.
constexpr int32_t kCentre = 512;
constexpr float kCurveAmount = 0.75f;
constexpr float kGoldenRatio = 1.618034f;
// Floor for the table path, so that a drive of 0 still lets the signal through.
constexpr float kMinDrive = 0.1f;
constexpr float kToneCutoffHz = 1000.0f;
// Multiplied by the knob's distance from 0.5, so the shelf reaches 15 dB at either end.
constexpr float kToneRangeDb = 30.0f;
// Inputs this far out clamp to the table's ends whatever the fraction, and
// convert to an index safely.
constexpr float kIndexLimit = 1.0e6f;

// One allocation with the tables back to back; null means not built.
float* sTables = nullptr;

// A sigmoid equal to tanh(v x e / 2) when norm is 0.5. With the fixed amount e is about 18.98, so
// v = 0.1 already gives about 0.74, and beyond about +-0.53 the clamp holds the curve flat.
float SoftCurve(float v)
{
    const float a5 = std::pow(kCurveAmount, 5.0f);
    const float e = 80.0f * a5 + 0.0001f;
    const float norm = e > 10.0f ? 0.5f : 0.5f - 1.0f / (std::exp(e) + 1.0f);
    return (0.5f - 1.0f / (std::exp(std::clamp(v * e, -10.0f, 10.0f)) + 1.0f)) / norm;
}

// A straight line up to t = 2^-4.5, about 0.044, and full level beyond it: v = 0.02 gives about
// 0.45, v = 0.05 gives 1.
float HardCurve(float v)
{
    const float t = std::exp2(-8.0f * kCurveAmount * kCurveAmount);
    if (std::fabs(v) > t)
        return v > 0.0f ? 1.0f : -1.0f;
    return v / t;
}

// About 13.5 radians at the ramp's ends, so the sine in the two folding curves runs through some
// 2.1 cycles on each side of zero.
float FoldAmount() { return 32.0f * kCurveAmount * kCurveAmount * kCurveAmount + 0.0001f; }

float HollowCurve(float v)
{
    const float c = FoldAmount();
    const float s = c < 1.57f ? std::sin(c) : 1.0f;
    return FastSin(v * c) / s;
}

float ZingyCurve(float v)
{
    const float c = FoldAmount();
    const float s = c < 1.0f ? std::sin(c) : 1.0f;
    // The arcsine of a sine is a triangle wave, here with peaks near +-1.57 that Normalise brings
    // to +-1. The clamp matters because asin gives a non-number for anything outside -1..1.
    return std::asin(std::clamp(FastSin(v * c), -1.0f, 1.0f)) / s;
}

// A parabola between z = -1 and the golden ratio, flat outside. It meets the flat parts without a
// jump: (1 - z) x z is -2 at z = -1 and -1 at z = 1.618. Its peak is just 0.25, at z = 0.5.
float SpikyCurve(float v)
{
    const float c = 16.0f * kCurveAmount * kCurveAmount * kCurveAmount + 0.0001f;
    const float b = c < 1.0f ? (c + 1.0f) * c * 0.5f : 1.0f;
    const float z = v * c;
    if (z > -1.0f && z < kGoldenRatio)
        return (1.0f - z) * z / b;
    return z <= 0.0f ? -2.0f : -1.0f;
}

float ApplyCurve(int32_t curve, float v)
{
    switch (curve)
    {
    case cWaveShapeParams::kShapeSoft:
        return SoftCurve(v);
    case cWaveShapeParams::kShapeHard:
        return HardCurve(v);
    case cWaveShapeParams::kShapeHollow:
        return HollowCurve(v);
    case cWaveShapeParams::kShapeZingy:
        return ZingyCurve(v);
    case cWaveShapeParams::kShapeSpiky:
        return SpikyCurve(v);
    // "EQ Only" and "Lo-Fi" get a plain ramp as their table; Process does not read it, as IsShaped
    // leaves both out.
    default:
        return v;
    }
}

void Normalise(float* table)
{
    const auto [lowest, highest] = std::minmax_element(table, table + kShapeTablePoints);
    // A half that never leaves zero gets a factor of 0, which avoids dividing by nothing. For the
    // spiky curve the factors are about 4 and 0.5, so its peak of 0.25 becomes 1 and its floor of
    // -2 becomes -1.
    const float positive = *highest <= 1e-6f ? 0.0f : 1.0f / *highest;
    const float negative = *lowest >= -1e-6f ? 0.0f : -1.0f / *lowest;
    for (int32_t i = 0; i < kShapeTablePoints; ++i)
        table[i] *= table[i] > 0.0f ? positive : negative;
}

float* TableOf(int32_t index) { return sTables + index * kShapeTablePoints; }

// The table read at x points from its centre, with linear interpolation.
float ShapeSample(const float* table, float x)
{
    x = ClampFloat(x, -kIndexLimit, kIndexLimit);
    const int32_t k = int32_t(x);
    // Stops at 1023 so that index + 1 stays inside the table. Past the top, both points read are
    // equal and the last value holds. Within range, x = 10.25 reads points 522 and 523 with a
    // fraction of 0.25.
    const int32_t index = std::clamp(k + kCentre, 0, kRampSteps - 1);
    const float f = x - float(k);
    return table[index] + (table[index + 1] - table[index]) * f;
}

using tParams = cWaveShapeParams;
const tParams kDefaults;
const cParamField kFields[] = {
    ParamFields::Int("Enable", &tParams::Enable, kDefaults, tParams::kFieldEnable, 0, 1),
    ParamFields::Enum("Shape", &tParams::Shape, kDefaults, tParams::kFieldShape, kShapeTable),
    ParamFields::Float("Drive", &tParams::Drive, kDefaults, tParams::kFieldDrive, 0.0f, 1.0f),
    ParamFields::Float("Bright", &tParams::Bright, kDefaults, tParams::kFieldBright, 0.0f, 1.0f),
    ParamFields::Float("Out", &tParams::Out, kDefaults, tParams::kFieldOut, 0.0f, 1.0f),
};
// Named, binary and by-index access below all go through this table, so a new setting needs its
// entry in kFields to be reached by them.
const cParamTable kTable = {kFields, int32_t(std::size(kFields)), tParams::kVersion, &kDefaults};

bool IsShaped(int32_t shape) { return shape >= cWaveShapeParams::kShapeSoft && shape <= cWaveShapeParams::kShapeSpiky; }
} // namespace

void BuildShapeTables()
{
    // A repeated call keeps the existing tables, so pointers already handed out stay valid.
    if (sTables)
        return;
    sTables = new float[kShapeTableCount * kShapeTablePoints];
    float* ramp = TableOf(0);
    for (int32_t i = 0; i < kRampSteps; ++i)
        ramp[i] = float(i) / float(kRampSteps) * 2.0f - 1.0f;
    // The curves are computed from the ramp point by point, so this repeated point gives each of
    // them its guard as well.
    ramp[kRampSteps] = ramp[kRampSteps - 1];
    for (int32_t k = 1; k < kShapeTableCount; ++k)
    {
        float* table = TableOf(k);
        for (int32_t i = 0; i < kShapeTablePoints; ++i)
            table[i] = ApplyCurve(k, ramp[i]);
        Normalise(table);
    }
}

// Pointers from GetShapeTable dangle after this, so processing has to have stopped. The null lets
// the tables be built again.
void FreeShapeTables()
{
    delete[] sTables;
    sTables = nullptr;
}

const float* GetShapeTable(int32_t index)
{
    if (!sTables || index < 0 || index >= kShapeTableCount)
        return nullptr;
    return TableOf(index);
}

const cEnumTable& cWaveShapeParams::GetShapeNames() { return kShapeTable; }

bool cWaveShapeParams::Serialise(Base::cSerialise& s) { return SerialiseParams(s, this, kTable); }

bool cWaveShapeParams::SerialiseBinary(File::cFile& stream)
{
    // Works on a copy, so a read that fails halfway leaves the current settings untouched.
    cWaveShapeParams record = *this;
    if (!SerialiseParamsBinary(stream, &record, kTable))
        return false;
    *this = record;
    return true;
}

// The leading :: selects the free functions; a bare name would find these members themselves.
float cWaveShapeParams::GetParamFloat(int32_t field) const { return ::GetParamFloat(this, kTable, field); }
void cWaveShapeParams::SetParamFloat(int32_t field, float value) { ::SetParamFloat(this, kTable, field, value); }
int32_t cWaveShapeParams::GetParamInt(int32_t field) const { return ::GetParamInt(this, kTable, field); }
void cWaveShapeParams::SetParamInt(int32_t field, int32_t value) { ::SetParamInt(this, kTable, field, value); }

cWaveShaper::cWaveShaper()
{
    // The crusher stays enabled, as Process decides when it runs. It reads its settings from this
    // object's own member, which Crush fills before each run.
    mCrusherParams.Enable = 1;
    mCrusher.params = &mCrusherParams;
}

void cWaveShaper::Reset()
{
    mTone[0].ClearHistory();
    mTone[1].ClearHistory();
    // Outside the 0..1 that Process passes, so its next call designs the filter afresh.
    mLastBright = -1.0f;
    mFirstBlock = 1;
    mCrusher.Reset();
}

void cWaveShaper::Process(const cAudioProcessInfo& info, const cAudioBuffer& buffer, const float* modulation)
{
    if (!params || params->Enable == 0 || buffer.frames == 0 || !buffer.data)
        return;
    const float driveOffset = modulation ? FiniteOr0(modulation[0]) : 0.0f;
    const float brightOffset = modulation ? FiniteOr0(modulation[1]) : 0.0f;
    const float outOffset = modulation ? FiniteOr0(modulation[2]) : 0.0f;
    const float drive = ClampFloat(params->Drive + driveOffset, 0.0f, 1.0f);
    const float bright = ClampFloat(params->Bright + brightOffset, 0.0f, 1.0f);
    // Done ahead of the choice of path, as each path below ends in these filters.
    DesignTone(info, bright);

    const int32_t shape = params->Shape;
    // Null for "EQ Only", "Lo-Fi", an unknown shape or tables not built; the block then goes on to
    // the tone filter alone.
    const float* table = IsShaped(shape) ? GetShapeTable(shape) : nullptr;
    if (table)
    {
        const float d = std::max(drive, kMinDrive);
        const float out = params->Out;
        const float gainIn = inputLevel * d * float(kRampSteps - 1);
        // Evens out the level as drive and tone boost rise. With Drive 0.33, Out 0.82, Bright 0.5
        // and outputLevel 0.5 it is 0.892 x 0.5 x 0.901 x 1, about 0.40; Bright at either end cuts
        // that to 0.6 of it.
        const float gainOut = (out * 0.6f + 0.4f) * outputLevel * (1.0f - 0.3f * d) *
                              (1.0f - 0.8f * std::fabs(0.5f - bright));
        Shape(buffer, table, gainIn, gainOut);
        // Shape has already run the tone filter, so going on to RunTone would apply it twice.
        return;
    }
    if (shape == cWaveShapeParams::kShapeLoFi)
        Crush(buffer, drive, params->Out + outOffset);
    RunTone(buffer);
}

void cWaveShaper::Crush(const cAudioBuffer& buffer, float drive, float out)
{
    // Both settings run the other way round in the crusher: a drive of 0.33 sets Bits to 0.67, an
    // out of 0.82 sets Freq to 0.18.
    mCrusherParams.Bits = 1.0f - drive;
    mCrusherParams.Freq = 1.0f - out;
    mCrusher.Process(buffer);
}

// The shaping and the tone filter run in one pass: the filter's feedback
// chain then overlaps the table reads of the next frame.
void cWaveShaper::ShapeAndToneStereo(const cAudioBuffer& buffer, const float* table, float gainIn, float gainOut)
{
    // Kept in locals, as the frame stores could otherwise alias the members
    // they come from, which would then be read again every frame.
    const auto rampIn = cGainRamp<float>::Across(mPreviousGainIn, gainIn, buffer.frames);
    const auto rampOut = cGainRamp<float>::Across(mPreviousGainOut, gainOut, buffer.frames);
    // Steps over whole frames, so channels past the second are left as they are.
    const uint32_t stride = buffer.channels;
    // The frame index as a float, exact far beyond any block length.
    float position = 0.0f;
    float* frame = buffer.Floats();
    // Left and right side by side in the low lanes of one vector.
    cBiquad* sections[2] = {&mTone[0], &mTone[1]};
    cBiquadLanes tone(sections, 2);
    for (uint32_t i = 0; i < buffer.frames; ++i, frame += stride, position += 1.0f)
    {
        const float in = rampIn.At(position);
        const float out = rampOut.At(position);
        const float left = ShapeSample(table, frame[0] * in) * out;
        const float right = ShapeSample(table, frame[1] * in) * out;
        const cBiquadLanes::tLanes y = tone.Step(cBiquadLanes::tLanes{left, right, 0.0f, 0.0f});
        frame[0] = y[0];
        frame[1] = y[1];
    }
    // Hands the filter state back to mTone; without it the next block would go on from an old
    // history and click.
    tone.Store(sections, 2);
}

void cWaveShaper::ShapeAndToneMono(const cAudioBuffer& buffer, const float* table, float gainIn, float gainOut)
{
    const auto rampIn = cGainRamp<float>::Across(mPreviousGainIn, gainIn, buffer.frames);
    const auto rampOut = cGainRamp<float>::Across(mPreviousGainOut, gainOut, buffer.frames);
    // One channel uses the first section; the second keeps its state.
    cBiquad* section = &mTone[0];
    cBiquadLanes left(&section, 1);
    float* frame = buffer.Floats();
    const uint32_t stride = buffer.channels;
    // The frame index as a float, exact far beyond any block length.
    float position = 0.0f;
    for (uint32_t i = 0; i < buffer.frames; ++i, frame += stride, position += 1.0f)
    {
        const float in = rampIn.At(position);
        const float out = rampOut.At(position);
        frame[0] = left.Step(cBiquadLanes::tLanes{ShapeSample(table, frame[0] * in) * out})[0];
    }
    left.Store(&section, 1);
}

void cWaveShaper::Shape(const cAudioBuffer& buffer, const float* table, float gainIn, float gainOut)
{
    // With no earlier block to ramp from, both gains start at their targets; otherwise the sound
    // would fade in from whatever gains were left over.
    if (mFirstBlock)
    {
        mPreviousGainIn = gainIn;
        mPreviousGainOut = gainOut;
    }
    if (buffer.channels >= 2)
        ShapeAndToneStereo(buffer, table, gainIn, gainOut);
    else
        ShapeAndToneMono(buffer, table, gainIn, gainOut);
    mPreviousGainIn = gainIn;
    mPreviousGainOut = gainOut;
    mFirstBlock = 0;
}

// The tone control by itself, whatever params says. Bright is used as given, without the clamp to
// 0..1 that Process applies.
void cWaveShaper::ProcessTone(const cAudioProcessInfo& info, const cAudioBuffer& buffer, float bright)
{
    DesignTone(info, bright);
    RunTone(buffer);
}

void cWaveShaper::DesignTone(const cAudioProcessInfo& info, float bright)
{
    // The design is kept while neither input changes, so a steady knob costs two comparisons a
    // block.
    if (bright == mLastBright && info.sampleRate == mLastSampleRate)
        return;
    mLastBright = bright;
    mLastSampleRate = info.sampleRate;
    const float cutoff = kToneCutoffHz * info.secondsPerSample;
    // Either side of the centre is a boost: 0.75 lifts the highs by 7.5 dB, 0.25 lifts the lows by
    // 7.5 dB, and 0.5 gives a shelf of 0 dB.
    if (bright > 0.5f)
        mTone[0].SetHighShelf(cutoff, (bright - 0.5f) * kToneRangeDb, 1.0f);
    else
        mTone[0].SetLowShelf(cutoff, (0.5f - bright) * kToneRangeDb, 1.0f);
    mTone[1].CopySettings(mTone[0]);
}

// For the paths that have not filtered while shaping.
void cWaveShaper::RunTone(const cAudioBuffer& buffer)
{
    cBiquad* sections[2] = {&mTone[0], &mTone[1]};
    ProcessBiquadChannels(buffer, sections, 2);
}
