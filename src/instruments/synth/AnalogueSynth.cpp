/*
 * Builds the synth module around its voice engine, two sample managers and two effects, and routes
 * parameter access and audio events to them. Reads go to the current single or multi, as mMode
 * decides; edits call BeginEdit and then write the edit presets or the current effect and
 * controller blocks. HandleEvent leads notes to the voice engine, parameter events to the same
 * setters that direct calls use, and preset events to the selection methods.
 */
#include "instruments/synth/AnalogueSynth.h"

#include "audio/Instrument.h"
#include "instruments/synth/AnalogueSynthPresetStore.h"
#include "instruments/synth/AnalogueSynthSampleManager.h"
#include "instruments/synth/AnalogueSynthVoiceEngine.h"
#include "instruments/synth/SynthParamId.h"
#include "mixer/EffectChorusDelay.h"
#include "mixer/EffectRegistry.h"
#include "mixer/EffectWaveShape.h"
#include "mixer/MixerChannel.h"

// The owner's strip exists before its module, which follows it every block.
cAnalogueSynth::cAnalogueSynth(cInstrument* owner)
    : cAudioModule(owner, kRingSize)
    , mVoices(std::make_unique<cAnalogueSynthVoiceEngine>(*this))
    , mSamples(std::make_unique<cAnalogueSynthSampleManager>())
    , mPreviewSamples(std::make_unique<cAnalogueSynthSampleManager>())
{
    SetParamCount(kModuleParamCount);
    mParamValues[2] = 0.5f; // pan centred
    // The strip is not owned here. The cast gives null if the first channel is of another type.
    if (owner && owner->GetChannelCount() > 0)
        mChannel = dynamic_cast<cMixerChannel*>(owner->GetChannel(0));
    CreateEffects();
    mSilence.holdTime = kSleepSeconds;
    mSilence.stereo = 1;
    WakeAsNew();
    // A note played before the first block sounds with the init single.
    mVoices->SetupSingle(&CurrentSingle());
}

cAnalogueSynth::~cAnalogueSynth()
{
    // The explicit order holds however the members are declared: effects first, then the samples,
    // each manager reset before it is deleted. The voice engine, built with a reference to this
    // module, goes last.
    mDriveEffect.reset();
    mChorusDelayEffect.reset();
    mSamples->Reset();
    mPreviewSamples->Reset();
    mSamples.reset();
    mPreviewSamples.reset();
    mVoices.reset();
}

// Both units come from the effect registry; without them the module plays
// dry.
void cAnalogueSynth::CreateEffects()
{
    if (!gEffectRegistry)
        return;
    mChorusDelayEffect.reset(gEffectRegistry->CreateEffect("VELTRIX"));
    mDriveEffect.reset(gEffectRegistry->CreateEffect("9TH HARBOR"));
    // These two pointers own nothing: they are typed views of the objects held just above. Each is
    // null when the registry returned nothing or a unit of another type, so they need a check
    // before use.
    mChorusDelay = dynamic_cast<cEffectChorusDelay*>(mChorusDelayEffect.get());
    mDrive = dynamic_cast<cEffectWaveShape*>(mDriveEffect.get());
    if (mDrive)
    {
        mDrive->block.inputLevel = kDriveInputLevel;
        mDrive->block.outputLevel = kDriveOutputLevel;
    }
}

// The reference leads into whichever preset is current, so fetch it again after a change of mode
// or preset instead of keeping it.
cChorusDelayParams& cAnalogueSynth::CurrentCD() { return mMode == kModeMulti ? CurrentMulti().CD : CurrentSingle().CD; }

cWaveShapeParams& cAnalogueSynth::CurrentWS() { return mMode == kModeMulti ? CurrentMulti().WS : CurrentSingle().WS; }

cControllerValues& cAnalogueSynth::CurrentCtrl()
{
    return mMode == kModeMulti ? CurrentMulti().Ctrl : CurrentSingle().Ctrl;
}

