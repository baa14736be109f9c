#include "mixer/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "audio/AudioLock.h"
#include "audio/Biquad.h"
#include "audio/GainRamp.h"
#include "audio/Instrument.h"
#include "audio/Metronome.h"
#include "audio/SampleConvert.h"
#include "audio/StereoLanes.h"
#include "audio/WideVectors.h"
#include "base/Delegate.h"
#include "base/FrameRequest.h"
#include "base/Serialise.h"
#include "mixer/AuditionPlayer.h"
#include "mixer/Effect.h"
#include "mixer/EffectRegistry.h"
#include "mixer/MixerChannel.h"
#include "sequencer/Sequencer.h"

namespace
{
constexpr float kReturnLevel = 1.2f;
// Gains below this add nothing audible; such a strip is not mixed.
constexpr float kSilentGain = 1.0e-6f;
// A meter below -90 dB shows nothing on any screen: level meters read it as
// silence, and a bar's lit part would be far under a pixel.
constexpr float kMeterUnseen = 3.1622763e-5f;
// Meters fall by five times the block's share of a second.
constexpr float kMeterDecayRate = 5.0f;
constexpr uint32_t kMeterStride = 32;
// Eight full-scale frames in a row light a clip indicator for a second.
constexpr int32_t kClipRun = 8;
constexpr float kClipHoldSeconds = 1.0f;
constexpr float kFullScale = 32767.0f;
constexpr int32_t kClipLevel = 32768;
// Rooms in the channel list before it would grow: 16 instruments of three
// outputs each and the returns, so inserting never reallocates under the lock.
constexpr size_t kListCapacity = 64;
// Blocks for the inputs a new desk has room for before it grows.
constexpr int32_t kFirstInputBlocks = 16;

// The reverb's and the chorus/delay's parameter numbers, as their events carry them.
constexpr uint32_t kReverbDryWet = 2;
constexpr uint32_t kChorusDelayType = 0;
constexpr uint32_t kChorusDelaySync = 2;
constexpr uint32_t kChorusDelayAmount = 10;
constexpr int32_t kChorusDelayCrossDelay = 3;

bool IsMasked(const uint32_t* mask, int32_t position)
{
    return mask && !(mask[position >> 5] & (1u << (position & 31)));
}

bool HasSignal(const cAudioBuffer& buffer)
{
    const float* samples = buffer.Floats();
    for (uint32_t i = 0; i < buffer.frames * 2; ++i)
        if (samples[i] != 0.0f)
            return true;
    return false;
}

float Unit(float value) { return std::clamp(value, 0.0f, 1.0f); }

// Two stereo frames of a block, left and right interleaved.
using tFrames2 = cFourFrames::tLanes;

tFrames2 LoadFrames(const float* at)
{
    tFrames2 x;
    Load(x, at);
    return x;
}

// x added into the frames at `at`, a width's lanes at a time.
template <class tLanes>
__attribute__((always_inline)) inline void AddFrames(float* at, const tLanes& x)
{
    tLanes sum;
    Load(sum, at);
    sum += x;
    Store(at, sum);
}

// A strip's left and right gains across a block, for two frames at once;
// frame numbers are held as floats, exact at any block length.
using tStereoRamp = cGainRamp<tFrames2>;

tStereoRamp StereoRamp(float fromLeft, float fromRight, float toLeft, float toRight, uint32_t count)
{
    return tStereoRamp::Across(tFrames2{fromLeft, fromRight, fromLeft, fromRight},
                               tFrames2{toLeft, toRight, toLeft, toRight}, count);
}

// The gains of frames f and f + 1.
tFrames2 GainsOfTwo(const tStereoRamp& ramp, uint32_t f)
{
    return ramp.At(tFrames2{0.0f, 0.0f, 1.0f, 1.0f} + float(f));
}

void ScaleInPlace(float* samples, uint32_t frames, const tStereoRamp& ramp)
{
    uint32_t f = 0;
    for (; f + 2 <= frames; f += 2)
        Store(samples + f * 2, LoadFrames(samples + f * 2) * GainsOfTwo(ramp, f));
    if (f < frames)
    {
        const tFrames2 gain = GainsOfTwo(ramp, f);
        samples[f * 2] *= gain[0];
        samples[f * 2 + 1] *= gain[1];
    }
}

// A sample's magnitude as whole 16-bit steps; anything at or beyond 2e9,
// or not a number, reads as the largest.
constexpr float kMeterCeiling = 2.0e9f;

int32_t MeterValue(float magnitude) { return magnitude < kMeterCeiling ? int32_t(magnitude) : INT32_MAX; }

float MeterMagnitude(float sample, float gain)
{
    const float magnitude = std::fabs(sample * gain);
    return magnitude < kMeterCeiling ? magnitude : 2.0f * kMeterCeiling;
}

// The largest magnitudes of the left and right samples after their gains;
// truncating to whole steps keeps the order, so the largest is truncated
// last.
struct cLoudest
{
    float left = 0.0f, right = 0.0f;
};

cLoudest FindLoudest(const float* samples, uint32_t frames, tFrames2 gain)
{
    using tMask = cFourFrames::tIndices;
    const tFrames2 ceiling = tFrames2{} + kMeterCeiling, beyond = tFrames2{} + 2.0f * kMeterCeiling;
    const tMask sign = tMask{} + 0x7fffffff;
    tFrames2 loudest{};
    uint32_t f = 0;
    for (; f + 2 <= frames; f += 2)
    {
        tFrames2 magnitude = LoadFrames(samples + f * 2) * gain;
        magnitude = reinterpret_cast<tFrames2>(reinterpret_cast<tMask>(magnitude) & sign);
        magnitude = magnitude < ceiling ? magnitude : beyond;
        loudest = magnitude > loudest ? magnitude : loudest;
    }
    cLoudest result{std::max(loudest[0], loudest[2]), std::max(loudest[1], loudest[3])};
    if (f < frames)
    {
        result.left = std::max(result.left, MeterMagnitude(samples[f * 2], gain[0]));
        result.right = std::max(result.right, MeterMagnitude(samples[f * 2 + 1], gain[1]));
    }
    return result;
}

// Whether a side holds kClipRun full-scale frames in a row.
void FindClipRuns(const float* samples, uint32_t frames, const float* gain, bool* clipped)
{
    int32_t run[2] = {0, 0};
    for (uint32_t f = 0; f < frames; ++f)
        for (int c = 0; c < 2; ++c)
        {
            run[c] = MeterValue(MeterMagnitude(samples[f * 2 + c], gain[c])) >= kClipLevel ? run[c] + 1 : 0;
            clipped[c] = clipped[c] || run[c] >= kClipRun;
        }
}

// A return's frames scaled into the master, the gain stepping once per
// group of four frames: the ramp's numbers count groups here.
void AddGrouped(const float* __restrict bus, float* __restrict master, uint32_t frames, const tStereoRamp& ramp)
{
    uint32_t f = 0;
    for (; f + 4 <= frames; f += 4)
    {
        const tFrames2 gain = ramp.At(float(f / 4));
        AddFrames(master + f * 2, LoadFrames(bus + f * 2) * gain);
        AddFrames(master + f * 2 + 4, LoadFrames(bus + f * 2 + 4) * gain);
    }
    const tFrames2 gain = ramp.At(float(f / 4));
    for (; f < frames; ++f)
        for (int c = 0; c < 2; ++c)
            master[f * 2 + c] += bus[f * 2 + c] * gain[c];
}

// A strip's frames scaled by its ramp into the master and, where the send
// is not 0, into the send buses, a width's lanes (half as many frames) at a
// time, from frame `from`; returns the frames done. Each lane's gain comes
// from its frame's number, not from a running sum, so no chain of additions
// holds the loop back and every width gives a frame the same gain.
template <class tWidth, bool kSend1, bool kSend2>
__attribute__((always_inline)) inline uint32_t
MixScaledFrames(const float* __restrict in, float* __restrict master, float* __restrict bus1, float* __restrict bus2,
                uint32_t from, uint32_t frames, const tStereoRamp& ramp, float send1, float send2)
{
    using tLanes = typename tWidth::tLanes;
    constexpr uint32_t kFrames = tWidth::kLanes / 2;
    typename tWidth::tGroup starts[tWidth::kGroups], steps[tWidth::kGroups];
    for (int32_t g = 0; g < tWidth::kGroups; ++g)
        starts[g] = ramp.start, steps[g] = ramp.step;
    cGainRamp<tLanes> gains;
    tWidth::FromGroups(starts, gains.start);
    tWidth::FromGroups(steps, gains.step);
    uint32_t f = from;
    for (; f + kFrames <= frames; f += kFrames)
    {
        tLanes x, gain;
        Load(x, in + f * 2);
        gains.At(tWidth::kStereoFrames + float(f), gain);
        x *= gain;
        AddFrames(master + f * 2, x);
        if constexpr (kSend1)
            AddFrames(bus1 + f * 2, send1 * x);
        if constexpr (kSend2)
            AddFrames(bus2 + f * 2, send2 * x);
    }
    return f;
}

template <bool kSend1, bool kSend2>
__attribute__((target("avx2"))) uint32_t MixScaledWide(const float* __restrict in, float* __restrict master,
                                                       float* __restrict bus1, float* __restrict bus2, uint32_t frames,
                                                       const tStereoRamp& ramp, float send1, float send2)
{
    return MixScaledFrames<cEightFrames, kSend1, kSend2>(in, master, bus1, bus2, 0, frames, ramp, send1, send2);
}

// The strip's whole block: 256-bit vectors first where wide, then 128-bit
// ones, then a last odd frame.
template <bool kSend1, bool kSend2>
void MixScaled(const float* __restrict in, float* __restrict master, float* __restrict bus1, float* __restrict bus2,
               uint32_t frames, const tStereoRamp& ramp, float send1, float send2, bool wide)
{
    uint32_t f = wide ? MixScaledWide<kSend1, kSend2>(in, master, bus1, bus2, frames, ramp, send1, send2) : 0;
    f = MixScaledFrames<cFourFrames, kSend1, kSend2>(in, master, bus1, bus2, f, frames, ramp, send1, send2);
    if (f == frames)
        return;
    const tFrames2 gain = GainsOfTwo(ramp, f);
    for (int c = 0; c < 2; ++c)
    {
        const float x = in[f * 2 + c] * gain[c];
        master[f * 2 + c] += x;
        if constexpr (kSend1)
            bus1[f * 2 + c] += send1 * x;
        if constexpr (kSend2)
            bus2[f * 2 + c] += send2 * x;
    }
}

// The effects of the send returns. Nothing renders them yet, so their
// parameters are set directly.
cEffect* CreateWetReverb()
{
    cEffect* reverb = gEffectRegistry ? gEffectRegistry->CreateEffect("Q-HALLS") : nullptr;
    if (reverb)
        reverb->HandleEvent(MakeSetFloatEvent(kReverbDryWet, 1.0f));
    return reverb;
}

// Echoes that follow the tempo, crossing between the sides, at full amount.
cEffect* CreateSyncedCrossDelay()
{
    cEffect* delay = gEffectRegistry ? gEffectRegistry->CreateEffect("VELTRIX") : nullptr;
    if (!delay)
        return nullptr;
    delay->HandleEvent(MakeSetIntEvent(kChorusDelayType, kChorusDelayCrossDelay));
    delay->HandleEvent(MakeSetIntEvent(kChorusDelaySync, 1));
    delay->HandleEvent(MakeSetFloatEvent(kChorusDelayAmount, 1.0f));
    return delay;
}

// What converting a silent mix writes in each format the mix is written in.
void WriteSilence(cAudioBuffer& output)
{
    if (!output.data || output.channels != 2)
        return;
    switch (output.format)
    {
    case kAudioFormatS16:
    case kAudioFormatS24:
    case kAudioFormatS32Converted:
    case kAudioFormatFloat:
        std::memset(output.data, 0, size_t(output.frames) * 2 * GetBytesPerSample(output.format));
        break;
    default:
        break;
    }
}

// The converters work on whole groups of four samples; a shorter rest goes
// through a padded group of its own, so every frame is written. kUnits is the
// number of T one sample takes.
template <class T, uint32_t kUnits, void (*kConvert)(const float*, T*, uint32_t)>
void ConvertAll(const float* in, void* destination, uint32_t count)
{
    T* out = static_cast<T*>(destination);
    const uint32_t bulk = count & ~3u;
    kConvert(in, out, bulk);
    float pad[4] = {};
    T converted[4 * kUnits];
    std::copy(in + bulk, in + count, pad);
    kConvert(pad, converted, 4);
    std::copy(converted, converted + kUnits * (count - bulk), out + kUnits * bulk);
}
} // namespace

