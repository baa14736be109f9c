#include "instruments/synth/Envelope.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <iterator>

#include "audio/ParamTable.h"
#include "audio/SafeValues.h"
#include "base/File.h"
#include "base/Serialise.h"

// Stage times grow with the cube of the knob: attack 1 ms .. 10 s, decay and
// release 10 ms .. 10 s. Curved decays follow 1 - 10^(-4p) and curved
// releases 2.4^(-5p), which reaches the 0.005 end at p of about 1.21: a
// curved release lasts about 1.21 times its time.

namespace
{
constexpr float kMinAttackSeconds = 0.001f;
constexpr float kMinDecaySeconds = 0.01f;
constexpr float kSlowestRate = 0.1f; // 10 s
constexpr float kReleaseEnd = 0.005f;

float StageRate(float knob, float span, float minimum)
{
    if (knob <= 0.0f)
        return 1.0f / minimum;
    if (knob >= 1.0f)
        return kSlowestRate;
    return 1.0f / (span * knob * knob * knob + minimum);
}

float AttackRate(float knob) { return StageRate(knob, 9.999f, kMinAttackSeconds); }

float DecayRate(float knob) { return StageRate(knob, 9.99f, kMinDecaySeconds); }

// Every voice of a patch steps its decay and release through the same
// progress values, so voices released together ask for the same powers in
// the same block. A small table per audio thread keeps the recent ones,
// exactly as the power gave them; a power of 0 is 1 for any base.
class cPowerMemo
{
public:
    explicit constexpr cPowerMemo(float base) : mBase(base)
    {
        for (float& value : mValues)
            value = 1.0f;
    }

    float Power(float exponent)
    {
        const uint32_t bits = std::bit_cast<uint32_t>(exponent);
        const uint32_t slot = (bits * 0x9E3779B1u) >> (32 - kSlotBits);
        if (mKeys[slot] != bits)
        {
            mKeys[slot] = bits;
            mValues[slot] = std::pow(mBase, exponent);
        }
        return mValues[slot];
    }

private:
    static constexpr int32_t kSlotBits = 8;
    float mBase;
    uint32_t mKeys[1 << kSlotBits] = {};
    float mValues[1 << kSlotBits] = {};
};

thread_local cPowerMemo sDecayPowers(10.0f);
thread_local cPowerMemo sReleasePowers(2.4f);

// A setting plus its offset; an offset that is not finite counts as 0.
float Knob(float setting, const float* offsets, int32_t field)
{
    return FiniteOr0(setting + (offsets ? FiniteOr0(offsets[field]) : 0.0f));
}

const cEnvelopeParams kDefaults;
const cParamField kFields[] = {
    ParamFields::Bits("Flags", &cEnvelopeParams::Flags, kDefaults),
    ParamFields::Float("A", &cEnvelopeParams::A, kDefaults, cEnvelopeParams::kFieldA, 0.0f, 1.0f),
    ParamFields::Float("D", &cEnvelopeParams::D, kDefaults, cEnvelopeParams::kFieldD, 0.0f, 1.0f),
    ParamFields::Float("S", &cEnvelopeParams::S, kDefaults, cEnvelopeParams::kFieldS, 0.0f, 1.0f),
    ParamFields::Float("R", &cEnvelopeParams::R, kDefaults, cEnvelopeParams::kFieldR, 0.0f, 1.0f),
    // The depth is the owner's to interpret: any finite value.
    ParamFields::Float("Amount", &cEnvelopeParams::Amount, kDefaults, cEnvelopeParams::kFieldAmount, -FLT_MAX, FLT_MAX),
    ParamFields::Int("Invert", &cEnvelopeParams::Invert, kDefaults, cEnvelopeParams::kFieldInvert, 0, 1),
};
const cParamTable kTable = {kFields, int32_t(std::size(kFields)), cEnvelopeParams::kVersion, &kDefaults};
} // namespace

bool cEnvelopeParams::Serialise(Base::cSerialise& s) { return SerialiseParams(s, this, kTable); }

bool cEnvelopeParams::SerialiseBinary(File::cFile& stream)
{
    cEnvelopeParams record = *this;
    if (!SerialiseParamsBinary(stream, &record, kTable))
        return false;
    *this = record;
    return true;
}

