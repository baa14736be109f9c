/*
 * Runs a sample-playing audio module: events change voices, parameters and the active set, and
 * each Process call renders one bus through the voices and then its filter. ApplyState fills the
 * parameters from the channels and the active set, HandleModuleParam moves them, and every Process
 * call copies volumes and pans back to the channels. Samples load outside the audio lock and are
 * swapped in under it; the replaced ones wait in a retired list until ReleaseRetiredSamples finds
 * them unused. Replacing the whole state means filling the inactive set, flipping, then calling
 * ApplyState.
 */
#include "instruments/pads/TriggerPad.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "audio/AudioLock.h"
#include "audio/Instrument.h"
#include "audio/Sample.h"
#include "base/JobQueue.h"
#include "base/PathUtils.h"
#include "base/Serialise.h"
#include "base/StatusText.h"
#include "instruments/pads/TriggerPadVoices.h"
#include "mixer/MixerChannel.h"

namespace
{
// One bit per parameter, 0x1ffff for 17 of them; the 32-bit mask limits how many there can be.
constexpr uint32_t kAllParamsChanged = (1u << cTriggerPad::kParamCount) - 1;

// An identifier holds its class in the low byte and an address above it: 0x0502 is class 2,
// address 5.
uint32_t ClassOf(uint32_t id) { return id & 0xff; }
uint32_t AddressOf(uint32_t id) { return id >> 8; }

// A saved range survives only inside the sample; otherwise the whole sample
// plays.
void FixRange(cTriggerPadData& pad, int32_t frames, bool keepRange)
{
    // The end is the last frame played, not one past it: in a sample of 1000 frames an end of 999
    // fits, while 1000 does not and resets the range to 0..999.
    const bool fits = pad.start >= 0 && pad.start < pad.end && pad.end <= frames - 1;
    if (keepRange && fits)
        return;
    pad.start = 0;
    pad.end = frames - 1;
}
} // namespace

int32_t cTriggerPad::VolumeParam(int32_t bus)
{
    // A table, because the volumes sit at 1, 13 and 15, without the even step of three that the
    // sends and cutoffs have. The bus is not checked and must be 0 to 2.
    static constexpr int32_t kParams[kBusCount] = {kParamBus1Volume, kParamBus2Volume, kParamBus3Volume};
    return kParams[bus];
}

int32_t cTriggerPad::PanParam(int32_t bus)
{
    static constexpr int32_t kParams[kBusCount] = {kParamBus1Pan, kParamBus2Pan, kParamBus3Pan};
    return kParams[bus];
}

// Both sets start empty, the second one active, and the parameters take the
// channels' stored volumes and pans.
cTriggerPad::cTriggerPad(cInstrument* owner) : cAudioModule(owner, kEventCapacity)
{
    mVoices = std::make_unique<cTriggerPadVoices>(*this);
    SetParamCount(kParamCount);
    for (int32_t bus = 0; bus < kBusCount; ++bus)
    {
        // The middle position lasts only for a bus without a channel; otherwise ApplyState
        // overwrites it below.
        mParamValues[PanParam(bus)] = 0.5f;
        // The channel stays null when the owner has too few strips or the strip is of another
        // type, so later uses test for null.
        if (owner && bus < owner->GetChannelCount())
            mChannels[bus] = dynamic_cast<cMixerChannel*>(owner->GetChannel(bus));
    }
    ReleaseSamples();
    InactiveSet().Reset();
    FlipSets();
    ApplyState();
}

cTriggerPad::~cTriggerPad()
{
    // The voices refer to this module and its samples, so they go before the slots and the retired
    // list let go of theirs.
    mVoices.reset();
    for (cSample*& sample : mSlots)
        if (sample)
            std::exchange(sample, nullptr)->Release();
    for (int32_t i = 0; i < mRetiredCount; ++i)
        mRetired[i]->Release();
}

// ---------------------------------------------------------------- audio thread

float cTriggerPad::GetParamFloat(uint32_t id)
{
    return ClassOf(id) == kClassSet ? GetActiveSet().GetFloat(AddressOf(id)) : 0.0f;
}

int32_t cTriggerPad::GetParamInt(uint32_t id)
{
    switch (ClassOf(id))
    {
    case kClassSet:
        return GetActiveSet().GetInt(AddressOf(id));
    case kClassSoundingPads:
        return int32_t(mVoices->GetSoundingPads());
    case kClassRepeatLength:
        return mVoices->GetRepeatLengthIndex();
    case kClassRepeatVelocity:
        return mVoices->GetRepeatVelocity();
    default:
        return 0;
    }
}

