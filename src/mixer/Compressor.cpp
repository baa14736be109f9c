/*
 * Compresses an interleaved stereo block in place. Process refreshes the coefficients and the
 * slope when the sample rate or a dirty bit calls for it, then hands the samples to the RMS or the
 * peak detector, which turns each group of up to four frames into decibels over the threshold.
 * ApplyGain smooths that figure into mEnvelope and scales both channels by the same gain. Both
 * detectors share the envelope, and it carries on from block to block, so the blocks of one stream
 * must arrive in order.
 */
#include "mixer/Compressor.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioBuffer.h"
#include "audio/Decibels.h"
#include "audio/EffectCrossfade.h"

namespace
{
// The envelope covers 67 % of the way to its target in the given time.
constexpr float kTimeConstantBase = 0.33f;
constexpr float kRMSWindowSeconds = 0.001f;
constexpr float kLimitingRatio = 0.99f;
constexpr float kMeterFall = 0.02f;
constexpr uint32_t kMeterStride = 32;
constexpr uint32_t kGroupFrames = 4;
// This is -120 dB; it keeps a silent group from asking for the decibels of zero.
constexpr float kPeakFloor = 1.0e-6f;

// After sampleRate x seconds steps, 0.33 of the distance is left: 1 ms at 44100 Hz is 44.1 steps,
// or a factor of about 0.975 per step. Both arguments must be above zero.
float Coefficient(float sampleRate, float seconds)
{
    return std::pow(kTimeConstantBase, 1.0f / (sampleRate * seconds));
}

// The largest |sample| of both channels over every 32nd frame, in dB.
float MeasureLevel(const cAudioBuffer& buffer)
{
    const float* samples = buffer.Floats();
    float peak = 0.0f;
    for (uint32_t f = 0; f < buffer.frames; f += kMeterStride)
        peak = std::max({peak, std::fabs(samples[f * 2]), std::fabs(samples[f * 2 + 1])});
    return FastAmplitudeToDbFloored(peak);
}

// Rises at once but falls by 2 % of the distance per call: a meter at -20 dB given -60 dB moves to
// -20.8 dB.
void FollowMeter(float& meter, float level) { meter = level >= meter ? level : meter + (level - meter) * kMeterFall; }

bool Store(float& field, float value, float low, float high)
{
    if (!std::isfinite(value))
        return false;
    field = std::clamp(value, low, high);
    return true;
}
} // namespace

float cCompressor::AttackSeconds(float v)
{
    return v <= 0.0f ? 0.0006f : (v >= 1.0f ? 0.1f : 0.0994f * v * v * v + 0.0006f);
}

float cCompressor::ReleaseSeconds(float v)
{
    return v <= 0.0f ? 0.05f : (v >= 1.0f ? 1.0f : 0.95f * v * v * v + 0.05f);
}

// The setters leave dirty alone. A new attack, release or ratio needs kDirtyTimes or kDirtyRatio
// set by the caller to be sure of taking effect; threshold and output gain are read again whenever
// a block is compressed.
bool cCompressorParams::SetAttack(float v) { return Store(attack, v, 0.0f, 1.0f); }
bool cCompressorParams::SetRelease(float v) { return Store(release, v, 0.0f, 1.0f); }
bool cCompressorParams::SetThreshold(float dB) { return Store(threshold, dB, kThresholdMin, kThresholdMax); }
bool cCompressorParams::SetRatio(float v) { return Store(ratio, v, 0.0f, 1.0f); }
bool cCompressorParams::SetOutputGain(float dB) { return Store(outputGain, dB, 0.0f, kOutputGainMax); }

void cCompressor::Reset()
{
    mInputMeter = kMeterFloor;
    mOutputMeter = kMeterFloor;
    mEnvelope = 0.0f;
    mMeanSquare = 0.0f;
    mGainReductionMeter = 0.0f;
}

void cCompressor::UpdateTimes(float sampleRate)
{
    mSampleRate = sampleRate;
    mAttackCoefficient = Coefficient(sampleRate, cCompressor::AttackSeconds(mParams->attack));
    mReleaseCoefficient = Coefficient(sampleRate, cCompressor::ReleaseSeconds(mParams->release));
    mRMSCoefficient = Coefficient(sampleRate, kRMSWindowSeconds);
    mParams->dirty &= ~cCompressorParams::kDirtyTimes;
}

