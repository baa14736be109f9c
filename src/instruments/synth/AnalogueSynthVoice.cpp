/*
 * Plays one note from its start to silence. Starting binds the patch's sections, triggers the
 * envelopes and LFOs and clears what the last note left. Once per block the control step runs the
 * modulation matrix first, because the amplitude, filter, pan and pitch steps read its sums. The
 * raw tone is generated after that, at the pitch just set and without gains, which are left as a
 * previous and a current pair for the mix to ramp between. A release lets the envelopes run out; a
 * cut finishes the voice at once.
 */
#include "instruments/synth/AnalogueSynthVoice.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioBuffer.h"
#include "audio/Sample.h"
#include "audio/SafeValues.h"
#include "instruments/synth/AnalogueSynthSingle.h"
#include "mixer/MixerChannel.h"

namespace
{
// A sample plays at a ratio of 1 at this pitch, and a layer that does not track keys holds it for
// every note.
constexpr float kMiddleC = 60.0f;
// Shorter glides jump to the target, which also keeps a GlideTime of 0 out of the division in
// Glide.
constexpr float kMinGlideSeconds = 1e-6f;
constexpr float kMaxFilterEnvStep = 0.5f; // per block, from the second block on
constexpr float kMaxAmplitude = 5.0f;
constexpr float kSampleLevelScale = 5.0f;
constexpr float kPitchSumSemitones = 24.0f;
constexpr int32_t kFirstSliceKey = 24;
constexpr int32_t kSampleTail = 256; // frames an end never comes closer than
// A pitch beyond this many semitones from middle C plays nothing useful and
// would overflow the rate.
constexpr float kMaxPitchDistance = 240.0f;

// Quieter towards the top of the keyboard: full up to note 36, 0.7 from 84.
float KeyScale(float pitch)
{
    if (pitch <= 36.0f)
        return 1.0f;
    // A straight fall: pitch 60 gives 1 - 24 / 48 * 0.3 = 0.85, and 84 meets the flat 0.7 without
    // a step.
    if (pitch <= 84.0f)
        return 1.0f - (pitch - 36.0f) / 48.0f * 0.3f;
    return 0.7f;
}

// The loop modes the player knows; a stored value outside them is held to
// the nearest.
int32_t PlayerMode(int32_t dir) { return std::clamp(dir, 0, 3); }
} // namespace

void cAnalogueSynthVoice::BindSections(cAnalogueSynthSingle* newPatch)
{
    // The sections keep pointers into the patch, so it must stay in place for as long as the voice
    // uses it.
    patch = newPatch;
    mOsc.SetParams(&newPatch->Osc);
    mFilter.params = &newPatch->Filter;
    mFilterEnv.params = &newPatch->FilterEnv;
    mAmpEnv.params = &newPatch->AmpEnv;
    mAuxEnv.params = &newPatch->AuxEnv;
    for (int32_t i = 0; i < 4; ++i)
        mLFO[i].params = &newPatch->GetLFO(i);
    mMatrix.matrix = &newPatch->Mod;
}