int32_t cTriggerPad::HandleEvent(const cAudioEvent& event)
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
        mVoices->CutVoice(event);
        break;
    case kAudioEventAllNotesOff:
        mVoices->AllNotesOff(event);
        break;
    case kAudioEventReleaseLiveNotes:
        mVoices->ReleaseSource(event.GetNote());
        break;
    case kAudioEventReset:
        for (cTriggerPadBus& bus : mBuses)
            bus.Reset();
        break;
    case kAudioEventModuleParam:
        HandleModuleParam(event);
        break;
    case kAudioEventReloadParams:
        ApplyState();
        break;
    case kAudioEventSetFloatParam:
        // This changes the set but not mParamValues. A send or cutoff altered here takes effect
        // once ApplyState runs, as kAudioEventReloadParams makes it do.
        if (ClassOf(event.wordA) == kClassSet)
            ActiveSet().SetFloat(AddressOf(event.wordA), event.GetFloatValue());
        break;
    case kAudioEventSetIntParam:
        HandleSetInt(event.wordA, event.GetIntValue());
        break;
    default:
        break;
    }
    return 0;
}

// Controllers move 0..1 values; anything that is not a number is refused.
// A zero first word also stores the value where the user keeps it (the
// channel, the active set); song automation sets it, so that it moves the
// sound without changing the stored settings.
void cTriggerPad::HandleModuleParam(const cAudioEvent& event)
{
    const uint32_t index = event.wordB;
    // The finite test must precede the clamp: NaN compares false with both limits and would pass
    // through. The index test also keeps the mask shift below in range.
    if (index >= uint32_t(kParamCount) || !std::isfinite(event.valueF))
        return;
    const float value = std::clamp(event.valueF, 0.0f, 1.0f);
    if (event.wordA == 0)
        for (int32_t bus = 0; bus < kBusCount; ++bus)
        {
            // An index matches at most one branch of one bus: 9 is CutoffParam(1), so it lands in
            // outputs[1]. Pitch bend matches none and changes only the parameter value.
            cTriggerPadOutput& output = ActiveSet().outputs[bus];
            if (mChannels[bus] && int32_t(index) == VolumeParam(bus))
                mChannels[bus]->volume = value;
            else if (mChannels[bus] && int32_t(index) == PanParam(bus))
                mChannels[bus]->pan = value;
            else if (int32_t(index) == Send1Param(bus))
                output.rev = value;
            else if (int32_t(index) == Send2Param(bus))
                output.del = value;
            else if (int32_t(index) == CutoffParam(bus))
                output.filter.cutoff = value;
        }
    // The value is stored before its bit is set, so the bit never announces a value that is not
    // there yet.
    mParamValues[index] = value;
    mChangedMask.fetch_or(1u << index);
}

void cTriggerPad::HandleSetInt(uint32_t id, int32_t value)
{
    switch (ClassOf(id))
    {
    case kClassSet:
        ActiveSet().SetInt(AddressOf(id), value);
        break;
    case kClassRepeatLength:
        mVoices->SetRepeatLengthIndex(value);
        break;
    case kClassRepeatVelocity:
        mVoices->SetRepeatVelocity(value);
        break;
    default:
        break;
    }
}

int32_t cTriggerPad::Process(const cAudioProcessInfo& info, cAudioBuffer& buffer)
{
    mVoices->BeginBlock(info);
    // Events are drained before the parameters are copied and the bus is rendered, so what they
    // change is heard in this same call.
    DrainEvents();
    const int32_t bus = info.outputIndex;
    CopyParamsToChannels(bus);
    // Tested only now, so a call for an unknown bus still handles events and updates the channels'
    // working values.
    if (bus < 0 || bus >= kBusCount)
        return 0;
    const bool hasVoice = mVoices->Process(info, buffer, bus, kVoiceGain, GetActiveSet().mute);
    if (mBuses[bus].UpdateSilence(hasVoice))
        FilterBus(info, buffer, bus);
    return 0;
}

// The channels follow the parameters every block. A channel's gains are
// only read when the mixer mixes it, right after its own bus renders, so
// only that bus's channel works them out; the mixer ramps to them.
void cTriggerPad::CopyParamsToChannels(int32_t renderedBus)
{
    for (int32_t bus = 0; bus < kBusCount; ++bus)
        if (cMixerChannel* channel = mChannels[bus])
        {
            channel->workingVolume = mParamValues[VolumeParam(bus)];
            channel->workingPan = mParamValues[PanParam(bus)];
            if (bus == renderedBus)
                channel->UpdateGains(false);
        }
}