uint32_t cMixer::MakeListChannelId(int32_t position, int32_t selector)
{
    return kIdListChannel | (uint32_t(position & 0xff) << 8) | (uint32_t(selector & 0xff) << 16);
}

uint32_t cMixer::MakeMasterId(int32_t selector) { return kIdMaster | (uint32_t(selector & 0xff) << 8); }

uint32_t cMixer::MakeMuteId(uint32_t kind, int32_t position) { return kind | (uint32_t(position) << 8); }

// ---------------------------------------------------------------- life

cMixer::cMixer(cInstrument* owner) : cAudioModule(owner, kEventCapacity)
{
    SetParamCount(kParamCount);
    mParamValues[kParamMasterPan] = mParamValues[kParamSend1Pan] = mParamValues[kParamSend2Pan] = 0.5f;
    mChannels.reserve(kListCapacity);
    CreateReturn(0, "SEND 1", kParamSend1Volume, kParamSend1Pan);
    InstallReturnEffect(0, CreateWetReverb());
    CreateReturn(1, "SEND 2", kParamSend2Volume, kParamSend2Pan);
    InstallReturnEffect(1, CreateSyncedCrossDelay());
    ReserveInputBlocks(kFirstInputBlocks);
    if (cMixerChannel* master = GetMaster())
        master->name = "OUT";
    LoadParamsFromChannels();
    UpdateEnables();
}

