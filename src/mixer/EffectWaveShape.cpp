/*
 * Puts the waveshaper block behind the effect interface. Events, patches and SetEnabled change
 * params, which the block reaches through a pointer. Process is ProcessModulated without offsets,
 * so an override of the latter serves both.
 */
#include "mixer/EffectWaveShape.h"

#include <algorithm>

#include "base/Serialise.h"

namespace
{
// The shapes run from "Soft" to "Lo-Fi"; there is no shape 0.
int32_t ClampShape(int32_t shape)
{
    // A shape of 0 becomes "Soft", and one past the end becomes "Lo-Fi".
    return std::clamp(shape, int32_t(cWaveShapeParams::kShapeSoft), int32_t(cWaveShapeParams::kShapeLoFi));
}
} // namespace

// The block gets the address of params and not a copy, so later changes need no passing on.
cEffectWaveShape::cEffectWaveShape(cEffectPackage* package) : cEffect(package) { block.params = &params; }

float cEffectWaveShape::GetParamFloat(uint32_t id) { return params.GetParamFloat(int32_t(id)); }

int32_t cEffectWaveShape::GetParamInt(uint32_t id) { return params.GetParamInt(int32_t(id)); }

int32_t cEffectWaveShape::HandleEvent(const cAudioEvent& event)
{
    const uint32_t id = event.wordA;
    // The shape is the one value clamped here; the others go to params as they came, and other
    // event types are ignored.
    if (event.type == kAudioEventSetFloatParam)
        params.SetParamFloat(int32_t(id), event.GetFloatValue());
    else if (event.type == kAudioEventSetIntParam)
        params.SetParamInt(int32_t(id),
                           id == cWaveShapeParams::kFieldShape ? ClampShape(event.GetIntValue()) : event.GetIntValue());
    return 0;
}

int32_t cEffectWaveShape::Process(const cAudioProcessInfo& info, cAudioBuffer& buffer)
{
    return ProcessModulated(info, buffer, nullptr);
}

int32_t cEffectWaveShape::ProcessModulated(const cAudioProcessInfo& info, cAudioBuffer& buffer, const float* modulation)
{
    // Draining first lets changes already queued take effect in this block.
    DrainEvents();
    block.Process(info, buffer, modulation);
    return 0;
}

// The settings check what they read.
bool cEffectWaveShape::Serialise(Base::cSerialise& serialise)
{
    params.Serialise(serialise);
    return true;
}

void cEffectWaveShape::Reset() { block.Reset(); }

void cEffectWaveShape::SetEnabled(bool enabled) { params.Enable = enabled ? 1 : 0; }

bool cEffectWaveShape::IsEnabled() const { return params.Enable != 0; }

cEffectWaveShapePackage::cEffectWaveShapePackage() : cEffectPackage("9TH HARBOR", "Waveshaper", "Waveshaper/Lo-Fi") {}

cEffect* cEffectWaveShapePackage::CreateEffect() { return new cEffectWaveShape(this); }