void cCompressor::UpdateSlope()
{
    const float v = mParams->ratio;
    // Position 0.5 gives 7 x 0.125 + 1 = 1.875 and a slope of about -0.467, so a settled 6 dB over
    // the threshold is cut by 2.8 dB. A slope of -1 cuts the whole excess.
    mSlope = v >= kLimitingRatio ? -1.0f : 1.0f / (7.0f * v * v * v + 1.0f) - 1.0f;
    mParams->dirty &= ~cCompressorParams::kDirtyRatio;
}

void cCompressor::Process(const cAudioProcessInfo& info, cAudioBuffer& buffer)
{
    if (!mParams || !buffer.data || buffer.channels != 2)
        return;
    // Input and output are measured in alternate blocks, so a block that is compressed pays for
    // one measurement, not two.
    if (mMeterPhase)
        FollowMeter(mInputMeter, MeasureLevel(buffer));
    const int32_t enable = mParams->enable;
    // The first block after switching off is still compressed, because the fade-out needs that
    // signal to start from.
    if (!enable && !mWasEnabled)
    {
        mOutputMeter = mInputMeter;
        mGainReductionMeter = 0.0f;
    }
    else
    {
        if ((mParams->dirty & cCompressorParams::kDirtyTimes) || info.sampleRate != mSampleRate)
            UpdateTimes(info.sampleRate);
        if (mParams->dirty & cCompressorParams::kDirtyRatio)
            UpdateSlope();
        cEffectCrossfade fade;
        if ((enable != 0) != (mWasEnabled != 0))
        {
            // The fade has to begin before the detectors overwrite the buffer.
            fade.Begin(buffer, enable ? cEffectCrossfade::kModeFadeIn : cEffectCrossfade::kModeFadeOut);
            if (enable)
            {
                mEnvelope = 0.0f;
                mMeanSquare = 1.0f;
            }
        }
        if (mParams->rms)
            ProcessRMS(buffer.Floats(), buffer.frames);
        else
            ProcessPeak(buffer.Floats(), buffer.frames);
        fade.Mix();
        fade.End();
        mGainReductionMeter = mEnvelope * mSlope;
        if (!mMeterPhase)
            FollowMeter(mOutputMeter, MeasureLevel(buffer));
    }
    mMeterPhase = !mMeterPhase;
    mWasEnabled = enable;
}

void cCompressor::ApplyGain(float* samples, uint32_t frames, float over)
{
    // Chosen once for the group: the envelope nears over without passing it, so the choice holds
    // for the whole loop.
    const float coefficient = over > mEnvelope ? mAttackCoefficient : mReleaseCoefficient;
    const float makeUp = mParams->outputGain;
    for (uint32_t f = 0; f < frames; ++f)
    {
        // A tail into the denormals is the render thread's to flush
        // (audio/FlushDenormals.h).
        mEnvelope = (mEnvelope - over) * coefficient + over;
        const float gain = FastDbToGain(makeUp + mSlope * mEnvelope);
        samples[f * 2] *= gain;
        samples[f * 2 + 1] *= gain;
    }
}

// Groups of four frames share one level measurement; a shorter last group
// is measured and processed the same way.
void cCompressor::ProcessRMS(float* samples, uint32_t frames)
{
    const float threshold = mParams->threshold;
    for (uint32_t start = 0; start < frames; start += kGroupFrames)
    {
        const uint32_t n = std::min(kGroupFrames, frames - start);
        float* group = samples + start * 2;
        for (uint32_t f = 0; f < n; ++f)
        {
            // The squares are added, not averaged: 0.5 in both channels gives 0.5, about -3 dB,
            // while 0.5 in one alone gives 0.25, about -6 dB.
            const float p = group[f * 2] * group[f * 2] + group[f * 2 + 1] * group[f * 2 + 1];
            mMeanSquare = (mMeanSquare - p) * mRMSCoefficient + p;
        }
        ApplyGain(group, n, std::max(FastPowerToDb(mMeanSquare) - threshold, 0.0f));
    }
}

void cCompressor::ProcessPeak(float* samples, uint32_t frames)
{
    const float threshold = mParams->threshold;
    for (uint32_t start = 0; start < frames; start += kGroupFrames)
    {
        const uint32_t n = std::min(kGroupFrames, frames - start);
        float* group = samples + start * 2;
        float peak = kPeakFloor;
        for (uint32_t i = 0; i < n * 2; ++i)
            peak = std::max(peak, std::fabs(group[i]));
        ApplyGain(group, n, std::max(FastAmplitudeToDb(peak) - threshold, 0.0f));
    }
    // A switch to the RMS detector starts from the level the envelope implies.
    const float gain = FastDbToGain(mEnvelope);
    mMeanSquare = gain * gain;
}
