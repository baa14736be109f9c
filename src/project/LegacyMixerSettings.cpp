/*
 * Carries the mixing desk of an old project file over to the current mixer in two steps that share
 * one settings record. The import walks the document's nodes down to the old mixer's "AM" and
 * overwrites only what it finds there, so the record's constructor supplies the value of anything
 * absent. Gains become fader positions during the reading, and the apply step works with positions
 * alone. Applying then sets the two returns, the master and the inputs, and ends with an event
 * that makes the mixer reload its parameters.
 */
#include "project/LegacyMixerSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/GenString.h"
#include "base/Serialise.h"
#include "mixer/EffectChorusDelay.h"
#include "mixer/EffectRack.h"
#include "mixer/EffectRegistry.h"
#include "mixer/EffectReverb.h"
#include "mixer/Mixer.h"
#include "mixer/MixerChannel.h"
#include "project/ProjectSlots.h"

namespace
{
constexpr float kReturnAVolume = 0.8f;
constexpr float kReturnBVolume = 1.0f;
// Scales the output's fader position, not its gain: the default gain 0.56 becomes position 0.791,
// and the master is set to about 0.672.
constexpr float kMasterScale = 0.85f;
constexpr int32_t kReverbPresetCount = 12;

const Base::cEnumTable& ReverbPresetTable()
{
    static Base::cEnumEntry entries[kReverbPresetCount];
    // The lambda fills the entries once, on the first call, before the table can be used. Both are
    // static, so the table never outlives the entries it is built on.
    static const Base::cEnumTable table = [] {
        for (int32_t i = 0; i < kReverbPresetCount; ++i)
            entries[i] = {i, cEffectReverb::GetPresetName(i)};
        return Base::cEnumTable{entries, kReverbPresetCount};
    }();
    return table;
}

// A NaN would pass through std::clamp unchanged, so values from a file go through ReadFiniteFloat
// first.
float Unit(float value) { return std::clamp(value, 0.0f, 1.0f); }

// Reads the text itself, so that "nan" and "inf" can keep the value.
void ReadFiniteFloat(Base::cSerialise& serialise, const char* name, float& value)
{
    cGenStringFixed<64> text;
    if (!serialise.SerialiseText(name, &text))
        return;
    char* end = nullptr;
    const double read = std::strtod(text.CStr(), &end);
    // An unmoved end means the text held no number. The bound lies just under the largest float:
    // "1e39" is finite as a double but would not fit the cast, so it leaves the value as it was.
    // Text after a number is ignored, so "0.5x" reads as 0.5.
    if (end != text.CStr() && std::isfinite(read) && std::fabs(read) <= 3.4e38)
        value = float(read);
}

// "Vol" (a linear gain) and "Pan" of the current element.
cLegacyMixerSettings::cStrip ReadStrip(Base::cSerialise& serialise)
{
    // A strip that is present but lacks "Vol" or "Pan" gets these defaults, not what the settings
    // held before.
    float gain = cLegacyMixerSettings::kDefaultGain;
    float pan = 0.5f;
    ReadFiniteFloat(serialise, "Vol", gain);
    ReadFiniteFloat(serialise, "Pan", pan);
    // The clamp is needed at both ends: gain 2 converts to 1.25 and becomes 1, gain 0.02 converts
    // to about -0.41 and becomes 0.
    return {Unit(LegacyVolumeToFader(gain)), Unit(pan)};
}

bool IsOldMixerType(const cGenString& type)
{
    return std::strcmp(type.CStr(), "Mixer") == 0 || std::strcmp(type.CStr(), "MixingDesk") == 0;
}

void ReadReverb(Base::cSerialise& serialise, cLegacyMixerSettings& settings)
{
    // Read into a local, so that a preset outside 0..11 never reaches the settings.
    int32_t preset = settings.reverbPreset;
    if (serialise.SerialiseEnum("Preset", &preset, &ReverbPresetTable()) && preset >= 0 && preset < kReverbPresetCount)
        settings.reverbPreset = preset;
    serialise.SerialiseInt32("Enable", &settings.reverbEnable, INT32_MIN, INT32_MAX);
    ReadFiniteFloat(serialise, "DryWet", settings.reverbDryWet);
}

void ReadAM(Base::cSerialise& serialise, cLegacyMixerSettings& settings)
{
    for (int32_t i = 0; i < cLegacyMixerSettings::kInputCount; ++i)
    {
        char name[16];
        // The names count from zero with two digits, "Input00" to "Input07". An input without a
        // node keeps its earlier strip.
        std::snprintf(name, sizeof(name), "Input%02d", int(i));
        if (serialise.BeginNode(name, false))
        {
            settings.inputs[i] = ReadStrip(serialise);
            serialise.EndNode(name);
        }
    }
    if (serialise.BeginNode("Output", false))
    {
        settings.output = ReadStrip(serialise);
        serialise.EndNode("Output");
    }
    if (serialise.BeginNode("Reverb", false))
    {
        ReadReverb(serialise, settings);
        serialise.EndNode("Reverb");
    }
    if (serialise.BeginNode("Chorus", false))
    {
        settings.chorus.Serialise(serialise);
        serialise.EndNode("Chorus");
    }
}

void SetStrip(cMixerChannel& channel, float volume, float pan)
{
    // The set value and the working one are written together, so that they agree when the gains
    // are updated.
    channel.volume = channel.workingVolume = volume;
    channel.pan = channel.workingPan = pan;
    channel.UpdateGains(true);
}

// The return's rack is emptied and its first slot gets the new effect,
// switched on; the node deletes what it held once the audio thread cannot
// reach it.
void ReplaceReturnEffect(cMixerChannel& channel, cEffect* effect)
{
    channel.insertRack.RemoveEffects();
    cEffectRackNode* slot = channel.insertRack.FindNode("SLOT1");
    // This function owns the effect from the call on, so it must delete one it cannot place. A
    // null effect leaves the rack emptied.
    if (!slot || !effect)
    {
        delete effect;
        return;
    }
    slot->SetEffect(effect, false);
}

cEffect* CreateOldReverb(const cLegacyMixerSettings& settings)
{
    cEffect* reverb = gEffectRegistry ? gEffectRegistry->CreateEffect("Q-HALLS") : nullptr;
    if (!reverb)
        return nullptr;
    // Not yet in a rack: nothing else drains it.
    reverb->SetEnabled(true);
    // The three parameters are only queued here; DrainEvents applies them on this thread, so the
    // reverb is set up before it enters the rack.
    reverb->PostEvent(MakeSetIntEvent(cEffectReverb::kParamEnable, settings.reverbEnable));
    reverb->PostEvent(MakeSetIntEvent(cEffectReverb::kParamPreset, settings.reverbPreset));
    reverb->PostEvent(MakeSetFloatEvent(cEffectReverb::kParamDryWet, 1.0f));
    reverb->DrainEvents();
    return reverb;
}

cEffect* CreateOldChorus(const cLegacyMixerSettings& settings)
{
    cEffect* effect = gEffectRegistry ? gEffectRegistry->CreateEffect("VELTRIX") : nullptr;
    auto* chorus = dynamic_cast<cEffectChorusDelay*>(effect);
    // Null either because nothing was created or because the effect is of another class; the
    // delete covers both, as deleting null does nothing.
    if (!chorus)
    {
        delete effect;
        return nullptr;
    }
    chorus->SetEnabled(true);
    // The whole parameter block is copied first, so the amount set next replaces the file's own.
    chorus->params = settings.chorus;
    chorus->params.DAmount = 1.0f;
    return chorus;
}
} // namespace