cMixer::~cMixer() = default;

void cMixer::CreateReturn(int32_t index, const char* name, int32_t volumeParam, int32_t panParam)
{
    auto channel = std::make_unique<cMixerChannel>(cMixerChannel::kKindReturn, kReturnLevel, GetOwner(), 0);
    channel->name = name;
    channel->volumeParamIndex = volumeParam;
    channel->panParamIndex = panParam;
    mChannels.push_back(channel.get());
    mReturns[index] = std::move(channel);
    UpdateChannelGroups();
}

// A unit that is not registered leaves the return's first slot empty.
void cMixer::InstallReturnEffect(int32_t index, cEffect* effect)
{
    if (effect)
        mReturns[index]->insertRack.FindNode("SLOT1")->SetEffect(effect, true);
}

void cMixer::LoadParamsFromChannels()
{
    if (cMixerChannel* master = GetMaster())
    {
        mParamValues[kParamMasterVolume] = master->volume;
        mParamValues[kParamMasterPan] = master->pan;
    }
    for (const auto& channel : mReturns)
    {
        mParamValues[channel->volumeParamIndex] = channel->volume;
        mParamValues[channel->panParamIndex] = channel->pan;
    }
    mChangedMask.store((1u << kParamCount) - 1);
}

// ---------------------------------------------------------------- channels

