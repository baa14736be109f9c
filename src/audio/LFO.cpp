/*
 * Computes one low-frequency value and depth per block, and stores the settings behind them. One
 * field table drives storage and access by field index, so names, ranges and defaults come from a
 * single place. Trigger prepares the phase and clears the elapsed time at a note start. Process
 * then takes a position from the transport clock or from the stored phase plus rate times elapsed
 * time, folds it into one cycle, shapes it and fades the depth in. The random shapes rely on state
 * kept between blocks: a falling phase means a new cycle.
 */
#include "audio/LFO.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "audio/ParamTable.h"
#include "audio/SafeValues.h"
#include "audio/AudioBuffer.h"
#include "audio/SoundRandom.h"
#include "base/FastMath.h"
#include "base/File.h"
#include "base/Serialise.h"

namespace
{
using Base::cEnumEntry;
using Base::cEnumTable;

const cEnumEntry kShapeEntries[] = {{0, "Sine"},     {1, "Square"},  {2, "Saw Up"}, {3, "Saw Dn"},
                                    {4, "Triangle"}, {5, "RndStep"}, {6, "RndRamp"}};
const cEnumEntry kBeatRateEntries[] = {{0, "1/16"}, {1, "1/12"}, {2, "1/8"}, {3, "1/6"}, {4, "1/4"},
                                       {5, "1/3"},  {6, "1/2"},  {7, "1"},   {8, "2"}};
const cEnumEntry kSyncEntries[] = {{0, "Off"}, {1, "Key"}, {2, "Beat"}};
const cEnumTable kShapeTable = {kShapeEntries, 7};
const cEnumTable kBeatRateTable = {kBeatRateEntries, 9};
const cEnumTable kSyncTable = {kSyncEntries, 3};

// Cycles per bar of each beat rate.
constexpr float kCyclesPerBar[cLFOParams::kBeatRateCount] = {16.0f, 12.0f, 8.0f, 6.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0.5f};
// Version 1 offered "1/16", "1/8", "1/4", "1/2", "1", "2".
constexpr int32_t kVersion1BeatRates[6] = {0, 2, 4, 6, 7, 8};

constexpr float kMaxRateHz = 20.0f;
constexpr float kMaxDelaySeconds = 25.0f;
constexpr float kMinRate = 1e-6f;
constexpr float kTwoPi = 6.28318531f;
constexpr float kUnitScale = 1.0f / 1073741824.0f; // 2^-30

float Draw() { return float(gSoundRandom.lfo.Step()) * kUnitScale; }

// Positions this far out have no fraction left in a float.
constexpr float kWholeCyclesOnly = 16777216.0f; // 2^24

float Fraction(float x)
{
    // Nearly always a phase plus one block's advance.
    if (x >= 0.0f && x < 2.0f)
        return x >= 1.0f ? x - 1.0f : x;
    // The negated test also catches NaN, and it keeps the cast below within int32_t.
    if (!(std::fabs(x) < kWholeCyclesOnly))
        return 0.0f;
    // The cast truncates toward zero, so a negative x needs one less: -0.25 gives 0, then -1, and
    // a fraction of 0.75.
    float whole = float(int32_t(x));
    whole -= whole > x ? 1.0f : 0.0f;
    const float f = x - whole;
    // A tiny negative x rounds up to a whole cycle.
    return f < 1.0f ? f : 0.0f;
}

// The cube spends most of the knob's travel on slow rates: half way gives 20 * 0.125 = 2.5 Hz.
float RateFromKnob(float v) { return kMaxRateHz * v * v * v; }
float KnobFromRate(float rate) { return std::cbrt(rate / kMaxRateHz); }
float DelayFromKnob(float v) { return kMaxDelaySeconds * v * v; }
float KnobFromDelay(float delay) { return std::sqrt(std::fmax(delay / kMaxDelaySeconds, 0.0f)); }
const cParamKnob kRateKnob = {RateFromKnob, KnobFromRate};
const cParamKnob kDelayKnob = {DelayFromKnob, KnobFromDelay};

// The depth is the knob's value; the modulation matrix scales and offsets it.
constexpr float kMaxAmount = 1.0f;

const cLFOParams kDefaults;
const cParamField kFields[] = {
    ParamFields::Enum("Shape", &cLFOParams::Shape, kDefaults, cLFOParams::kFieldShape, kShapeTable),
    ParamFields::Float("Rate", &cLFOParams::Rate, kDefaults, cLFOParams::kFieldRate, 0.0f, kMaxRateHz, &kRateKnob),
    ParamFields::Enum("BeatRate", &cLFOParams::BeatRate, kDefaults, cLFOParams::kFieldBeatRate, kBeatRateTable),
    ParamFields::Float("Amount", &cLFOParams::Amount, kDefaults, cLFOParams::kFieldAmount, 0.0f, kMaxAmount),
    ParamFields::Float("Delay", &cLFOParams::Delay, kDefaults, cLFOParams::kFieldDelay, 0.0f, kMaxDelaySeconds,
                       &kDelayKnob),
    ParamFields::Enum("Sync", &cLFOParams::Sync, kDefaults, cLFOParams::kFieldSync, kSyncTable),
};
const cParamTable kTable = {kFields, int32_t(std::size(kFields)), cLFOParams::kVersion, &kDefaults};
} // namespace