void cAnalogueSynthVoice::Start(const cAudioProcessInfo& info, const cHeldNote& entry, int32_t layerIndex,
                                int32_t layerTrackKeys, cAnalogueSynthSingle* newPatch, cSample* sample)
{
    sourceSlot = entry.sourceSlot;
    voiceId = entry.voiceId;
    note = entry.note;
    velocity = float(entry.velocity) / 127.0f;
    state = kHeld;
    age = 0.0f;
    // Makes the first Control start the gains at their target instead of ramping up from the zeros
    // set below.
    firstBlock = 1;
    currentPitch = targetPitch = float(entry.note);
    glideDistance = 0.0f;
    trackKeys = layerTrackKeys;
    layer = layerIndex;
    if (newPatch != patch)
        BindSections(newPatch);
    previousLeft = previousRight = currentLeft = currentRight = 0.0f;
    pitchOffset = previousPitchOffset = 0.0f;
    filterEnvValue = previousFilterEnvValue = 0.0f;
    mFilter.NoteStart();
    mFilterEnv.Trigger();
    mAmpEnv.Trigger();
    mAuxEnv.Trigger();
    for (cLFO& lfo : mLFO)
        lfo.Trigger(info);
    // RunModulation reads last block's sums; uncleared, the first block would run its LFOs and aux
    // envelope with the previous note's.
    mMatrix.sums = {};
    // Settled here for the whole note: a later change of Osc.Mod does not alter it, and Generate
    // allows for the mismatch.
    sampleVoice = patch->Osc.Mod == cOscSectionParams::kModeSample ? 1 : 0;
    if (!sampleVoice)
    {
        mPlayer.Reset();
        return;
    }
    const int32_t frames = sample ? sample->GetFrames() : 0;
    mPlayer.Start(frames > 0 ? sample : nullptr, 0, frames, PlayerMode(patch->Sample.Dir), patch->Sample.Loop, 0);
}

void cAnalogueSynthVoice::Retarget(const cHeldNote& entry, int32_t layerIndex)
{
    voiceId = entry.voiceId;
    note = entry.note;
    targetPitch = float(entry.note);
    // Measured from where the pitch stands now, so a retarget in the middle of a glide takes the
    // full GlideTime again.
    glideDistance = std::fabs(targetPitch - currentPitch);
    velocity = float(entry.velocity) / 127.0f;
    layer = layerIndex;
}

void cAnalogueSynthVoice::Release(const cAudioProcessInfo& info)
{
    // The voice sounds on through the release stages until Control finds the amp envelope idle.
    state = kReleased;
    mFilterEnv.Release();
    mAmpEnv.Release();
    mAuxEnv.Release();
    for (cLFO& lfo : mLFO)
        if (lfo.params && lfo.params->Sync == cLFOParams::kSyncOff)
            lfo.SetReferenceTime(info.timeSeconds);
}

void cAnalogueSynthVoice::Cut()
{
    // The gains stay as they are: the next Control moves them to the previous pair and zeroes the
    // current one, which makes the fade.
    mPlayer.ReleaseSample();
    state = kFinished;
}

// The sample is let go with the old state; with no patch, the next Start
// binds every section afresh.
void cAnalogueSynthVoice::Restart() { static_cast<cAnalogueSynthVoiceState&>(*this) = cAnalogueSynthVoiceState(); }

// The aux envelope and the LFOs run with last block's sums, and only where
// a row uses them; then the matrix gives this block's sums.
void cAnalogueSynthVoice::RunModulation(const cAudioProcessInfo& info, float elapsed)
{
    // One bit per source that the matrix uses; a source whose bit is clear is not run and stays
    // zero below.
    const uint32_t routed = mMatrix.Refresh();
    cModSources sources{};
    for (int32_t i = 0; i < 4; ++i)
        if (routed & (1u << (cModMatrix::kSourceLFO1 + i)))
        {
            sources.lfoValue[i] = mLFO[i].Process(info, mMatrix.sums.lfo[i], elapsed);
            sources.lfoDepth[i] = mLFO[i].GetDepth();
        }
    if (routed & (1u << cModMatrix::kSourceAuxEnv))
    {
        sources.auxEnvOutput = mAuxEnv.Process(mMatrix.sums.auxEnv, elapsed);
        sources.auxEnvAmount = mAuxEnv.GetAmount();
    }
    sources.velocity = velocity;
    sources.controllers = patch->Ctrl.values;
    mMatrix.EvaluateRefreshed(sources);
}