cMixerChannel* cMixer::GetChannel(int32_t position) const
{
    if (position >= 0)
        return position < GetChannelCount() ? mChannels[size_t(position)] : nullptr;
    cInstrument* owner = GetOwner();
    const int32_t ownerIndex = -position - 1;
    if (!owner || ownerIndex >= owner->GetChannelCount())
        return nullptr;
    return dynamic_cast<cMixerChannel*>(owner->GetChannel(ownerIndex));
}

cMixerChannel* cMixer::GetReturn(int32_t index) const
{
    return index >= 0 && index < kReturnCount ? mReturns[index].get() : nullptr;
}

cMixerChannel* cMixer::GetMaster() const { return GetChannel(-1); }

int32_t cMixer::GetMuteState(int32_t position) const
{
    const cMixerChannel* channel = GetChannel(position);
    return channel ? channel->muteState : 0;
}

void cMixer::InsertChannels(cInstrument* instrument, cInstrument* before)
{
    if (!instrument)
        return;
    cScopedAudioLock lock;
    int32_t position = mInputCount;
    for (int32_t i = 0; before && i < mInputCount; ++i)
        if (mChannels[size_t(i)]->owner == before)
        {
            position = i;
            break;
        }
    for (int32_t i = 0; i < instrument->GetChannelCount(); ++i)
        if (auto* channel = dynamic_cast<cMixerChannel*>(instrument->GetChannel(i)))
        {
            mChannels.insert(mChannels.begin() + position++, channel);
            ++mInputCount;
        }
    if (mInputCount > mInputBlockCount)
        ReserveInputBlocks(std::max(mInputCount, 2 * mInputBlockCount));
    ++mListVersion;
    UpdateChannelGroups();
}

void cMixer::RemoveChannels(cInstrument* instrument)
{
    cScopedAudioLock lock;
    for (int32_t i = mInputCount - 1; i >= 0; --i)
        if (mChannels[size_t(i)]->owner == instrument)
        {
            mChannels.erase(mChannels.begin() + i);
            --mInputCount;
        }
    ++mListVersion;
    UpdateChannelGroups();
}

// The desk draws each instrument's strips as a group: the last strip of a run
// of one owner is marked, the middle one carries the run's size.
void cMixer::UpdateChannelGroups()
{
    for (int32_t i = 0; i < mInputCount; ++i)
        mChannels[size_t(i)]->groupFlags = 0;
    int32_t runStart = 0;
    for (int32_t i = 0; i < mInputCount; ++i)
    {
        const bool runEnds = i + 1 == mInputCount || mChannels[size_t(i + 1)]->owner != mChannels[size_t(i)]->owner;
        if (!runEnds)
            continue;
        const int32_t size = i - runStart + 1;
        mChannels[size_t(i)]->groupFlags |= 0x10;
        const int32_t middle = std::clamp(i - size / 2, 0, mInputCount - 1);
        mChannels[size_t(middle)]->groupFlags |= uint32_t(size) & 0xf;
        runStart = i + 1;
    }
    for (size_t i = size_t(mInputCount); i < mChannels.size(); ++i)
        mChannels[i]->groupFlags = 0x11;
    UpdateEnables();
}

void cMixer::UpdateEnables()
{
    mSoloCount = 0;
    for (int32_t i = 0; i < mInputCount; ++i)
        mSoloCount += mChannels[size_t(i)]->muteState == 2 ? 1 : 0;
    for (int32_t i = 0; i < GetChannelCount(); ++i)
    {
        cMixerChannel* channel = mChannels[size_t(i)];
        if (i >= mInputCount)
            channel->SetEnabled(channel->muteState != 1);
        else if (channel->muteState == 0)
            channel->SetEnabled(mSoloCount == 0);
        else if (channel->muteState == 1 || channel->muteState == 2)
            channel->SetEnabled(channel->muteState == 2);
    }
}

void cMixer::SetChannelMuteState(int32_t position, int32_t state)
{
    cMixerChannel* channel = GetChannel(position);
    if (!channel || state < 0 || state > 2)
        return;
    if (channel->kind != cMixerChannel::kKindInstrument)
    {
        if (state == 2)
            return;
        channel->muteState = state;
        channel->SetEnabled(state == 0);
        return;
    }
    const int32_t before = mSoloCount;
    if ((channel->muteState == 2) != (state == 2))
        mSoloCount += state == 2 ? 1 : -1;
    if ((before == 0) != (mSoloCount == 0))
        for (int32_t i = 0; i < mInputCount; ++i)
            if (mChannels[size_t(i)] != channel && mChannels[size_t(i)]->muteState == 0)
                mChannels[size_t(i)]->SetEnabled(mSoloCount == 0);
    channel->muteState = state;
    channel->SetEnabled(state == 2 || (state == 0 && mSoloCount == 0));
}

// ---------------------------------------------------------------- parameters

float cMixer::GetParamFloat(uint32_t id)
{
    const uint32_t kind = id & 0xff;
    if (kind == kIdListChannel)
    {
        const cMixerChannel* channel = GetChannel(int32_t((id >> 8) & 0xff));
        return channel ? channel->GetVolumeOrPan(int32_t((id >> 16) & 0xff)) : 0.0f;
    }
    if (kind == kIdMaster)
    {
        const cMixerChannel* master = GetMaster();
        return master ? master->GetVolumeOrPan(int32_t((id >> 8) & 0xff)) : 0.0f;
    }
    return 0.0f;
}

