/*
 * Puts the compressor core behind the effect interface. mParams is the one settings record: the
 * core is given its address, and dirty bits in it mark the settings that changed. An event marks
 * the bit of its own setting, loading marks them all, and Process drains the events before the
 * core runs. Events carry floats as positions 0..1, while threshold and output gain are stored in
 * their own units and converted on the way in and out.
 */
#include "mixer/EffectCompressor.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "base/Serialise.h"

namespace
{
constexpr float kThresholdSpan = cCompressorParams::kThresholdMax - cCompressorParams::kThresholdMin;

// A stored float key: read over the whole float range, kept only when the
// setter accepts it.
template <class tSetter>
void SerialiseValue(Base::cSerialise& serialise, const char* key, float& field, tSetter set)
{
    // The setter gets a copy, so a missing or refused value leaves the field as it was. When
    // saving, the copy is just the value to write.
    float value = field;
    if (serialise.SerialiseFloat(key, &value, -FLT_MAX, FLT_MAX) && !serialise.IsSaving())
        set(value);
}
} // namespace

// The core takes the address of mParams, which is declared before it and so is already
// constructed.
cEffectCompressor::cEffectCompressor(cEffectPackage* package) : cEffect(package), mCore(&mParams) {}

float cEffectCompressor::GetParamFloat(uint32_t id)
{
    switch (id)
    {
    case kParamAttack:
        return mParams.attack;
    case kParamRelease:
        return mParams.release;
    case kParamThreshold:
        // Undoes the mapping in SetFloat: a threshold halfway along the span reads as 0.5.
        return (mParams.threshold - cCompressorParams::kThresholdMin) / kThresholdSpan;
    case kParamOutputGain:
        return mParams.outputGain / cCompressorParams::kOutputGainMax;
    case kParamRatio:
        return mParams.ratio;
    default:
        return 0.0f;
    }
}

int32_t cEffectCompressor::GetParamInt(uint32_t id)
{
    if (id == kParamEnable)
        return mParams.enable;
    return id == kParamRMS ? mParams.rms : 0;
}

int32_t cEffectCompressor::Process(const cAudioProcessInfo& info, cAudioBuffer& buffer)
{
    DrainEvents();
    mCore.Process(info, buffer);
    return 0;
}

void cEffectCompressor::SetFloat(uint32_t id, float v)
{
    // A NaN or infinity leaves the setting unchanged; without this test fmax would turn a NaN into
    // 0 and move the control to its lowest position. Finite values are clamped, so 1.5 acts as 1.
    if (!std::isfinite(v))
        return;
    v = std::fmin(std::fmax(v, 0.0f), 1.0f);
    switch (id)
    {
    case kParamAttack:
        mParams.SetAttack(v);
        // Bits are added and not assigned, so marks from earlier events stay. Attack and release
        // share one bit.
        mParams.dirty |= cCompressorParams::kDirtyTimes;
        break;
    case kParamRelease:
        mParams.SetRelease(v);
        mParams.dirty |= cCompressorParams::kDirtyTimes;
        break;
    case kParamThreshold:
        // Position 0 gives kThresholdMin, 1 gives kThresholdMax, and 0.25 lies a quarter of the
        // span above the minimum.
        mParams.SetThreshold(kThresholdSpan * v + cCompressorParams::kThresholdMin);
        mParams.dirty |= cCompressorParams::kDirtyThreshold;
        break;
    case kParamOutputGain:
        mParams.SetOutputGain(cCompressorParams::kOutputGainMax * v);
        mParams.dirty |= cCompressorParams::kDirtyOutputGain;
        break;
    case kParamRatio:
        mParams.SetRatio(v);
        mParams.dirty |= cCompressorParams::kDirtyRatio;
        break;
    default:
        break;
    }
}

int32_t cEffectCompressor::HandleEvent(const cAudioEvent& event)
{
    if (event.type == kAudioEventSetFloatParam)
        SetFloat(event.wordA, event.GetFloatValue());
    else if (event.type == kAudioEventSetIntParam && event.wordA == kParamEnable)
    {
        mParams.enable = event.GetIntValue();
        mParams.dirty |= cCompressorParams::kDirtyEnable;
    }
    else if (event.type == kAudioEventSetIntParam && event.wordA == kParamRMS)
    {
        mParams.rms = event.GetIntValue();
        mParams.dirty |= cCompressorParams::kDirtyRMS;
    }
    return 0;
}

bool cEffectCompressor::Serialise(Base::cSerialise& serialise)
{
    serialise.SerialiseInt32("Enable", &mParams.enable, INT_MIN, INT_MAX);
    serialise.SerialiseEnum("RMS", &mParams.rms, nullptr);
    // The stored floats are in the record's own units, not positions, so they go to the setters
    // without the scaling SetFloat applies.
    SerialiseValue(serialise, "Attack", mParams.attack, [this](float v) { mParams.SetAttack(v); });
    SerialiseValue(serialise, "Release", mParams.release, [this](float v) { mParams.SetRelease(v); });
    SerialiseValue(serialise, "Threshold", mParams.threshold, [this](float v) { mParams.SetThreshold(v); });
    SerialiseValue(serialise, "Ratio", mParams.ratio, [this](float v) { mParams.SetRatio(v); });
    SerialiseValue(serialise, "OutputGain", mParams.outputGain, [this](float v) { mParams.SetOutputGain(v); });
    // Loading goes round SetFloat and HandleEvent, which mark single changes, so everything is
    // marked here.
    if (!serialise.IsSaving())
        mParams.dirty = cCompressorParams::kDirtyAll;
    return true;
}

void cEffectCompressor::Reset() { mCore.Reset(); }

void cEffectCompressor::SetEnabled(bool enabled) { mParams.enable = enabled ? 1 : 0; }

bool cEffectCompressor::IsEnabled() const { return mParams.enable != 0; }

cEffectCompressorPackage::cEffectCompressorPackage() : cEffectPackage("QDL-5", "Compressor", "Compressor") {}

cEffect* cEffectCompressorPackage::CreateEffect() { return new cEffectCompressor(this); }