const cEnumTable& cLFOParams::GetShapeNames() { return kShapeTable; }
const cEnumTable& cLFOParams::GetBeatRateNames() { return kBeatRateTable; }
const cEnumTable& cLFOParams::GetSyncNames() { return kSyncTable; }

bool cLFOParams::Serialise(Base::cSerialise& s) { return SerialiseParams(s, this, kTable); }

bool cLFOParams::SerialiseBinary(File::cFile& stream)
{
    // A copy takes the read, so a failure leaves the current settings untouched.
    cLFOParams record = *this;
    uint32_t version = 0;
    if (!SerialiseParamsBinary(stream, &record, kTable, &version))
        return false;
    // The range check protects the lookup: a version 1 index of 3, "1/2", becomes 6.
    if (stream.IsReading() && version == 1 && record.BeatRate >= 0 && record.BeatRate < 6)
        record.BeatRate = kVersion1BeatRates[record.BeatRate];
    *this = record;
    return true;
}

float cLFOParams::GetParamFloat(int32_t field) const { return ::GetParamFloat(this, kTable, field); }
void cLFOParams::SetParamFloat(int32_t field, float value) { ::SetParamFloat(this, kTable, field, value); }
int32_t cLFOParams::GetParamInt(int32_t field) const { return ::GetParamInt(this, kTable, field); }
void cLFOParams::SetParamInt(int32_t field, int32_t value) { ::SetParamInt(this, kTable, field, value); }

void cLFO::Trigger(const cAudioProcessInfo& info)
{
    mValue = 0.0f;
    mElapsed = 0.0f;
    if (!params)
        return;
    // Beat sync needs no case here, because Process takes its phase from the clock.
    if (params->Sync == cLFOParams::kSyncOff)
    {
        // Catches up on the time since the reference: phase 0.25 at 2 Hz after 0.3 s gives 0.85.
        const double cycles = double(mPhase) + (info.timeSeconds - mReferenceTime) * double(params->Rate);
        const double fraction = cycles - std::floor(cycles);
        // Subtracting the floor of a tiny negative count can round to exactly 1, which is no valid
        // phase; it starts at 0, as do NaN and infinity.
        mPhase = std::isfinite(fraction) && fraction < 1.0 ? float(fraction) : 0.0f;
    }
    else if (params->Sync == cLFOParams::kSyncKey)
        mPhase = 0.0f;
}

void cLFO::Restart()
{
    // The assignment below clears the pointer too, so it is saved first.
    cLFOParams* const settings = params;
    *this = cLFO();
    params = settings;
}