float cEnvelopeParams::GetParamFloat(int32_t field) const { return ::GetParamFloat(this, kTable, field); }
void cEnvelopeParams::SetParamFloat(int32_t field, float value) { ::SetParamFloat(this, kTable, field, value); }
int32_t cEnvelopeParams::GetParamInt(int32_t field) const { return ::GetParamInt(this, kTable, field); }
void cEnvelopeParams::SetParamInt(int32_t field, int32_t value) { ::SetParamInt(this, kTable, field, value); }

void cEnvelope::Trigger()
{
    mProgress = 0.0f;
    mStart = 0.0f;
    mTarget = 1.0f;
    mLevel = 0.0f;
    mStage = kStageAttack;
}

void cEnvelope::Release()
{
    mProgress = 0.0f;
    mStart = mLevel;
    mTarget = 0.0f;
    mStage = kStageRelease;
}

float cEnvelope::Process(const float* modulation, float elapsed)
{
    if (!params)
        return 0.0f;
    // Time only moves forward.
    const float dt = std::max(FiniteOr0(elapsed), 0.0f);
    mAmount = Knob(params->Amount, modulation, cEnvelopeParams::kFieldAmount);
    switch (mStage)
    {
    case kStageAttack:
        Attack(modulation, dt, SustainLevel(modulation));
        break;
    case kStageDecay:
        Decay(modulation, dt, SustainLevel(modulation));
        break;
    case kStageSustain:
        Sustain(SustainLevel(modulation));
        break;
    case kStageRelease:
        ReleaseStep(modulation, dt);
        break;
    default:
        break;
    }
    return params->Invert == 1 ? 1.0f - mLevel : mLevel;
}

float cEnvelope::SustainLevel(const float* offsets) const
{
    return ClampFloat(Knob(params->S, offsets, cEnvelopeParams::kFieldS), 0.0f, 1.0f);
}

// The knobs stand still for most notes, and a rate costs a division.
float cEnvelope::Rate(eRate kind, float knob)
{
    if (knob != mRateKnob[kind])
    {
        mRateKnob[kind] = knob;
        mRateOfKnob[kind] = kind == kRateAttack ? AttackRate(knob) : DecayRate(knob);
    }
    return mRateOfKnob[kind];
}

void cEnvelope::Attack(const float* offsets, float dt, float sustain)
{
    mRate = Rate(kRateAttack, Knob(params->A, offsets, cEnvelopeParams::kFieldA));
    mProgress += mRate * dt;
    if (mProgress < 1.0f)
    {
        mLevel = mStart + (mTarget - mStart) * mProgress;
        return;
    }
    mStart = 1.0f;
    mTarget = sustain;
    mLevel = 1.0f;
    mProgress = 0.0f;
    mStage = kStageDecay;
    Decay(offsets, dt, sustain);
}

void cEnvelope::Decay(const float* offsets, float dt, float sustain)
{
    mRate = Rate(kRateDecay, Knob(params->D, offsets, cEnvelopeParams::kFieldD));
    mProgress += mRate * dt;
    if (mProgress < 1.0f)
    {
        mTarget = sustain;
        const bool curved = params->Flags & cEnvelopeParams::kFlagCurvedDecay;
        const float shape = curved ? 1.0f - sDecayPowers.Power(-4.0f * mProgress) : mProgress;
        mLevel = mStart + (mTarget - mStart) * shape;
        return;
    }
    mStart = mLevel = mTarget;
    mProgress = 0.0f;
    mRate = 0.0f;
    mStage = kStageSustain;
    Sustain(sustain);
}

void cEnvelope::Sustain(float sustain) { mStart = mTarget = mLevel = sustain; }

void cEnvelope::ReleaseStep(const float* offsets, float dt)
{
    mRate = Rate(kRateDecay, Knob(params->R, offsets, cEnvelopeParams::kFieldR));
    mProgress += mRate * dt;
    const bool curved = params->Flags & cEnvelopeParams::kFlagCurvedRelease;
    const float f = curved ? sReleasePowers.Power(-5.0f * mProgress) : 1.0f - mProgress;
    if (f < kReleaseEnd)
    {
        mStart = mTarget = mLevel = mProgress = 0.0f;
        mStage = kStageIdle;
        return;
    }
    mLevel = mStart * f;
}