// A glide takes GlideTime whatever its distance.
void cAnalogueSynthVoice::Glide(float elapsed)
{
    if (trackKeys == 0)
    {
        currentPitch = targetPitch = kMiddleC;
        return;
    }
    if (currentPitch == targetPitch)
        return;
    const float glideTime = patch->GlideTime;
    if (glideTime < kMinGlideSeconds)
    {
        currentPitch = targetPitch;
        return;
    }
    // From 60 to 72 with a GlideTime of 0.5 s, a 0.01 s block moves 12 * 0.01 / 0.5 = 0.24
    // semitones. The min and max below land exactly on the target, so the equality test above ends
    // the glide.
    const float step = glideDistance * elapsed / glideTime;
    if (currentPitch < targetPitch)
        currentPitch = std::min(currentPitch + step, targetPitch);
    else
        currentPitch = std::max(currentPitch - step, targetPitch);
}

// The envelope's amount as it stood before this block's advance: nothing on
// the voice's first block.
float cAnalogueSynthVoice::Amplitude(float elapsed, float gain)
{
    const float amount = firstBlock ? 0.0f : mAmpEnv.GetAmount();
    const float level = mAmpEnv.Process(mMatrix.sums.ampEnv, elapsed);
    // The matrix sum is added to the envelope, not multiplied by it: velocity 0.5, level 0.8,
    // amount 1, sum 0.1 and gain 1 give 0.45.
    float amplitude = velocity * (level * amount + mMatrix.sums.ampAmount) * gain;
    if (sampleVoice)
        amplitude *= patch->Sample.Level * kSampleLevelScale;
    // Control must have set pitchOffset before this. A sample voice's offset leaves out the key,
    // so there the scale follows bend and transposition only.
    return amplitude * KeyScale(pitchOffset);
}

// Returns the filter's level compensation.
float cAnalogueSynthVoice::FilterStep(const cAudioProcessInfo& info)
{
    const float amount = firstBlock ? 0.0f : mFilterEnv.GetAmount();
    const float level = mFilterEnv.Process(mMatrix.sums.filterEnv, info.duration);
    float value = FiniteOr0(level * amount);
    // age is still 0 on the first block, which has no earlier value to step from. Later a jump
    // from 0 to 2 is spread over four blocks.
    if (age != 0.0f)
        value =
            std::clamp(value, previousFilterEnvValue - kMaxFilterEnvStep, previousFilterEnvValue + kMaxFilterEnvStep);
    filterEnvValue = value;
    const int32_t key = TruncClamped(currentPitch, 0.0f, 127.0f);
    return mFilter.Update(info, value, key, &mMatrix.sums.filterCutoff);
}

void cAnalogueSynthVoice::SetPanGains(float amplitude, float pan)
{
    float left, right;
    cMixerChannel::PanFactors(ClampFloat(FiniteOr0(mMatrix.sums.oscPan) * 0.5f + pan, 0.0f, 1.0f), left, right);
    currentLeft = amplitude * left;
    currentRight = amplitude * right;
}

void cAnalogueSynthVoice::Control(const cAudioProcessInfo& info, const cVoiceLayerSetup& setup)
{
    // Taken before the finished test, so that a voice just cut still ramps from its last gains
    // down to zero.
    previousLeft = currentLeft;
    previousRight = currentRight;
    if (state == kFinished)
    {
        currentLeft = currentRight = 0.0f;
        return;
    }
    const float elapsed = info.duration;
    RunModulation(info, elapsed);
    previousPitchOffset = pitchOffset;
    previousFilterEnvValue = filterEnvValue;
    Glide(elapsed);
    // BendRange 2, bend 0.5 and transpose 12 give 13 semitones. A sample voice's key is left to
    // UpdateSampleLayer, where it may choose a slice instead of a pitch.
    pitchOffset = float(patch->BendRange) * setup.bend + setup.transpose;
    if (!sampleVoice)
        pitchOffset += currentPitch;
    pitchOffset = FiniteOr0(pitchOffset);

    float amplitude = Amplitude(elapsed, setup.gain);
    amplitude *= FilterStep(info);
    amplitude = ClampFloat(FiniteOr0(amplitude), 0.0f, kMaxAmplitude);
    if (sampleVoice)
        UpdateSampleLayer(pitchOffset);
    else
        mOsc.Control(mMatrix.sums, pitchOffset);
    SetPanGains(amplitude, setup.pan);
    if (firstBlock)
    {
        previousLeft = currentLeft;
        previousRight = currentRight;
        firstBlock = 0;
    }
    // Tested after Amplitude has advanced the envelope: this last block ramps to zero, and the
    // engine collects the voice once it is mixed.
    if (mAmpEnv.GetStage() == cEnvelope::kStageIdle)
    {
        currentLeft = currentRight = 0.0f;
        state = kFinished;
    }
    else
        age += elapsed;
}