// A controller on the bus's cutoff moves the filter without changing the set.
void cTriggerPad::FilterBus(const cAudioProcessInfo& info, cAudioBuffer& buffer, int32_t bus)
{
    // A copy, so the parameter's cutoff can replace the stored one for this render alone.
    cTriggerPadFilterSettings settings = GetActiveSet().outputs[bus].filter;
    settings.cutoff = mParamValues[CutoffParam(bus)];
    mBuses[bus].SetSettings(settings);
    mBuses[bus].UpdateFilter(info, 0.0f);
    mBuses[bus].Process(buffer);
}

float cTriggerPad::GetOutputValue(int32_t kind, int32_t bus)
{
    const bool known = bus >= 0 && bus < kBusCount;
    // Kinds 0 and 1 are constants whatever the bus. An unknown bus has zero sends and does not
    // count as silent.
    switch (kind)
    {
    case 0:
        return 1.0f;
    case 1:
        return 0.5f;
    case 2:
        return known ? mParamValues[Send1Param(bus)] : 0.0f;
    case 3:
        return known ? mParamValues[Send2Param(bus)] : 0.0f;
    case 4:
        return known && mBuses[bus].IsSilent() ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

// ---------------------------------------------------------------- state

// Keys a document leaves out take their defaults: the set is read fresh.
bool cTriggerPad::Serialise(Base::cSerialise& serialise, cInstrument*, cSampleRelocator* relocator)
{
    // Saving leaves both sets in place; only reading goes through the inactive one, so the active
    // set keeps playing meanwhile.
    if (serialise.IsSaving())
        return ActiveSet().Serialise(serialise, relocator);
    cTriggerPadSet& read = InactiveSet();
    read.Reset();
    const bool ok = read.Serialise(serialise, relocator);
    // The flip comes before ApplyState, which reads the active set. No samples are loaded here, so
    // LoadSamples has to follow for the slots to match the new paths.
    FlipSets();
    ApplyState();
    return ok;
}

void cTriggerPad::FlipSets()
{
    cScopedAudioLock lock;
    // Relaxed order is enough because the lock, not the atomic, orders the flip against the audio
    // thread. The inactive set must be complete by now, since it plays from here on.
    mActiveSet.store(1 - mActiveSet.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void cTriggerPad::ApplyState()
{
    const cTriggerPadSet& set = GetActiveSet();
    mParamValues[kParamPitchBend] = 0.0f;
    for (int32_t bus = 0; bus < kBusCount; ++bus)
    {
        // A bus without a channel keeps the volume and pan it had.
        if (const cMixerChannel* channel = mChannels[bus])
        {
            mParamValues[VolumeParam(bus)] = channel->volume;
            mParamValues[PanParam(bus)] = channel->pan;
        }
        mParamValues[Send1Param(bus)] = set.outputs[bus].rev;
        mParamValues[Send2Param(bus)] = set.outputs[bus].del;
        mParamValues[CutoffParam(bus)] = set.outputs[bus].filter.cutoff;
    }
    mChangedMask.fetch_or(kAllParamsChanged);
}

// ---------------------------------------------------------------- samples

void cTriggerPad::SwapSlot(int32_t pad, cSample* sample)
{
    cSample* old = std::exchange(mSlots[pad], sample);
    if (!old)
        return;
    // A full list gives up its oldest entry to make room. The rest move one place towards the
    // front, a direction in which std::copy allows overlapping ranges.
    if (mRetiredCount == kRetiredCapacity)
    {
        mRetired[0]->Release();
        std::copy(mRetired + 1, mRetired + kRetiredCapacity, mRetired);
        --mRetiredCount;
    }
    mRetired[mRetiredCount++] = old;
}

void cTriggerPad::ReleaseRetiredSamples()
{
    cSample* unused[kRetiredCapacity];
    int32_t count = 0;
    {
        cScopedAudioLock lock;
        int32_t kept = 0;
        // A count of 1 means that only this list still holds the sample. With counts 1, 3, 1 the
        // first and third are collected, the second moves to index 0 and one entry remains.
        for (int32_t i = 0; i < mRetiredCount; ++i)
            if (mRetired[i]->GetRefCount() == 1)
                unused[count++] = mRetired[i];
            else
                mRetired[kept++] = mRetired[i];
        mRetiredCount = kept;
    }
    // Released after the lock has ended, so freeing sample memory does not hold up the audio
    // thread.
    for (int32_t i = 0; i < count; ++i)
        unused[i]->Release();
}

void cTriggerPad::ReleaseSamples()
{
    {
        cScopedAudioLock lock;
        for (int32_t pad = 0; pad < kPadCount; ++pad)
            SwapSlot(pad, nullptr);
    }
    // Called outside the block above because it takes the lock itself.
    ReleaseRetiredSamples();
}

bool cTriggerPad::LoadSlot(int32_t pad, const cGenString& path, bool keepRange)
{
    cGenStringFixed<260> fileName(path);
    PathStripToFileName(fileName);
    SetStatusText("Loading '%s'", fileName.CStr());
    // A failed load returns before the record or the slot is touched; LoadPadSample relies on that
    // to keep the old sample.
    cSample* sample = cSample::Load(path.CStr(), 0);
    if (!sample)
        return false;
    // Path, range and slot change under one lock, so the new range is never played with the old
    // sample.
    cScopedAudioLock lock;
    cTriggerPadData& record = ActiveSet().pads[pad];
    record.samplePath.Assign(path);
    record.UpdateName();
    FixRange(record, sample->GetFrames(), keepRange);
    SwapSlot(pad, sample);
    return true;
}

// Only a path that fails to load counts against the result; a pad without
// one is simply empty. A job asked to stop (a close) loads no further
// sample: the pads it leaves keep their paths, and the result is false.
bool cTriggerPad::LoadSamples(bool keepRanges)
{
    bool ok = true;
    for (int32_t pad = 0; pad < kPadCount; ++pad)
    {
        if (JobQueue::IsCancelRequested())
        {
            ok = false;
            break;
        }
        cGenStringFixed<260> path;
        {
            // Copied under the lock, because LoadSlot then reads the file without holding it.
            cScopedAudioLock lock;
            path.Assign(ActiveSet().pads[pad].samplePath);
        }
        if (!path.IsEmpty() && LoadSlot(pad, path, keepRanges))
            continue;
        cScopedAudioLock lock;
        // Reached by pads without a path and by failed loads alike: both end with an empty slot,
        // and the record keeps its path.
        SwapSlot(pad, nullptr);
        ActiveSet().pads[pad].UpdateName();
        // A pad without a path leaves the result alone; a failed one makes it false, and it stays
        // false for the remaining pads.
        ok = ok && path.IsEmpty();
    }
    ReleaseRetiredSamples();
    return ok;
}

bool cTriggerPad::LoadPadSample(int32_t pad, const char* path, bool keepRange)
{
    if (pad < 0 || pad >= kPadCount)
        return false;
    cGenStringFixed<260> wanted(path ? path : "");
    if (wanted.IsEmpty())
    {
        cScopedAudioLock lock;
        // Without a path from the caller the pad's own is loaded again; a pad that has none either
        // gives false.
        wanted.Assign(ActiveSet().pads[pad].samplePath);
    }
    const bool ok = !wanted.IsEmpty() && LoadSlot(pad, wanted, keepRange);
    ReleaseRetiredSamples();
    return ok;
}

bool cTriggerPad::ImportPadSample(int32_t pad, const char* source, const char* destination)
{
    if (!source || !*source || !destination || !cSample::CopySampleFile(source, destination))
        return false;
    // The pad records the copy's path, not the source's, and starts with the whole sample because
    // the old range belonged to another one.
    return LoadPadSample(pad, destination, false);
}

void cTriggerPad::ClearPad(int32_t pad)
{
    if (pad < 0 || pad >= kPadCount)
        return;
    {
        // The slot and the record are emptied under one lock, so the audio thread sees both
        // changes or neither.
        cScopedAudioLock lock;
        SwapSlot(pad, nullptr);
        ActiveSet().pads[pad].Reset();
    }
    ReleaseRetiredSamples();
}

void cTriggerPad::GetPad(int32_t pad, cTriggerPadData& record) const
{
    // A pad out of range leaves the caller's record as it was.
    if (pad < 0 || pad >= kPadCount)
        return;
    cScopedAudioLock lock;
    record = GetActiveSet().pads[pad];
}

void cTriggerPad::SetPad(int32_t pad, const cTriggerPadData& record)
{
    if (pad < 0 || pad >= kPadCount)
        return;
    cScopedAudioLock lock;
    ActiveSet().pads[pad] = record;
}

void cTriggerPad::ClearBank()
{
    // The slots empty before the sets flip, so the old samples never play with the new set's
    // default settings.
    ReleaseSamples();
    InactiveSet().Reset();
    FlipSets();
    ApplyState();
}

bool cTriggerPad::IsSampleInUse(const cGenString& path) const
{
    // Case is ignored, so paths differing only in capitals count as the same sample. Only the
    // active set is searched.
    for (const cTriggerPadData& pad : GetActiveSet().pads)
        if (cGenString::EqualsNoCase(pad.samplePath, path))
            return true;
    return false;
}
