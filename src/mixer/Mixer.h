#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/AudioModule.h"
#include "audio/LoneVoiceBatch.h"
#include "audio/OutputFilterBatch.h"

class cEffect;
class cEffectRackNode;
class cMixerChannel;
class cSequencer;

// The module that renders a project's whole mix, one block at a time: every
// instrument output through its insert chain, ramped gains and pans into the
// master and the two send buses, the send returns and the master chain, the
// audition preview and the metronome click, into the caller's buffer. Owned
// by the mixing-desk instrument, whose channel 0 is the master.
//
// The channel list holds the instruments' outputs in slot order, then the
// two returns, which the mixer owns. Levels, pans, mutes and solos change
// only through events; channels come and go under the audio manager's lock.
class cMixer : public cAudioModule
{
public:
    static constexpr uint32_t kEventCapacity = 64;
    static constexpr uint32_t kBlockFrames = 128;
    static constexpr int32_t kReturnCount = 2;

    // Module parameters: the master's and the returns' volumes and pans.
    enum : int32_t
    {
        kParamMasterVolume = 1,
        kParamMasterPan = 2,
        kParamSend1Volume = 4,
        kParamSend1Pan = 5,
        kParamSend2Volume = 6,
        kParamSend2Pan = 7,
        kParamCount = 8,
    };

    // Channel parameter identifiers: the kind in bits 0-7.
    enum : uint32_t
    {
        kIdListChannel = 2, // list position in bits 8-15, selector in 16-23
        kIdMaster = 3,      // selector in bits 8-15
        kIdSetMute = 4,     // signed position in bits 8-31 (-1 the master)
        kIdGetMute = 5,
    };

    static uint32_t MakeListChannelId(int32_t position, int32_t selector);
    static uint32_t MakeMasterId(int32_t selector);
    static uint32_t MakeMuteId(uint32_t kind, int32_t position);

    // owner: the mixing-desk instrument; its channel 0 must exist.
    explicit cMixer(cInstrument* owner);
    ~cMixer() override;

    float GetParamFloat(uint32_t id) override;
    int32_t GetParamInt(uint32_t id) override;
    int32_t Process(const cAudioProcessInfo& info, cAudioBuffer& output) override;
    int32_t HandleEvent(const cAudioEvent& event) override;
    // "Send00" and "Send01", the two returns.
    bool Serialise(Base::cSerialise& serialise, cInstrument* owner, cSampleRelocator* relocator) override;

    // Renders the output buffer in blocks of at most 128 frames, each
    // advancing the sequencer first (null: no song moves, and the blocks
    // keep info's transport). mask: bit i of word i / 32 lets input channel
    // i be heard; null lets every one. Each block's time is info's plus the
    // frames before it.
    int32_t RenderGraph(const cAudioProcessInfo& info, cAudioBuffer& output, const uint32_t* mask,
                        cSequencer* sequencer);

    // In front of the first input of before (at the end when before is null
    // or has none), in the instrument's own order.
    void InsertChannels(cInstrument* instrument, cInstrument* before);
    void RemoveChannels(cInstrument* instrument);
    // State 0 normal, 1 muted, 2 soloed; returns and the master ignore solo.
    void SetChannelMuteState(int32_t position, int32_t state);

    int32_t GetInputCount() const { return mInputCount; }
    int32_t GetChannelCount() const { return static_cast<int32_t>(mChannels.size()); }
    // 0 and above: the list; -1 the master (a negative n is the owner's
    // channel n + 1). Null outside.
    cMixerChannel* GetChannel(int32_t position) const;
    cMixerChannel* GetReturn(int32_t index) const;
    cMixerChannel* GetMaster() const;
    int32_t GetMuteState(int32_t position) const;
    int32_t GetSoloCount() const { return mSoloCount; }
    // Changes whenever channels come or go, so views of the list know to
    // bind again. Main thread.
    uint32_t GetListVersion() const { return mListVersion; }
    float GetClipHoldLeft() const { return mClipHoldLeft; }
    float GetClipHoldRight() const { return mClipHoldRight; }

private:
    void CreateReturn(int32_t index, const char* name, int32_t volumeParam, int32_t panParam);
    void InstallReturnEffect(int32_t index, cEffect* effect);
    void LoadParamsFromChannels();
    void UpdateEnables();
    void UpdateChannelGroups();
    void SetChannelFloat(uint32_t id, float value);
    void StoreModuleParam(const cAudioEvent& event);
    void SetMuteFromEvent(const cAudioEvent& event);
    void Reset();
    void ReserveInputBlocks(int32_t count);

    void RenderBlock(cAudioProcessInfo info, cAudioBuffer& output, const uint32_t* mask, cSequencer* sequencer);
    void PrepareBuffers(uint32_t frames);
    void CopyParamsToChannels();
    // An input's block in the scratch, of this block's length.
    cAudioBuffer InputBlock(int32_t position) const;
    static cAudioProcessInfo InputInfo(const cAudioProcessInfo& info, const cMixerChannel& channel);
    void ProduceInput(const cAudioProcessInfo& info, int32_t position);
    void ResumeInput(const cAudioProcessInfo& info, int32_t position);
    void RenderInput(const cAudioProcessInfo& info, int32_t position, bool masked);
    void MixChannel(cMixerChannel& channel, const float* in, float gainLeft, float gainRight, float send1, float send2);
    // Whether the return's chain ran; sets whether its bus reaches the master.
    bool RenderReturn(const cAudioProcessInfo& info, int32_t index);
    void MixReturns(cEffectRackNode* node);
    void DecayMeters(const cAudioProcessInfo& info, uint32_t frames);
    // held: whether the master may hold sound; one that does not is silent.
    void MeterMaster(const cAudioProcessInfo& info, uint32_t frames, bool held);
    void WriteOutput(cAudioBuffer& output, bool silent);
    bool AreMetersAtRest() const;
    void AskForFrames(bool atRest);

    int32_t mInputCount = 0;
    uint32_t mListVersion = 0;
    // A block for each input, which it keeps until it is mixed.
    std::unique_ptr<float[]> mScratchData;
    int32_t mInputBlockCount = 0;
    uint32_t mBlockFrames = 0;
    cLoneVoiceBatch mLoneVoices;
    cOutputFilterBatch mOutputFilters;
    float mClipHoldLeft = 0.0f;
    float mClipHoldRight = 0.0f;
    int32_t mSoloCount = 0;
    std::vector<cMixerChannel*> mChannels;
    std::unique_ptr<cMixerChannel> mReturns[kReturnCount];
    // Which returns reach the master in the block being rendered.
    bool mReturnAudible[kReturnCount] = {};
    // Which of the master and the send buses a strip was mixed into this
    // block: one that none was, and whose chain did not run, is still silent.
    enum : int32_t
    {
        kFedMaster = 0,
        kFedBus1 = 1,
        kFedBus2 = 2,
    };
    bool mFed[1 + kReturnCount] = {};
    bool mAnyInputActive = false;
    // The last live block left nothing moving on the screen.
    bool mWasAtRest = false;
    int32_t mMeterPhase = 0;
};