int32_t cMixer::GetParamInt(uint32_t id)
{
    if ((id & 0xff) != kIdGetMute)
        return 0;
    return GetMuteState(int32_t(id) >> 8);
}

void cMixer::SetChannelFloat(uint32_t id, float value)
{
    const uint32_t kind = id & 0xff;
    cMixerChannel* channel = nullptr;
    int32_t selector = 0;
    if (kind == kIdListChannel)
    {
        channel = GetChannel(int32_t((id >> 8) & 0xff));
        selector = int32_t((id >> 16) & 0xff);
    }
    else if (kind == kIdMaster)
    {
        channel = GetMaster();
        selector = int32_t((id >> 8) & 0xff);
    }
    if (channel)
        channel->SetVolumeOrPan(selector, value);
}

// A value that is not a number is refused; volumes and pans stay in 0..1.
void cMixer::StoreModuleParam(const cAudioEvent& event)
{
    const uint32_t index = event.wordB;
    if (index >= uint32_t(kParamCount) || !std::isfinite(event.valueF))
        return;
    const bool level = index != 0 && index != 3;
    const float value = level ? Unit(event.valueF) : event.valueF;
    if (event.wordA == 0 && level)
    {
        cMixerChannel* channel = index <= kParamMasterPan ? GetMaster()
                                                          : mReturns[index < kParamSend2Volume ? 0 : 1].get();
        const bool pan = index == kParamMasterPan || index == kParamSend1Pan || index == kParamSend2Pan;
        if (channel)
            (pan ? channel->pan : channel->volume) = value;
    }
    mParamValues[index] = value;
    mChangedMask.fetch_or(1u << index);
}

void cMixer::SetMuteFromEvent(const cAudioEvent& event)
{
    if ((event.wordA & 0xff) != kIdSetMute)
        return;
    const int32_t position = int32_t(event.wordA) >> 8;
    const int32_t current = GetMuteState(position);
    switch (event.GetIntValue())
    {
    case 0:
        SetChannelMuteState(position, 0);
        break;
    case 1:
        SetChannelMuteState(position, current == 1 ? 0 : 1);
        break;
    case 2:
        SetChannelMuteState(position, current == 2 ? 0 : 2);
        break;
    default:
        break;
    }
}

void cMixer::Reset()
{
    for (int32_t position = -1; position < GetChannelCount(); ++position)
        if (cMixerChannel* channel = GetChannel(position))
        {
            if (channel->buffer.data)
                std::memset(channel->buffer.data, 0, kBlockFrames * 2 * sizeof(float));
            channel->insertRack.Restart();
        }
    std::memset(mScratchData.get(), 0, size_t(mInputBlockCount) * kBlockFrames * 2 * sizeof(float));
}

// Main thread, under the audio lock: the audio thread never allocates.
void cMixer::ReserveInputBlocks(int32_t count)
{
    if (count <= mInputBlockCount)
        return;
    mScratchData = std::make_unique<float[]>(size_t(count) * kBlockFrames * 2);
    mInputBlockCount = count;
}

int32_t cMixer::HandleEvent(const cAudioEvent& event)
{
    switch (event.type)
    {
    case kAudioEventReset:
        Reset();
        break;
    case kAudioEventModuleParam:
        StoreModuleParam(event);
        break;
    case kAudioEventReloadParams:
        LoadParamsFromChannels();
        break;
    case kAudioEventSetFloatParam:
        SetChannelFloat(event.wordA, event.GetFloatValue());
        break;
    case kAudioEventSetIntParam:
        SetMuteFromEvent(event);
        break;
    default:
        break;
    }
    return 0;
}

bool cMixer::Serialise(Base::cSerialise& serialise, cInstrument*, cSampleRelocator*)
{
    for (int32_t j = 0; j < kReturnCount; ++j)
    {
        cGenStringFixed<16> name;
        name.Printf("Send%02d", int(j));
        if (!serialise.BeginNode(name.CStr(), true))
            continue;
        mReturns[j]->Serialise(serialise);
        serialise.EndNode(nullptr);
    }
    if (!serialise.IsSaving())
    {
        LoadParamsFromChannels();
        UpdateEnables();
    }
    return true;
}

// ---------------------------------------------------------------- render

// Live play: the device port renders the program's song.
int32_t cMixer::Process(const cAudioProcessInfo& info, cAudioBuffer& output)
{
    return RenderGraph(info, output, nullptr, cSequencer::GetInstance());
}

// A buffer longer than the mixer's blocks is rendered in pieces of 128
// frames, each its own block of the song.
int32_t cMixer::RenderGraph(const cAudioProcessInfo& info, cAudioBuffer& output, const uint32_t* mask,
                            cSequencer* sequencer)
{
    const uint32_t frameBytes = output.channels * output.bytesPerSample;
    for (uint32_t done = 0; done < output.frames;)
    {
        const uint32_t n = std::min(kBlockFrames, output.frames - done);
        cAudioBuffer piece = output;
        piece.frames = n;
        piece.bytes = n * frameBytes;
        piece.data = output.data ? static_cast<uint8_t*>(output.data) + size_t(done) * frameBytes : nullptr;
        cAudioProcessInfo pieceInfo = info;
        pieceInfo.duration = float(n) * info.secondsPerSample;
        pieceInfo.timeSeconds = info.timeSeconds + double(done) * double(info.secondsPerSample);
        RenderBlock(pieceInfo, piece, mask, sequencer);
        done += n;
    }
    return 0;
}

