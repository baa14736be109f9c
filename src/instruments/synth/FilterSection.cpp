/*
 * Turns a voice's filter settings, envelope offset, key and modulation into one or two designed
 * biquad stages and a level factor. Update returns the kept level while its inputs match those of
 * the last call; otherwise Design maps the knobs to a cutoff and Q and redesigns the stages when
 * those change. A value that Design starts to read must therefore also join the inputs compared in
 * Update. One table of fields drives the stored forms and the access by field number.
 */
#include "instruments/synth/FilterSection.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <iterator>

#include "audio/AudioBuffer.h"
#include "audio/ParamTable.h"
#include "audio/SafeValues.h"
#include "base/File.h"
#include "base/Serialise.h"

// The cutoff knob c maps to 10^(2.13 c + log10(120)) Hz, 120 Hz at 0 and
// about 16188 Hz at 1. Resonance runs the design Q from 1 to 12; with two
// stages each takes about its square root, so the pair peaks alike. The
// stages sit at 0.95 and 1.05 of the cutoff to soften the joint peak. The
// level compensation pulls resonant and bright settings down.

namespace
{
using Base::cEnumEntry;
using Base::cEnumTable;

const cEnumEntry kTypeEntries[] = {{0, "OFF"}, {1, "LP"}, {2, "BP"}, {3, "HP"}};
const cEnumEntry kSlopeEntries[] = {{0, "12"}, {1, "24"}};
const cEnumTable kTypeTable = {kTypeEntries, 4};
const cEnumTable kSlopeTable = {kSlopeEntries, 2};

constexpr float kCutoffDecades = 2.13f;
constexpr float kLog10Of120Hz = 2.0791810f;
constexpr float kHighPassShiftHz = 100.0f;
constexpr float kHighPassSilentHz = 20.0f;
constexpr float kHighPassFullQHz = 250.0f;
constexpr float kHighPassQSlope = 0.004347826f; // 1 / 230 Hz
constexpr float kMiddleCInverse = 0.00382225f;  // 1 / 261.63 Hz
constexpr float kMaxTrackedCutoff = 0.45f;
constexpr float kMinTrackedHz = 120.0f;
constexpr int32_t kKeyCount = 128;

const std::array<float, kKeyCount> kKeyFrequencies = [] {
    std::array<float, kKeyCount> table{};
    for (int32_t key = 0; key < kKeyCount; ++key)
        table[size_t(key)] = float(440.0 * std::exp2((key - 69) / 12.0));
    return table;
}();

// The float whose bits are half those of q, re-biased: about sqrt(q).
float FastSqrt(float q) { return std::bit_cast<float>((std::bit_cast<uint32_t>(q) >> 1) + 0x1FC00000u); }

// Whatever is neither low-pass nor band-pass becomes a high-pass; Design returns before this point
// when the type is off.
void DesignStage(cBiquad& stage, int32_t type, float cutoff, float q)
{
    if (type == cFilterParams::kTypeLowPass)
        stage.SetLowPass(cutoff, q, 1.0f);
    else if (type == cFilterParams::kTypeBandPass)
        stage.SetBandPass(cutoff, q, 1.0f);
    else
        stage.SetHighPass(cutoff, q, 1.0f);
}

const cFilterParams kDefaults;
const cParamField kFields[] = {
    ParamFields::Enum("Type", &cFilterParams::Type, kDefaults, cFilterParams::kFieldType, kTypeTable),
    ParamFields::Enum("Slope", &cFilterParams::Slope, kDefaults, cFilterParams::kFieldSlope, kSlopeTable),
    ParamFields::Float("Cutoff", &cFilterParams::Cutoff, kDefaults, cFilterParams::kFieldCutoff, 0.0f, 1.0f),
    ParamFields::Float("Q", &cFilterParams::Q, kDefaults, cFilterParams::kFieldQ, 0.0f, 1.0f),
    // Only forces a redesign: any finite value.
    ParamFields::Unstored(
        ParamFields::Float("fifth", &cFilterParams::fifth, kDefaults, cFilterParams::kFieldFifth, -FLT_MAX, FLT_MAX)),
    ParamFields::Int("Track", &cFilterParams::Track, kDefaults, cFilterParams::kFieldTrack, 0, 1),
};
const cParamTable kTable = {kFields, int32_t(std::size(kFields)), cFilterParams::kVersion, &kDefaults};
} // namespace

const cEnumTable& cFilterParams::GetTypeNames() { return kTypeTable; }
const cEnumTable& cFilterParams::GetSlopeNames() { return kSlopeTable; }

bool cFilterParams::Serialise(Base::cSerialise& s) { return SerialiseParams(s, this, kTable); }

bool cFilterParams::SerialiseBinary(File::cFile& stream)
{
    // Works on a copy, so a stream that fails halfway leaves the settings as they were.
    cFilterParams record = *this;
    if (!SerialiseParamsBinary(stream, &record, kTable))
        return false;
    *this = record;
    return true;
}

float cFilterParams::GetParamFloat(int32_t field) const { return ::GetParamFloat(this, kTable, field); }
void cFilterParams::SetParamFloat(int32_t field, float value) { ::SetParamFloat(this, kTable, field, value); }
int32_t cFilterParams::GetParamInt(int32_t field) const { return ::GetParamInt(this, kTable, field); }
void cFilterParams::SetParamInt(int32_t field, int32_t value) { ::SetParamInt(this, kTable, field, value); }

cFilterSection::cFilterSection() = default;

float cFilterSection::KeyFrequency(int32_t key) { return kKeyFrequencies[size_t(std::clamp(key, 0, kKeyCount - 1))]; }

void cFilterSection::NoteStart()
{
    mStage[0].ClearHistory();
    mStage[1].ClearHistory();
}

