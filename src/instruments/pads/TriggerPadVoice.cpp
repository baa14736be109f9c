/*
 * Plays one pad hit from start to release. For each audio block Prepare applies the stop rules and
 * works out the target pitch and gains, then Render plays the block while the gains ramp from the
 * last targets to the new ones. The voice keeps pointers to the pad and its envelope settings, so
 * edits are heard while it sounds, and the pad must outlive it.
 */
#include "instruments/pads/TriggerPadVoice.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioBuffer.h"
#include "audio/Sample.h"
#include "audio/SafeValues.h"
#include "instruments/pads/TriggerPadData.h"
#include "mixer/MixerChannel.h"

namespace
{
constexpr float kVelocityScale = 1.0f / 127.0f;
constexpr float kMaxGain = 5.0f;
constexpr int32_t kLastDirection = cTriggerPadData::kDirectionCount - 1;

// A playable range in frames, with 0 <= start <= end <= the sample's length.
struct cRegion
{
    int32_t start;
    int32_t end;
    int32_t direction;
};

// A voice started on an older set plays on after a flip, so the pad's values
// may belong to another sample: they are held inside this one's frames.
cRegion RegionWithin(const cTriggerPadData& pad, const cSample* sample)
{
    const int32_t frames = sample ? sample->GetFrames() : 0;
    // The end is held first and then limits the start. With 500 frames, a pad range of 900 to 1200
    // becomes 500 to 500, which is empty.
    const int32_t end = std::clamp(pad.end, 0, frames);
    return {std::clamp(pad.start, 0, end), end, std::clamp(pad.direction, 0, kLastDirection)};
}
} // namespace

void cTriggerPadVoice::Start(int32_t slot, int32_t note, uint32_t id, int32_t velocity, cTriggerPadData* pad,
                             cSample* sample, bool ignoreMute)
{
    mState = kStatePlaying;
    mSlot = slot;
    mId = id;
    mNote = note;
    mVelocityScale = float(velocity) * kVelocityScale;
    mIgnoreMute = ignoreMute ? 1 : 0;
    mPad = pad;
    // Kept as it was at the start, so that ApplyStopRules can notice when the pad's mode is
    // changed.
    mTriggerMode = pad->triggerMode;
    mFirstBlock = 1;
    const cRegion region = RegionWithin(*pad, sample);
    mPlayer.Start(sample, region.start, region.end, region.direction, mTriggerMode == cTriggerPadData::kLoop, 0);
    mRampLeft = mRampRight = mTargetLeft = mTargetRight = 0.0f;
    mTargetPitch = 0.0f;
    mEnvelope.params = &pad->ampEnvelope;
    mEnvelope.Trigger();
}

void cTriggerPadVoice::Release()
{
    mState = kStateReleasing;
    mEnvelope.Release();
}

void cTriggerPadVoice::Free()
{
    mState = kStateStopped;
    mPlayer.ReleaseSample();
}

void cTriggerPadVoice::ApplyStopRules()
{
    // While playing, only trigger mode ends with the sample; other modes wait for Release. After
    // it, the end of the envelope or of the sample stops the voice.
    if (mPad->triggerMode != mTriggerMode)
        mState = kStateStopped;
    else if (mState == kStatePlaying && mTriggerMode == cTriggerPadData::kTrigger && mPlayer.IsFinished())
        mState = kStateStopped;
    else if (mState == kStateReleasing && (mEnvelope.GetStage() == cEnvelope::kStageIdle || mPlayer.IsFinished()))
        mState = kStateStopped;
}

void cTriggerPadVoice::FollowPadRegion()
{
    const cRegion region = RegionWithin(*mPad, mPlayer.GetSample());
    mPlayer.SetRegion(region.start, region.end, region.direction);
}

void cTriggerPadVoice::Prepare(const cAudioProcessInfo& info, const cModulation& modulation)
{
    ApplyStopRules();
    if (mState == kStateStopped)
    {
        // Zero targets let Render fade the last block from the current gains to silence instead of
        // cutting it off.
        mTargetLeft = mTargetRight = 0.0f;
        return;
    }
    FollowPadRegion();
    const float level = mEnvelope.Process(nullptr, info.duration);
    // The sum is in semitones, as Render divides it by 12 for the octave.
    mTargetPitch = float(mPad->transpose) + modulation.pitch + float(mPad->fineTune) * cTriggerPadData::kFineTuneStep;
    const float gain =
        ClampFloat(mVelocityScale * level * mEnvelope.GetAmount() * modulation.gain * mPad->volume, 0.0f, kMaxGain);
    const float pan = ClampFloat(mPad->pan + modulation.pan, 0.0f, 1.0f);
    float left = 0.0f, right = 0.0f;
    cMixerChannel::PanFactors(pan, left, right);
    mTargetLeft = gain * left;
    mTargetRight = gain * right;
    // The first block starts at its target gains; a ramp up from zero would soften the attack.
    if (mFirstBlock)
    {
        mRampLeft = mTargetLeft;
        mRampRight = mTargetRight;
        mFirstBlock = 0;
    }
}

void cTriggerPadVoice::Render(const cAudioProcessInfo& info, cAudioBuffer& buffer)
{
    const float pitch = FiniteOr0(mTargetPitch);
    // The power is computed only when the pitch changes. A pitch of 12 gives a ratio of 2, and -12
    // gives 0.5. A NaN would differ from itself on every block, hence FiniteOr0.
    if (pitch != mRatioPitch)
    {
        mRatioPitch = pitch;
        mRatio = std::exp2(pitch / 12.0f);
    }
    mPlayer.Render(info, buffer, true, 2, info.quality != 0, mRatio, mRampLeft, mRampRight, mTargetLeft, mTargetRight);
    // The next block starts where this one ended, so the gain has no step between blocks.
    mRampLeft = mTargetLeft;
    mRampRight = mTargetRight;
    // Released only after rendering, because the fade to silence still reads the sample.
    if (mState == kStateStopped)
        mPlayer.ReleaseSample();
}