float cLFO::Process(const cAudioProcessInfo& info, const float* modulation, float elapsed)
{
    if (!params)
        return 0.0f;
    const float rateOffset = modulation ? FiniteOr0(modulation[0]) : 0.0f;
    const float amountOffset = modulation ? FiniteOr0(modulation[1]) : 0.0f;
    // Time only moves forward.
    const float dt = std::max(FiniteOr0(elapsed), 0.0f);

    float position;
    if (params->Sync == cLFOParams::kSyncBeat)
    {
        // Modulation moves along the beat-rate list in whole entries: 0.25 gives 8 * 0.25 = 2,
        // from "1/4" to "1/2". Offsets smaller than 0.125 change nothing, and the index stops at
        // either end of the list.
        const float step = std::trunc(ClampFloat(8.0f * rateOffset, -16.0f, 16.0f));
        const int32_t index = TruncClamped(float(params->BeatRate) + step, 0.0f, float(cLFOParams::kBeatRateCount - 1));
        // The clock runs at the tempo also while the transport is stopped.
        const float bars = float(info.transport.clock) * info.transport.barsPerTick;
        // At "1/4", 1.375 bars make 5.5 cycles, so the phase becomes 0.5.
        position = FiniteOr0(bars * kCyclesPerBar[index]);
    }
    else
    {
        // The cube keeps the offset's sign, so negative modulation slows the LFO; 0.5 adds 2.5 Hz.
        const float rate = params->Rate + kMaxRateHz * rateOffset * rateOffset * rateOffset;
        // A stopped, negative or non-finite rate gives silence. Phase and elapsed time stay as
        // they are, so the cycle and the fade resume from there.
        if (!(rate >= kMinRate) || !std::isfinite(rate))
        {
            mValue = 0.0f;
            mDepth = 0.0f;
            return 0.0f;
        }
        position = rate * dt + mPhase;
    }

    const float phase = Fraction(position);
    // Must be taken before mPhase is overwritten: going from 0.9 to 0.1 counts as a new cycle.
    const bool wrapped = mPhase > phase;
    mPhase = phase;
    switch (params->Shape)
    {
    case cLFOParams::kShapeSine:
        mValue = 0.5f + 0.5f * FastSin(kTwoPi * phase);
        break;
    case cLFOParams::kShapeSquare:
        mValue = phase > 0.5f ? 1.0f : 0.0f;
        break;
    case cLFOParams::kShapeSawUp:
        mValue = phase;
        break;
    case cLFOParams::kShapeSawDown:
        mValue = 1.0f - phase;
        break;
    case cLFOParams::kShapeTriangle:
        // Rises to 1 at the half cycle and falls back: phases 0.25 and 0.75 both give 0.5.
        mValue = phase <= 0.5f ? 2.0f * phase : 2.0f * (1.0f - phase);
        break;
    case cLFOParams::kShapeRandomStep:
        // In other blocks mValue is left alone, which holds the step.
        if (wrapped || Starting())
            mValue = Draw();
        break;
    case cLFOParams::kShapeRandomRamp:
        UpdateRandomRamp(wrapped);
        break;
    default:
        break;
    }

    // Added only after the shape has run, because Starting() recognises a note's first block by
    // zero elapsed time.
    mElapsed += dt;
    const float delay = params->Delay;
    // With a delay of 2 s, 0.5 s elapsed gives 0.25. The lower limit on the delay keeps the
    // division away from zero.
    mFade = (delay > mElapsed && delay > kMinRate) ? mElapsed / delay : 1.0f;
    mDepth = (params->Amount + amountOffset) * mFade;
    return mValue;
}

// The slope is per whole cycle: a start of 0.2 and a draw of 0.8 give 0.6, so phase 0.5 yields
// 0.5.
void cLFO::UpdateRandomRamp(bool wrapped)
{
    if (Starting())
    {
        mRampStart = mValue = Draw();
        mRampSlope = Draw() - mValue;
    }
    else if (wrapped)
    {
        // Starts from the last value put out, not the old target, so the ramp continues without a
        // jump.
        mRampStart = mValue;
        mRampSlope = Draw() - mValue;
    }
    mValue = mRampSlope * mPhase + mRampStart;
}