// Most voices hold their filter still for most blocks: the same inputs
// give back the level without a second design.
float cFilterSection::Update(const cAudioProcessInfo& info, float cutoffOffset, int32_t key, const float* modulation)
{
    if (!params)
        return 1.0f;
    // Floats are compared as bits, so a NaN equals itself and does not force a design each block.
    // A null modulation enters as 0, the value Design gives it.
    const cInputs inputs = {params->Type,
                            params->Slope,
                            params->Track,
                            key,
                            std::bit_cast<uint32_t>(params->Cutoff),
                            std::bit_cast<uint32_t>(params->Q),
                            std::bit_cast<uint32_t>(params->fifth),
                            std::bit_cast<uint32_t>(cutoffOffset),
                            modulation ? std::bit_cast<uint32_t>(modulation[0]) : 0u,
                            modulation ? std::bit_cast<uint32_t>(modulation[1]) : 0u,
                            std::bit_cast<uint32_t>(info.secondsPerSample)};
    if (mInputsValid && inputs == mInputs)
        return mLevel;
    mInputs = inputs;
    // Set before the call, because Design clears it again in the block that turns the filter off.
    mInputsValid = true;
    mLevel = Design(info, cutoffOffset, key, modulation);
    return mLevel;
}

float cFilterSection::Design(const cAudioProcessInfo& info, float cutoffOffset, int32_t key, const float* modulation)
{
    const int32_t type = params->Type;
    bool redesign = false;
    // The cached pair starts at 4 and 2, which no listed type or slope uses, so the first design
    // comes through here. The histories belong to the previous filter shape and are cleared.
    if (type != mCachedType || params->Slope != mCachedSlope)
    {
        mStage[0].ClearHistory();
        mStage[1].ClearHistory();
        mCachedType = type;
        mCachedSlope = params->Slope;
        if (type == cFilterParams::kTypeOff)
        {
            // The block that turns the filter off keeps the full level.
            mInputsValid = false;
            mStages = 0;
            return 1.0f;
        }
        mStages = params->Slope != 0 ? 2 : 1;
        // Cutoff and Q may equal the last ones although the type or stage count differs, so the
        // comparison below must not skip the design.
        redesign = true;
    }

    const float cutoffMod = modulation ? FiniteOr0(modulation[0]) : 0.0f;
    const float qMod = modulation ? FiniteOr0(modulation[1]) : 0.0f;
    // Clamping follows the sum, so 0.9 with an offset of 0.3 ends at 1. A stored cutoff that is
    // not finite zeroes the whole sum, a bad offset or modulation just its own term.
    const float c = ClampFloat(FiniteOr0(params->Cutoff + FiniteOr0(cutoffOffset) + cutoffMod), 0.0f, 1.0f);
    const float q = ClampFloat(FiniteOr0(params->Q + qMod), 0.0f, 1.0f);
    mKnob = c;
    // Full Q costs a quarter of the level. A low-pass loses up to 15 percent more as it opens, a
    // high-pass as its knob falls: a low-pass with both knobs at 1 gets 0.75 x 0.85 = 0.6375.
    float level = 1.0f - 0.25f * q;
    if (type == cFilterParams::kTypeLowPass)
        level *= 1.0f - 0.15f * c;
    else if (type == cFilterParams::kTypeHighPass)
        level *= 1.0f - 0.15f * (1.0f - c);
    if (type == cFilterParams::kTypeOff)
        return level;

    // The knob stands still for most blocks of most voices.
    if (c != mHzKnob)
    {
        // The start value of -1 lies outside the clamped range, so the first pass computes the
        // power. A knob of 0.5 gives about 1394 Hz.
        mHzKnob = c;
        mKnobHz = std::pow(10.0f, kCutoffDecades * c + kLog10Of120Hz);
    }
    float hz = mKnobHz;
    float resonance = q;
    if (type == cFilterParams::kTypeHighPass)
    {
        // The resonance fades out at low cutoffs, where it would boom.
        hz -= kHighPassShiftHz;
        // A shifted 135 Hz lies halfway up the ramp, (135 - 20) / 230 = 0.5, and keeps half of q.
        if (hz <= kHighPassSilentHz)
            resonance = 0.0f;
        else if (hz <= kHighPassFullQHz)
            resonance = (hz - kHighPassSilentHz) * kHighPassQSlope * q;
    }
    float designQ = 1.0f + 11.0f * resonance;
    // FastSqrt is exact at 1 and turns the top value 12 into 3.5, against a true root of 3.46.
    if (mStages == 2)
        designQ = FastSqrt(designQ);

    const float secondsPerSample = FiniteOr0(info.secondsPerSample);
    float cutoff = hz * secondsPerSample;
    if (params->Track)
    {
        // Key 72 gives twice the cutoff of key 60. The floor also lifts a high-pass with its knob
        // at 0 and key 60 from about 20 Hz to 120 Hz.
        cutoff *= KeyFrequency(key) * kMiddleCInverse;
        cutoff = std::min(cutoff, kMaxTrackedCutoff);
        cutoff = std::max(cutoff, kMinTrackedHz * secondsPerSample);
    }

    const float fifth = params->fifth;
    // Different inputs can end at the same design, as when a raised offset stays clamped at 1; the
    // new level is returned and the stages are kept.
    if (!redesign && cutoff == mCutoff && designQ == mQ && fifth == mFifth)
        return level;
    mCutoff = cutoff;
    mQ = designQ;
    mFifth = fifth;
    if (mStages == 2)
    {
        DesignStage(mStage[0], type, cutoff * 0.95f, designQ);
        DesignStage(mStage[1], type, cutoff * 1.05f, designQ);
    }
    else
        DesignStage(mStage[0], type, cutoff, designQ);
    return level;
}
