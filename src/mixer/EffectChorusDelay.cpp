/*
 * Puts the chorus/delay block behind the effect interface. Parameter events, serialisation and the
 * enable switch all work on one settings record, which the block reaches through a pointer, and
 * both render calls drain the event queue before the block runs.
 */
#include "mixer/EffectChorusDelay.h"

#include "base/Serialise.h"

cEffectChorusDelay::cEffectChorusDelay(cEffectPackage* package) : cEffect(package), block(kLineSeconds)
{
    // The block keeps the address of this object's own record, so the two must stay together for
    // as long as the block renders.
    block.params = &params;
}

float cEffectChorusDelay::GetParamFloat(uint32_t id) { return params.GetParamFloat(int32_t(id)); }

int32_t cEffectChorusDelay::GetParamInt(uint32_t id) { return params.GetParamInt(int32_t(id)); }

int32_t cEffectChorusDelay::HandleEvent(const cAudioEvent& event)
{
    const uint32_t id = event.wordA;
    if (event.type == kAudioEventSetFloatParam)
        params.SetParamFloat(int32_t(id), event.GetFloatValue());
    else if (event.type == kAudioEventSetIntParam)
        params.SetParamInt(int32_t(id), event.GetIntValue());
    return 0;
}

int32_t cEffectChorusDelay::Process(const cAudioProcessInfo& info, cAudioBuffer& buffer)
{
    DrainEvents();
    // The same buffer is input and output here, so the effect replaces the sound in place;
    // ProcessInOut keeps them apart.
    block.Process(info, buffer, buffer, nullptr, nullptr);
    return 0;
}

int32_t cEffectChorusDelay::ProcessInOut(const cAudioProcessInfo& info, cAudioBuffer& input, cAudioBuffer& output)
{
    DrainEvents();
    block.Process(info, input, output, nullptr, nullptr);
    return 0;
}

// The settings check what they read.
bool cEffectChorusDelay::Serialise(Base::cSerialise& serialise)
{
    params.Serialise(serialise);
    return true;
}

void cEffectChorusDelay::Reset() { block.Reset(); }

void cEffectChorusDelay::Restart() { block.Restart(); }

void cEffectChorusDelay::SetEnabled(bool enabled) { params.Enable = enabled ? 1 : 0; }

bool cEffectChorusDelay::IsEnabled() const { return params.Enable != 0; }

cEffectChorusDelayPackage::cEffectChorusDelayPackage() : cEffectPackage("VELTRIX", "Delay", "Delay/Chorus/Flanger") {}

cEffect* cEffectChorusDelayPackage::CreateEffect() { return new cEffectChorusDelay(this); }