void cMixer::RenderBlock(cAudioProcessInfo info, cAudioBuffer& output, const uint32_t* mask, cSequencer* sequencer)
{
    // The song moves first, posting this block's notes into the instruments;
    // the transport it leaves is the one the block renders with.
    if (sequencer)
        info.transport = sequencer->AdvanceBlock(int32_t(info.sampleRate), int32_t(output.frames));
    cMixerChannel* master = GetMaster();
    if (!master)
        return;
    DrainEvents();
    CopyParamsToChannels();
    const uint32_t frames = output.frames;
    PrepareBuffers(frames);
    std::fill(std::begin(mFed), std::end(mFed), false);
    mAnyInputActive = false;
    // Every input renders first, so that the modules' lone voices and then
    // their output filters can run side by side before the inputs are mixed
    // in their order.
    mLoneVoices.Clear();
    mOutputFilters.Clear();
    for (int32_t i = 0; i < mInputCount; ++i)
        ProduceInput(info, i);
    mLoneVoices.Run(frames);
    for (int32_t i = 0; i < mInputCount; ++i)
        ResumeInput(info, i);
    mOutputFilters.Run(frames);
    for (int32_t i = 0; i < mInputCount; ++i)
        RenderInput(info, i, IsMasked(mask, i));

    // A return reaches the master when its chain ran or its bus holds sound,
    // so a send whose effect is off or missing is heard dry.
    bool anyReturn = false;
    bool anyReturnRan = false;
    for (int32_t j = 0; j < kReturnCount; ++j)
    {
        anyReturnRan = RenderReturn(info, j) || anyReturnRan;
        anyReturn = anyReturn || mReturnAudible[j];
    }
    master->insertRack.DrainEvents();
    // With a return to add the chain runs, and so the master holds sound.
    const bool masterRan = master->insertRack.Process(info, master->buffer, anyReturn,
                                                      anyReturn ? cDelegate(this, &cMixer::MixReturns) : cDelegate());
    const bool masterHeld = mFed[kFedMaster] || masterRan;

    mMeterPhase = (mMeterPhase + 1) % 2;
    DecayMeters(info, frames);
    MeterMaster(info, frames, masterHeld);
    // The preview and the click, the one sound the sequencer adds, come last.
    const bool heard = gAuditionPlayer && gAuditionPlayer->IsHeard();
    const bool click = sequencer && gMetronome.GetEnvelope() > 0.0f;
    if (gAuditionPlayer)
        gAuditionPlayer->Render(info, master->buffer);
    if (sequencer)
        sequencer->Process(info, master->buffer);
    const bool silent = !(masterHeld || heard || click);
    WriteOutput(output, silent);
    master->currentGainLeft = master->targetGainLeft;
    master->currentGainRight = master->targetGainRight;
    if (!info.offline)
        AskForFrames(silent && !mAnyInputActive && !anyReturnRan && !masterRan && AreMetersAtRest() &&
                     (!sequencer || sequencer->AreTrackMetersAtRest()));
}

// The meters and clip lamps move on the screen while anything sounds or
// falls; the first block at rest asks for the frame that shows them still.
void cMixer::AskForFrames(bool atRest)
{
    if (!atRest || !mWasAtRest)
        RequestFrame();
    mWasAtRest = atRest;
}

bool cMixer::AreMetersAtRest() const
{
    const auto still = [](const cMixerChannel& channel) {
        return channel.peakLeft == 0.0f && channel.peakRight == 0.0f && channel.meterLeft < kMeterUnseen &&
               channel.meterRight < kMeterUnseen;
    };
    for (const cMixerChannel* channel : mChannels)
        if (!still(*channel))
            return false;
    return still(*GetMaster()) && mClipHoldLeft == 0.0f && mClipHoldRight == 0.0f;
}

void cMixer::CopyParamsToChannels()
{
    if (cMixerChannel* master = GetMaster())
    {
        master->workingVolume = mParamValues[kParamMasterVolume];
        master->workingPan = mParamValues[kParamMasterPan];
        master->UpdateGains(false);
    }
    for (const auto& channel : mReturns)
    {
        channel->workingVolume = mParamValues[channel->volumeParamIndex];
        channel->workingPan = mParamValues[channel->panParamIndex];
        channel->UpdateGains(false);
    }
}

void cMixer::PrepareBuffers(uint32_t frames)
{
    mBlockFrames = frames;
    for (cMixerChannel* channel : {GetMaster(), mReturns[0].get(), mReturns[1].get()})
    {
        channel->buffer.frames = frames;
        channel->buffer.bytes = frames * 2 * sizeof(float);
        std::memset(channel->buffer.data, 0, channel->buffer.bytes);
    }
}