float cAnalogueSynth::GetParamFloat(uint32_t id)
{
    // The id is split into section, group, index and field. The section picks the block and the
    // rest addresses a value inside it; a section without a float value, such as the mode, reads
    // as 0.
    const int32_t group = SynthParamGroup(id);
    const bool multi = mMode == kModeMulti;
    switch (SynthParamSection(id))
    {
    case kSynthParamSingle:
        return CurrentSingle().GetParamFloat(group, SynthParamIndex(id), SynthParamField(id));
    case kSynthParamMulti:
        return CurrentMulti().GetParamFloat(group, SynthParamIndex(id));
    case kSynthParamChorusDelay:
        return CurrentCD().GetParamFloat(group);
    case kSynthParamSend1:
        return multi ? CurrentMulti().Send1 : CurrentSingle().Send1;
    case kSynthParamSend2:
        return multi ? CurrentMulti().Send2 : CurrentSingle().Send2;
    case kSynthParamWaveShaper:
        return CurrentWS().GetParamFloat(group);
    case kSynthParamCtrl:
        return CurrentCtrl().GetParamFloat(group);
    default:
        return 0.0f;
    }
}

int32_t cAnalogueSynth::GetParamInt(uint32_t id)
{
    const int32_t group = SynthParamGroup(id);
    const bool multi = mMode == kModeMulti;
    switch (SynthParamSection(id))
    {
    case kSynthParamMode:
        return mMode;
    case kSynthParamPreset:
        // Follows the mode, whereas kSynthParamSinglePreset and kSynthParamMultiPreset report
        // their own ids in either mode.
        return CurrentPresetId();
    case kSynthParamSingle:
        return CurrentSingle().GetParamInt(group, SynthParamIndex(id), SynthParamField(id));
    case kSynthParamMulti:
        return CurrentMulti().GetParamInt(group, SynthParamIndex(id));
    case kSynthParamCompare:
        return mCompare;
    case kSynthParamModified:
        return mModified;
    case kSynthParamSinglePreset:
        return mSingleId;
    case kSynthParamMultiPreset:
        return mMultiId;
    case kSynthParamOctave:
        return multi ? CurrentMulti().Octave : CurrentSingle().Octave;
    case kSynthParamChorusDelay:
        return CurrentCD().GetParamInt(group);
    case kSynthParamWaveShaper:
        return CurrentWS().GetParamInt(group);
    case kSynthParamAccel:
        return multi ? CurrentMulti().Accel : CurrentSingle().Accel;
    case kSynthParamHeldKeys:
        // Everything above the low eight bits of the id is the voice engine's argument: 0x35A
        // would pass 3. The result is a bit pattern carried in a signed integer.
        return int32_t(mVoices->GetHeldKeys(id >> 8));
    default:
        return 0;
    }
}

void cAnalogueSynth::SetParamFloat(uint32_t id, float value)
{
    // Runs before anything is written, and before CurrentCD, CurrentWS or CurrentCtrl is asked
    // which block to write to. Keep it ahead of the switch.
    BeginEdit();
    const int32_t group = SynthParamGroup(id);
    const bool multi = mMode == kModeMulti;
    switch (SynthParamSection(id))
    {
    case kSynthParamSingle:
        mEditSingle.SetParamFloat(group, SynthParamIndex(id), SynthParamField(id), value);
        break;
    case kSynthParamMulti:
        mEditMulti.SetParamFloat(group, SynthParamIndex(id), value);
        break;
    case kSynthParamChorusDelay:
        CurrentCD().SetParamFloat(group, value);
        break;
    case kSynthParamSend1:
        // The id's own group plays no part for a send; the group constant tells the preset which
        // send to set.
        if (multi)
            mEditMulti.SetParamFloat(kMultiGroupSend1, 0, value);
        else
            mEditSingle.SetParamFloat(kSingleGroupSend1, 0, 0, value);
        break;
    case kSynthParamSend2:
        if (multi)
            mEditMulti.SetParamFloat(kMultiGroupSend2, 0, value);
        else
            mEditSingle.SetParamFloat(kSingleGroupSend2, 0, 0, value);
        break;
    case kSynthParamWaveShaper:
        CurrentWS().SetParamFloat(group, value);
        break;
    case kSynthParamCtrl:
        CurrentCtrl().SetParamFloat(group, value);
        break;
    default:
        break;
    }
}