void cAnalogueSynthVoice::UpdateSampleLayer(float offset)
{
    const cSample* sample = mPlayer.GetSample();
    const int32_t frames = sample ? sample->GetFrames() : 0;
    if (frames < 1)
    {
        mSampleRatio = 1.0f;
        mPlayer.SetRegion(0, 0, PlayerMode(patch->Sample.Dir));
        return;
    }
    const cSampleLayerParams& layerParams = patch->Sample;
    float pitch = float(layerParams.Transpose) + offset + float(layerParams.Pitch) * 0.01f +
                  FiniteOr0(mMatrix.sums.oscPitchA) * kPitchSumSemitones;
    int32_t sliceOffset = 0;
    if (layerParams.NoteSlice < 1)
        pitch += currentPitch;
    else
    {
        pitch += kMiddleC;
        const int32_t key = TruncClamped(currentPitch + 0.5f, -1000.0f, 1000.0f);
        const int32_t slices = layerParams.NoteSlice;
        // With 8 slices of an 8000 frame sample, key 27 starts at 3 * 1000 = 3000 and key 32 wraps
        // to 0. Below key 24 the count mirrors, so key 23 takes slice 1.
        sliceOffset = (std::abs(key - kFirstSliceKey) % slices) * (frames / slices);
    }
    pitch = ClampFloat(FiniteOr0(pitch), kMiddleC - kMaxPitchDistance, kMiddleC + kMaxPitchDistance);
    // Twelve semitones double the rate: pitch 72 gives 2, pitch 48 gives 0.5.
    mSampleRatio = std::exp2((pitch - kMiddleC) / 12.0f);

    const float startSum = FiniteOr0(mMatrix.sums.sampleStart);
    const float fullLength = float(frames);
    const int32_t start =
        std::clamp(TruncClamped(startSum * fullLength, -fullLength, fullLength) + sliceOffset, 0, frames);
    const float lengthFactor = mMatrix.sums.sampleLengthModulated
                                   ? std::pow(ClampFloat(FiniteOr0(mMatrix.sums.sampleLength), 0.0f, 1.0f), 5.0f)
                                   : 1.0f;
    // Counted from the start sum, without the slice offset. For 8000 frames, a start sum of 0.25
    // and a length sum of 0.5, the factor is 0.5 to the fifth, 0.03125, so the end is 2250 + 256 =
    // 2506.
    int32_t end = TruncClamped((startSum + lengthFactor) * fullLength, -fullLength, 2.0f * fullLength) + kSampleTail;
    end = end < start + kSampleTail ? start + kSampleTail : std::min(end, frames);
    mPlayer.SetRegion(start, end, PlayerMode(layerParams.Dir));
}

void cAnalogueSynthVoice::Generate(const cAudioProcessInfo& info, cAudioBuffer& channel)
{
    // The player adds into its channel, and only while it plays; an
    // oscillator section switched to samples mid-note leaves it alone.
    const bool writesWhole = !sampleVoice && patch->Osc.Mod != cOscSectionParams::kModeSample;
    // The channel is a scratch plane that still holds earlier audio, so it must be cleared
    // wherever the tone may not cover it.
    if (!writesWhole)
        std::fill_n(channel.Floats(), channel.frames, 0.0f);
    if (!sampleVoice)
    {
        mOsc.Render(info, channel);
        return;
    }
    mPlayer.Render(info, channel, false, 1, info.quality != 0, mSampleRatio, 1.0f, 1.0f, 1.0f, 1.0f);
}
