/*
 * Records the audio passing through in a ring and, on request, turns the newest frames into a
 * smoothed magnitude spectrum. Process writes blocks under mLock, and Analyse holds the same lock
 * only to copy the ring out, so windowing, transform and smoothing never hold up the audio thread.
 * mLastEnable, set by Process, tells Analyse whether blocks are being recorded.
 */
#include "mixer/EffectAnalyser.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "audio/AudioBuffer.h"
#include "base/Serialise.h"

namespace
{
const Base::cEnumEntry kTypeNames[] = {{cEffectAnalyser::kTypeOff, "OFF"}, {cEffectAnalyser::kTypeOn, "ON"}};
const Base::cEnumTable kTypeTable = {kTypeNames, 2};

// A held bin rises quickly and falls slowly, so peaks stay readable.
constexpr float kRise = 0.98f;
// Each Analyse call closes this share of the gap: a bin at 1 with a target of 0 passes 0.5, 0.25,
// 0.125, while one at 0 with a target of 1 reaches 0.98 at once.
constexpr float kFall = 0.5f;

// The low byte alone selects the parameter, so id 0x101 means kParamType.
uint32_t ParamOf(uint32_t id) { return id & 0xffu; }
} // namespace

cEffectAnalyser::cEffectAnalyser(cEffectPackage* package) : cEffect(package)
{
    mFFT.SetSize(kFFTSize);
    // A symmetric Hann window.
    const double pi = 3.14159265358979323846;
    for (int32_t i = 0; i < kFFTSize / 2; ++i)
    {
        const float w = float(0.5 * (1.0 - std::cos(2.0 * pi * i / (kFFTSize - 1))));
        mWindow[i] = w;
        mWindow[kFFTSize - 1 - i] = w;
    }
    Reset();
}

float cEffectAnalyser::GetParamFloat(uint32_t) { return 0.0f; }

int32_t cEffectAnalyser::GetParamInt(uint32_t id)
{
    switch (ParamOf(id))
    {
    case kParamEnable:
        return mEnable;
    case kParamType:
        return mType;
    default:
        return 0;
    }
}

int32_t cEffectAnalyser::HandleEvent(const cAudioEvent& event)
{
    if (event.type != kAudioEventSetIntParam)
        return 0;
    if (ParamOf(event.wordA) == kParamEnable)
        mEnable = event.GetIntValue() != 0 ? 1 : 0;
    else if (ParamOf(event.wordA) == kParamType)
        mType = std::clamp(event.GetIntValue(), int32_t(kTypeOff), int32_t(kTypeOn));
    return 0;
}

int32_t cEffectAnalyser::Process(const cAudioProcessInfo& info, cAudioBuffer& buffer)
{
    DrainEvents();
    // mLastEnable trails mEnable by one block: the block in which the unit goes off is still
    // recorded and clears the flag, and later blocks return without taking the lock.
    if (!mLastEnable && !mEnable)
        return 0;
    cScopedLock lock(&mLock);
    mLastEnable = mEnable;
    if (info.sampleRate > 0.0f)
        mSampleRate = info.sampleRate;
    // The frame buffer is read as interleaved pairs, so a buffer with another channel count is
    // left out of the ring.
    if (buffer.data && buffer.channels == kChannels)
        mRing.Write(buffer.data, buffer.frames * kChannels * uint32_t(sizeof(float)));
    return 0;
}

void cEffectAnalyser::CopyLatestFrames()
{
    cScopedLock lock(&mLock);
    // The oldest byte sits where the next write goes.
    const uint32_t capacity = mRing.GetCapacity();
    const uint32_t start = mRing.GetWritePosition();
    auto* out = reinterpret_cast<uint8_t*>(mFrames);
    // With the write position at 8000 of 32768 bytes, the 24768 bytes from there on come first and
    // the 8000 newest follow.
    std::memcpy(out, mRing.GetData() + start, capacity - start);
    std::memcpy(out + (capacity - start), mRing.GetData(), start);
}

void cEffectAnalyser::Analyse()
{
    if (!mLastEnable)
    {
        std::fill(std::begin(mSpectrum), std::end(mSpectrum), kSilence);
        return;
    }
    CopyLatestFrames();
    for (int32_t i = 0; i < kFFTSize; ++i)
        mMono[i] = (mFrames[2 * i] + mFrames[2 * i + 1]) * mWindow[i];
    mFFT.Forward(mMono, mReal, mImaginary);
    // The factor makes up for the Hann window's mean of one half and for a sine's energy being
    // split between two mirrored bins. With an unscaled transform, a bin-centred sine of amplitude
    // 1 in the summed channels reads about 1. Bin 0 has no mirror, hence its extra 0.5.
    const float scale = 4.0f / float(kFFTSize);
    for (int32_t bin = 0; bin < kBins; ++bin)
    {
        const float target = bin == 0 ? 0.5f * scale * mReal[0]
                                      : scale * std::sqrt(mReal[bin] * mReal[bin] + mImaginary[bin] * mImaginary[bin]);
        float& held = mSpectrum[bin];
        held += (target - held) * (target > held ? kRise : kFall);
    }
}

bool cEffectAnalyser::Serialise(Base::cSerialise& serialise)
{
    serialise.SerialiseInt32("Enable", &mEnable, INT_MIN, INT_MAX);
    serialise.SerialiseEnum("Type", &mType, &kTypeTable);
    if (!serialise.IsSaving())
    {
        // Enable is read over the whole integer range, so a stored 5 becomes 1 here.
        mEnable = mEnable != 0 ? 1 : 0;
        mType = std::clamp(mType, int32_t(kTypeOff), int32_t(kTypeOn));
    }
    return true;
}

void cEffectAnalyser::Reset()
{
    {
        // The lock is needed for the ring alone, which Process may be writing; Process does not
        // touch the spectrum.
        cScopedLock lock(&mLock);
        mRing.Clear();
    }
    std::fill(std::begin(mSpectrum), std::end(mSpectrum), kSilence);
}

void cEffectAnalyser::SetEnabled(bool enabled) { mEnable = enabled ? 1 : 0; }

bool cEffectAnalyser::IsEnabled() const { return mEnable != 0; }

cEffectAnalyserPackage::cEffectAnalyserPackage() : cEffectPackage("ANALYSER", "Analyser", "Spectrum analysis") {}

cEffect* cEffectAnalyserPackage::CreateEffect() { return new cEffectAnalyser(this); }