cAudioBuffer cMixer::InputBlock(int32_t position) const
{
    cAudioBuffer block;
    block.Describe(kAudioFormatFloat, mBlockFrames, 2, mScratchData.get() + size_t(position) * kBlockFrames * 2);
    return block;
}

cAudioProcessInfo cMixer::InputInfo(const cAudioProcessInfo& info, const cMixerChannel& channel)
{
    cAudioProcessInfo own = info;
    own.outputIndex = channel.outputIndex;
    own.deferOutputFilter = 1;
    own.deferVoiceMix = 1;
    return own;
}

// The input's module renders into the input's own block; a lone voice it
// leaves joins the batch.
void cMixer::ProduceInput(const cAudioProcessInfo& info, int32_t position)
{
    const cMixerChannel& channel = *mChannels[size_t(position)];
    cAudioModule* module = channel.owner ? channel.owner->GetModule() : nullptr;
    if (!module)
        return;
    cAudioBuffer block = InputBlock(position);
    std::memset(block.data, 0, block.bytes);
    module->Process(InputInfo(info, channel), block);
    if (cLoneVoice* voice = module->DeferredVoice(); voice && !mLoneVoices.Add(voice))
        voice->Mix(block.frames);
}

// The rest of the input's block after its voices; an output filter it
// leaves joins the batch.
void cMixer::ResumeInput(const cAudioProcessInfo& info, int32_t position)
{
    const cMixerChannel& channel = *mChannels[size_t(position)];
    cAudioModule* module = channel.owner ? channel.owner->GetModule() : nullptr;
    if (!module)
        return;
    cAudioBuffer block = InputBlock(position);
    module->ResumeBlock(InputInfo(info, channel), block);
    if (cOutputFilter* filter = module->DeferredOutputFilter(); filter && !mOutputFilters.Add(filter, block.Floats()))
        filter->Process(block.Floats(), block.frames);
}

void cMixer::RenderInput(const cAudioProcessInfo& info, int32_t position, bool masked)
{
    cMixerChannel& channel = *mChannels[size_t(position)];
    cAudioModule* module = channel.owner ? channel.owner->GetModule() : nullptr;
    if (!module)
        return;
    cAudioBuffer block = InputBlock(position);
    const cAudioProcessInfo own = InputInfo(info, channel);
    module->FinishBlock(own, block);
    channel.insertRack.DrainEvents();
    if (masked)
    {
        channel.peakLeft = channel.peakRight = 0.0f;
        return;
    }
    bool active = module->GetOutputValue(4, channel.outputIndex) == 0.0f;
    if (channel.insertRack.PrepareBlock())
        active = channel.insertRack.Process(own, block, active, cDelegate()) || active;
    const float volume = module->GetOutputValue(0, 0);
    const float gainLeft = channel.targetGainLeft * volume;
    const float gainRight = channel.targetGainRight * volume;
    mAnyInputActive = mAnyInputActive || active;
    if (active)
    {
        const float* samples = block.Floats();
        // Inputs are metered every other block, alternating by position.
        if (!info.offline && ((mMeterPhase + position) & 1) == 0)
        {
            float left = 0.0f, right = 0.0f;
            for (uint32_t f = 0; f < block.frames; f += kMeterStride)
            {
                left = std::max(left, std::fabs(samples[f * 2]));
                right = std::max(right, std::fabs(samples[f * 2 + 1]));
            }
            channel.peakLeft = left * gainLeft;
            channel.peakRight = right * gainRight;
        }
        MixChannel(channel, samples, gainLeft, gainRight, module->GetOutputValue(2, channel.outputIndex),
                   module->GetOutputValue(3, channel.outputIndex));
    }
    else
        channel.peakLeft = channel.peakRight = 0.0f;
    channel.currentGainLeft = gainLeft;
    channel.currentGainRight = gainRight;
}

// Sends are taken after the channel gain.
void cMixer::MixChannel(cMixerChannel& channel, const float* in, float gainLeft, float gainRight, float send1,
                        float send2)
{
    if (std::fabs(channel.currentGainLeft) < kSilentGain && std::fabs(channel.currentGainRight) < kSilentGain &&
        std::fabs(gainLeft) < kSilentGain && std::fabs(gainRight) < kSilentGain)
        return;
    const uint32_t frames = mBlockFrames;
    const tStereoRamp ramp = StereoRamp(channel.currentGainLeft, channel.currentGainRight, gainLeft, gainRight, frames);
    float* master = GetMaster()->buffer.Floats();
    float* bus1 = mReturns[0]->buffer.Floats();
    float* bus2 = mReturns[1]->buffer.Floats();
    const bool wide = HasWideVectors();
    mFed[kFedMaster] = true;
    mFed[kFedBus1] = mFed[kFedBus1] || send1 != 0.0f;
    mFed[kFedBus2] = mFed[kFedBus2] || send2 != 0.0f;
    // A send at 0 would add nothing (or spread a non-number into its bus).
    if (send1 != 0.0f && send2 != 0.0f)
        MixScaled<true, true>(in, master, bus1, bus2, frames, ramp, send1, send2, wide);
    else if (send1 != 0.0f)
        MixScaled<true, false>(in, master, bus1, bus2, frames, ramp, send1, send2, wide);
    else if (send2 != 0.0f)
        MixScaled<false, true>(in, master, bus1, bus2, frames, ramp, send1, send2, wide);
    else
        MixScaled<false, false>(in, master, bus1, bus2, frames, ramp, send1, send2, wide);
}