cLegacyMixerSettings::cLegacyMixerSettings()
{
    const float fader = LegacyVolumeToFader(kDefaultGain);
    for (cStrip& input : inputs)
        input = {fader, 0.5f};
    output = {fader, 0.5f};
    chorus.Type = cChorusDelayParams::kTypeCrossDelay;
    chorus.Enable = 1;
    chorus.Sync = 1;
    chorus.CRate = 0.12f;
    chorus.CDelay = 0.015f;
    chorus.CDepth = 0.065f;
    chorus.CFeedback = 0.17f;
    chorus.DTime = 0.5f;
    chorus.DBeatTime = 3;
    chorus.DFeedback = 0.17f;
    chorus.DAmount = 0.12f;
}

// Gain 0.5 gives 0.75 and 0.25 gives 0.5. The result is not confined to 0..1: gains from 0.01 up
// to 0.0625 come out negative and gains over 1 above 1, so a caller with free input must clamp.
float LegacyVolumeToFader(float volume) { return volume < 0.01f ? 0.0f : std::log2(volume) / 4.0f + 1.0f; }

bool ImportLegacyProjectMixer(Base::cSerialise& serialise, cLegacyMixerSettings& settings)
{
    if (!serialise.BeginNode("Instruments", false))
        return false;
    bool found = false;
    if (serialise.BeginNode("Instr", false))
    {
        do
        {
            // Declared inside the loop, so an instrument without a "Type" does not inherit the one
            // before it.
            cGenStringFixed<32> type;
            serialise.SerialiseText("Type", &type);
            if (IsOldMixerType(type) && serialise.BeginNode("AM", false))
            {
                ReadAM(serialise, settings);
                serialise.EndNode("AM");
                // Set even when "AM" is empty, in which case the settings are the defaults. It
                // also ends the loop, so only the first old mixer with an "AM" counts.
                found = true;
            }
        } while (!found && serialise.NextNode("Instr"));
        // NextNode moves from one "Instr" to the next within the same level, so a single EndNode
        // closes the whole run.
        serialise.EndNode("Instr");
    }
    serialise.EndNode("Instruments");
    return found;
}

void ApplyLegacyProjectMixer(const cLegacyMixerSettings& settings)
{
    cMixer* mixer = GetMixer();
    if (!mixer)
        return;
    if (cMixerChannel* returnA = mixer->GetReturn(0))
    {
        SetStrip(*returnA, kReturnAVolume, returnA->pan);
        ReplaceReturnEffect(*returnA, CreateOldReverb(settings));
    }
    if (cMixerChannel* returnB = mixer->GetReturn(1))
    {
        SetStrip(*returnB, kReturnBVolume, returnB->pan);
        ReplaceReturnEffect(*returnB, CreateOldChorus(settings));
    }
    if (cMixerChannel* master = mixer->GetMaster())
        SetStrip(*master, settings.output.volume * kMasterScale, master->pan);
    // The current mixer may have fewer inputs than the old desk's eight; inputs beyond the eighth
    // are left as they are.
    const int32_t inputs = std::min(mixer->GetInputCount(), cLegacyMixerSettings::kInputCount);
    for (int32_t i = 0; i < inputs; ++i)
        if (cMixerChannel* input = mixer->GetChannel(i))
            SetStrip(*input, settings.inputs[i].volume, settings.inputs[i].pan);
    // The mixer takes the returns' and the master's levels from its
    // parameters: they follow the strips at its next block.
    cAudioEvent reload;
    reload.type = kAudioEventReloadParams;
    mixer->PostEvent(reload);
}