void cAnalogueSynth::SetParamInt(uint32_t id, int32_t value)
{
    const int32_t group = SynthParamGroup(id);
    const int32_t index = SynthParamIndex(id);
    const bool multi = mMode == kModeMulti;
    // BeginEdit is called case by case here, because choosing a mode or preset, comparing and
    // writing a preset are not edits of a value.
    switch (SynthParamSection(id))
    {
    case kSynthParamMode:
        SetMode(value);
        break;
    case kSynthParamPreset:
        // Selects within the mode that is on, while the two preset sections further down name
        // single or multi themselves.
        SelectInMode(value);
        break;
    case kSynthParamSingle:
        BeginEdit();
        mEditSingle.SetParamInt(group, index, SynthParamField(id), value);
        // Of the values in a single, only this one leads to RefreshSamples, and only after it has
        // been stored. Other edits skip that work.
        if (group == kSingleGroupOsc && index == cOscSectionParams::kIndexMod)
            RefreshSamples();
        break;
    case kSynthParamMulti:
        BeginEdit();
        mEditMulti.SetParamInt(group, index, value);
        // A change in this group also brings the samples up to date, again after the store.
        if (group == kMultiGroupIndex)
            RefreshSamples();
        break;
    case kSynthParamCompare:
        // The value is ignored: any write flips the comparison, so sending the same event twice
        // returns to the start.
        ToggleCompare();
        break;
    case kSynthParamSinglePreset:
        SelectSingle(value, false);
        break;
    case kSynthParamMultiPreset:
        SelectMulti(value, false);
        break;
    case kSynthParamWritePreset:
        WriteCurrentPreset(value);
        break;
    case kSynthParamOctave:
        BeginEdit();
        (multi ? mEditMulti.Octave : mEditSingle.Octave) = value;
        break;
    case kSynthParamChorusDelay:
        BeginEdit();
        CurrentCD().SetParamInt(group, value);
        break;
    case kSynthParamWaveShaper:
        BeginEdit();
        CurrentWS().SetParamInt(group, value);
        break;
    case kSynthParamAccel:
        BeginEdit();
        (multi ? mEditMulti.Accel : mEditSingle.Accel) = value;
        break;
    default:
        break;
    }
}

int32_t cAnalogueSynth::HandleEvent(const cAudioEvent& event)
{
    switch (event.type)
    {
    case kAudioEventNoteOn:
        mVoices->NoteOn(event);
        break;
    case kAudioEventNoteOff:
        mVoices->NoteOff(event);
        break;
    case kAudioEventNoteCut:
        mVoices->Cut(event);
        break;
    case kAudioEventAllNotesOff:
        // A transport stop leaves the instrument's own notes sounding.
        if (!(event.flags & kAudioEventFlagTransportStop))
            mVoices->AllNotesOff();
        break;
    case kAudioEventReleaseLiveNotes:
        // The note field holds the source whose notes are to be released, not a pitch.
        mVoices->ReleaseSource(event.GetNote());
        break;
    case kAudioEventReset:
        Restart();
        break;
    case kAudioEventModuleParam:
        HandleModuleParam(event);
        break;
    case kAudioEventReloadParams:
        Apply();
        break;
    case kAudioEventSetFloatParam:
        // wordA is the full parameter id, so an event reaches the same sections, and starts an
        // edit in the same way, as a direct call.
        SetParamFloat(event.wordA, event.GetFloatValue());
        break;
    case kAudioEventSetIntParam:
        SetParamInt(event.wordA, event.GetIntValue());
        break;
    case kAudioEventSelectPreset:
        SelectByEvent(event);
        break;
    case kAudioEventStepPreset:
        StepByEvent(event);
        break;
    case kAudioEventPrepareProgram:
        // In multi mode this event is ignored.
        if (mMode == kModeSingle)
            PreviewSample(event.GetIntValue());
        break;
    default:
        break;
    }
    // The result is 0 for every event, unknown types included.
    return 0;
}

void cAnalogueSynth::GetPresetText(cGenString& text)
{
    const bool multi = mMode == kModeMulti;
    const int32_t id = CurrentPresetId();
    const char* name = multi ? GetCurrentMulti().Name : GetCurrentSingle().Name;
    // With a store, its name for the id replaces the one kept in the current preset, which serves
    // only when there is no store. The first argument is 1 for multis and 0 for singles.
    if (mStore)
        name = mStore->GetPresetName(multi ? 1 : 0, id);
    cAnalogueSynthPresetStore::FormatPresetText(text, id, name);
}