bool cMixer::RenderReturn(const cAudioProcessInfo& info, int32_t index)
{
    cMixerChannel& channel = *mReturns[index];
    channel.insertRack.DrainEvents();
    bool ran = false;
    if (channel.insertRack.PrepareBlock())
        ran = channel.insertRack.Process(info, channel.buffer, false, cDelegate());
    // A bus nothing was sent to, whose chain did not run, is as it was
    // cleared: silent, without a look.
    mReturnAudible[index] = ran || (mFed[kFedBus1 + index] && HasSignal(channel.buffer));
    channel.peakLeft = channel.peakRight = 0.0f;
    if (info.offline || !mReturnAudible[index])
        return ran;
    const float* samples = channel.buffer.Floats();
    for (uint32_t f = 0; f < channel.buffer.frames; f += kMeterStride)
    {
        channel.peakLeft = std::max(channel.peakLeft, std::fabs(samples[f * 2]));
        channel.peakRight = std::max(channel.peakRight, std::fabs(samples[f * 2 + 1]));
    }
    channel.peakLeft *= channel.targetGainLeft;
    channel.peakRight *= channel.targetGainRight;
    return ran;
}

// The master chain calls this at its "RETURNS" node: each audible return is
// added with its gain stepping once per group of four frames.
void cMixer::MixReturns(cEffectRackNode*)
{
    float* master = GetMaster()->buffer.Floats();
    const uint32_t frames = GetMaster()->buffer.frames;
    const uint32_t groups = (frames + 3) / 4;
    for (int32_t j = 0; j < kReturnCount; ++j)
    {
        cMixerChannel& channel = *mReturns[j];
        if (mReturnAudible[j] && groups > 0)
        {
            AddGrouped(channel.buffer.Floats(), master, frames,
                       StereoRamp(channel.currentGainLeft, channel.currentGainRight, channel.targetGainLeft,
                                  channel.targetGainRight, groups));
        }
        channel.currentGainLeft = channel.targetGainLeft;
        channel.currentGainRight = channel.targetGainRight;
    }
}

void cMixer::DecayMeters(const cAudioProcessInfo& info, uint32_t frames)
{
    const float k = float(frames) * info.secondsPerSample * kMeterDecayRate;
    for (cMixerChannel* channel : mChannels)
        channel->DecayMeters(k);
    GetMaster()->DecayMeters(k);
}

// Peaks and clip indicators of the master as it will be heard; a master
// that holds no sound is silent without a look.
void cMixer::MeterMaster(const cAudioProcessInfo& info, uint32_t frames, bool held)
{
    cMixerChannel& master = *GetMaster();
    const float* samples = master.buffer.Floats();
    const float gain[2] = {master.targetGainLeft * kFullScale, master.targetGainRight * kFullScale};
    // The loudest magnitude of each side in one pass; the runs of full-scale
    // frames are counted only in a block that reaches full scale at all.
    const cLoudest loudest = held ? FindLoudest(samples, frames, tFrames2{gain[0], gain[1], gain[0], gain[1]})
                                  : cLoudest{};
    bool clipped[2] = {false, false};
    if (loudest.left >= float(kClipLevel) || loudest.right >= float(kClipLevel))
        FindClipRuns(samples, frames, gain, clipped);
    const float fall = float(frames) * info.secondsPerSample;
    float* hold[2] = {&mClipHoldLeft, &mClipHoldRight};
    for (int c = 0; c < 2; ++c)
        *hold[c] = clipped[c] ? kClipHoldSeconds : std::max(*hold[c] - fall, 0.0f);
    master.peakLeft = float(MeterValue(loudest.left)) / kFullScale;
    master.peakRight = float(MeterValue(loudest.right)) / kFullScale;
}

// The master gain ramps across the block, every frame, then the mix is
// converted into the output's format; format 4 receives nothing. A silent
// mix stays silent at any gain, and is silence in every format.
void cMixer::WriteOutput(cAudioBuffer& output, bool silent)
{
    cMixerChannel& master = *GetMaster();
    float* samples = master.buffer.Floats();
    const uint32_t frames = output.frames;
    if (silent)
    {
        WriteSilence(output);
        return;
    }
    ScaleInPlace(samples, frames,
                 StereoRamp(master.currentGainLeft, master.currentGainRight, master.targetGainLeft,
                            master.targetGainRight, frames));
    if (!output.data || output.channels != 2)
        return;
    const uint32_t count = frames * 2;
    switch (output.format)
    {
    case kAudioFormatS16:
        ConvertAll<int16_t, 1, FloatToInt16>(samples, output.data, count);
        break;
    case kAudioFormatS24:
        ConvertAll<uint8_t, 3, FloatToInt24>(samples, output.data, count);
        break;
    case kAudioFormatS32Converted:
        ConvertAll<int32_t, 1, FloatToInt32>(samples, output.data, count);
        break;
    case kAudioFormatFloat:
        std::memcpy(output.data, samples, count * sizeof(float));
        break;
    default:
        break;
    }
}
