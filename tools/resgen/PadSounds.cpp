/*
 * Synthesises one-shot drum and tonal sounds into float buffers, one function per kind of sound.
 * Each sizes its buffer with Length, then works out frame after frame from the elapsed time,
 * stepping its own oscillators, noise and filters once per frame. These live inside the call, so
 * the same settings give the same samples again. Most results are not held within -1..1, so
 * Normalise should come before any conversion to integers. Darken, Normalise and FadeTail edit a
 * finished sound in place and treat an empty right channel as mono.
 */
#include "PadSounds.h"

#include <algorithm>
#include <cmath>

// Each sound runs until its envelope has fallen 60 dB, at most two seconds.
// Filters are the topology-preserving state-variable form, stable at any
// cutoff below half the rate, so sweeps need no care.

namespace PadSounds
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr float kRate = float(kSampleRate);
constexpr float kTailDb = 60.0f;
constexpr float kMaxSeconds = 2.0f;

// Frames until an exponential decay of that time constant reaches the tail.
int32_t Length(float decaySeconds, float extraSeconds = 0.0f)
{
    // 8.6859 is 20 / ln 10, the decibels lost per time constant, so 60 dB take about 6.9 of them:
    // 0.2 s rings for 1.38 s. Decays above roughly 0.29 s meet the cap and end while still above
    // the tail level, which is why the end needs a fade.
    const float seconds = decaySeconds * kTailDb / 8.6859f + extraSeconds;
    // The extra frame keeps the buffer from being empty.
    return int32_t(std::min(seconds, kMaxSeconds) * kRate) + 1;
}

// Starts at 1 and is down to 0.37 after the given seconds, which must be above zero: 0 / 0 in the
// first frame would be NaN.
float Decay(float t, float seconds) { return std::exp(-t / seconds); }

// A repeatable white noise in -1..1.
class cNoise
{
public:
    // The multiplication spreads neighbouring seeds far apart. Adding 1 keeps seed 0 off the zero
    // state, from which the shifts below would return nothing but zeros.
    explicit cNoise(uint32_t seed) : mState(seed * 2654435761u + 1u) {}
    float Next()
    {
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        // Reads the state as signed and divides by 2^31 to reach the range.
        return float(int32_t(mState)) / 2147483648.0f;
    }

private:
    uint32_t mState;
};

// Gives low, band and high outputs from one step. It remembers the signal, so each signal needs
// its own filter, stepped exactly once per frame.
class cFilter
{
public:
    struct cOutputs
    {
        float low, band, high;
    };

    cOutputs Step(float x, float hz, float q)
    {
        // The tangent grows without bound towards half the rate, so the cutoff is clamped to 0.45
        // of the rate; a swept or multiplied frequency can be passed in unchecked.
        const float g = float(std::tan(kPi * std::clamp(hz, 10.0f, kRate * 0.45f) / kRate));
        // Damping, the inverse of resonance; q must not be zero.
        const float k = 1.0f / q;
        // Solves the feedback loop for this frame directly: high depends on band and low, which in
        // turn depend on high.
        const float high = (x - (k + g) * mBand - mLow) / (1.0f + k * g + g * g);
        const float band = g * high + mBand;
        const float low = g * band + mLow;
        // Each integrator's memory moves on by a second half step, so these lines must follow the
        // outputs that use the old values.
        mBand = g * high + band;
        mLow = g * band + low;
        return {low, band, high};
    }

private:
    float mLow = 0.0f;
    float mBand = 0.0f;
};

// Keeps its phase in cycles, 0 to 1, and returns the value before advancing. The frequency may
// change every frame without a jump, because only the step size changes.
class cOscillator
{
public:
    float Sine(float hz)
    {
        const float y = float(std::sin(2.0 * kPi * mPhase));
        Advance(hz);
        return y;
    }
    float Square(float hz)
    {
        const float y = mPhase < 0.5 ? 1.0f : -1.0f;
        Advance(hz);
        return y;
    }
    float Saw(float hz)
    {
        const float y = float(2.0 * mPhase - 1.0);
        Advance(hz);
        return y;
    }
    double Phase() const { return mPhase; }

private:
    void Advance(float hz)
    {
        mPhase += double(hz) / kRate;
        // Floor also wraps a phase that went below zero, as a negative frequency would cause.
        mPhase -= std::floor(mPhase);
    }

    double mPhase = 0.0;
};

float Time(int32_t frame) { return float(frame) / kRate; }
} // namespace

cSound Kick(const cKick& s)
{
    cSound sound;
    sound.left.resize(size_t(Length(s.decaySeconds)));
    cOscillator body;
    cNoise noise(s.seed);
    cFilter clickFilter;
    for (size_t i = 0; i < sound.left.size(); ++i)
    {
        const float t = Time(int32_t(i));
        // The pitch falls exponentially: from 120 towards 42 Hz with a sweep of 0.05 s it is near
        // 71 Hz after 50 ms.
        const float hz = s.endHz + (s.startHz - s.endHz) * Decay(t, s.sweepSeconds);
        const float click = clickFilter.Step(noise.Next(), 3500.0f, 0.7f).high * Decay(t, 0.0025f) * s.click;
        // The click joins before the drive, so tanh saturates it together with the body and keeps
        // the result within -1..1.
        const float x = (body.Sine(hz) * Decay(t, s.decaySeconds) + click) * s.drive;
        sound.left[i] = std::tanh(x);
    }
    return sound;
}

cSound Snare(const cSnare& s)
{
    cSound sound;
    // Tone and noise decay separately, so the slower one decides the length.
    sound.left.resize(size_t(Length(std::max(s.toneDecay, s.noiseDecay))));
    cOscillator low, high;
    cNoise noise(s.seed);
    cFilter highPass, lowPass;
    for (size_t i = 0; i < sound.left.size(); ++i)
    {
        const float t = Time(int32_t(i));
        const float tone = (low.Sine(s.toneHz) + 0.5f * high.Sine(s.toneHz * 1.74f)) * Decay(t, s.toneDecay);
        // High-pass and low-pass in series leave the noise between the two cutoffs.
        const float band = lowPass.Step(highPass.Step(noise.Next(), s.noiseLowHz, 0.7f).high, s.noiseHighHz, 0.7f).low;
        // A toneMix of 0.2 weighs the tone by 0.2 and the noise by 0.8 * 2 = 1.6.
        sound.left[i] = s.toneMix * tone + (1.0f - s.toneMix) * 2.0f * band * Decay(t, s.noiseDecay);
    }
    return sound;
}

cSound Clap(const cClap& s)
{
    cSound sound;
    // The last burst carries the tail: five bursts 9 ms apart start it at 36 ms, and the buffer
    // grows by that much.
    const float tailStart = s.spacingSeconds * float(s.bursts - 1);
    sound.left.resize(size_t(Length(s.tailDecay, tailStart)));
    cNoise noise(s.seed);
    cFilter filter;
    for (size_t i = 0; i < sound.left.size(); ++i)
    {
        const float t = Time(int32_t(i));
        float envelope = 0.0f;
        for (int32_t b = 0; b < s.bursts; ++b)
        {
            const float since = t - s.spacingSeconds * float(b);
            // A burst counts once it has begun. Taking the loudest instead of the sum keeps
            // overlapping bursts from piling up; all but the last die away in 4 ms, which leaves
            // the gaps audible.
            if (since >= 0.0f)
                envelope = std::max(envelope, Decay(since, b + 1 == s.bursts ? s.tailDecay : 0.004f));
        }
        sound.left[i] = 3.0f * filter.Step(noise.Next(), s.centreHz, 1.6f).band * envelope;
    }
    return sound;
}

cSound Metal(const cMetal& s)
{
    // Ratios to baseHz, mostly not whole numbers, so the squares do not fuse into one pitch. At
    // 450 Hz they run from 900 to about 3695 Hz, and a high-pass above that leaves their upper
    // harmonics.
    static constexpr float kRatios[6] = {2.0f, 3.0f, 4.16f, 5.43f, 6.79f, 8.21f};
    cSound sound;
    sound.left.resize(size_t(Length(s.decaySeconds, s.attackSeconds)));
    cOscillator partials[6];
    cNoise noise(s.seed);
    cFilter first, second;
    for (size_t i = 0; i < sound.left.size(); ++i)
    {
        const float t = Time(int32_t(i));
        float metal = 0.0f;
        for (int32_t p = 0; p < 6; ++p)
            metal += partials[p].Square(s.baseHz * kRatios[p]) / 6.0f;
        const float x = (1.0f - s.noiseMix) * metal + s.noiseMix * noise.Next();
        const float y = second.Step(first.Step(x, s.highPassHz, 0.8f).high, s.highPassHz, 0.8f).high;
        // Without an attack the division is skipped, as the first frame would be 0 / 0.
        const float attack = s.attackSeconds > 0.0f ? std::min(1.0f, t / s.attackSeconds) : 1.0f;
        // The decay waits at 1 until the attack is over.
        sound.left[i] = 2.5f * y * attack * Decay(std::max(0.0f, t - s.attackSeconds), s.decaySeconds);
    }
    return sound;
}

cSound Tom(const cTom& s)
{
    cSound sound;
    sound.left.resize(size_t(Length(s.decaySeconds)));
    cOscillator body;
    cNoise noise(s.seed);
    cFilter filter;
    for (size_t i = 0; i < sound.left.size(); ++i)
    {
        const float t = Time(int32_t(i));
        const float hz = s.endHz + (s.startHz - s.endHz) * Decay(t, s.sweepSeconds);
        // The noise band follows the falling pitch at four times its frequency, so 130 Hz puts it
        // at 520 Hz.
        const float skin = filter.Step(noise.Next(), hz * 4.0f, 1.0f).band * s.noise * Decay(t, 0.03f);
        sound.left[i] = std::tanh(1.3f * (body.Sine(hz) * Decay(t, s.decaySeconds) + skin));
    }
    return sound;
}

cSound Block(const cBlock& s)
{
    cSound sound;
    sound.left.resize(size_t(Length(s.decaySeconds, 0.002f)));
    cOscillator first, second;
    cNoise noise(s.seed);
    for (size_t i = 0; i < sound.left.size(); ++i)
    {
        const float t = Time(int32_t(i));
        const float click = noise.Next() * Decay(t, 0.0008f) * 0.5f;
        // The overtone is a ratio: 2.7 over 900 Hz sounds at 2430 Hz.
        const float tone = first.Sine(s.hz) + s.overtoneMix * second.Sine(s.hz * s.overtone);
        sound.left[i] = tone * Decay(t, s.decaySeconds) + click;
    }
    return sound;
}

cSound Cowbell(const cCowbell& s)
{
    cSound sound;
    sound.left.resize(size_t(Length(s.decaySeconds)));
    cOscillator low, high;
    cFilter filter;
    for (size_t i = 0; i < sound.left.size(); ++i)
    {
        const float t = Time(int32_t(i));
        const float x = 0.5f * (low.Square(s.lowHz) + high.Square(s.highHz));
        // A fast 15 ms part for the stroke and a slower one for the ring; the weights add up to 1
        // at the start.
        const float envelope = 0.6f * Decay(t, s.decaySeconds) + 0.4f * Decay(t, 0.015f);
        sound.left[i] = 1.5f * filter.Step(x, 900.0f, 1.2f).band * envelope;
    }
    return sound;
}

cSound Shaker(const cShaker& s)
{
    cSound sound;
    sound.left.resize(size_t(Length(s.decaySeconds, s.attackSeconds)));
    cNoise noise(s.seed);
    cFilter filter;
    for (size_t i = 0; i < sound.left.size(); ++i)
    {
        const float t = Time(int32_t(i));
        // With a zero attack the comparison is never true, so the division is not reached.
        const float envelope = t < s.attackSeconds ? t / s.attackSeconds : Decay(t - s.attackSeconds, s.decaySeconds);
        sound.left[i] = filter.Step(noise.Next(), s.highPassHz, 0.7f).high * envelope;
    }
    return sound;
}

cSound Tonal(const cTonal& s)
{
    cSound sound;
    sound.left.resize(size_t(Length(s.decaySeconds)));
    cOscillator partials[4];
    for (size_t i = 0; i < sound.left.size(); ++i)
    {
        const float t = Time(int32_t(i));
        // Bends all partials by one factor, which preserves their ratios. A drop of 12 semitones
        // starts at factor 2 and is down to about 1.29 after 30 ms.
        const float bend = std::exp2(s.pitchDrop * Decay(t, 0.03f) / 12.0f);
        float x = 0.0f;
        for (int32_t p = 0; p < 4; ++p)
            x += s.levels[p] * partials[p].Sine(s.hz * s.partials[p] * bend) *
                 Decay(t, s.decaySeconds / (1.0f + s.partialDecay * float(p)));
        const float attack = std::min(1.0f, t / 0.002f);
        sound.left[i] = x * attack;
    }
    return sound;
}

cSound FM(const cFM& s)
{
    cSound sound;
    sound.left.resize(size_t(Length(s.decaySeconds)));
    cOscillator carrier, modulator;
    for (size_t i = 0; i < sound.left.size(); ++i)
    {
        const float t = Time(int32_t(i));
        // A sweep target of 0 means a steady carrier.
        const float hz = s.sweepToHz > 0.0f ? s.sweepToHz + (s.carrierHz - s.sweepToHz) * Decay(t, s.sweepSeconds)
                                            : s.carrierHz;
        const float index = s.index * Decay(t, s.indexDecaySeconds);
        const float modulation = modulator.Sine(hz * s.ratio) * index;
        // The modulator shifts the carrier's frequency by a tenth of the index: at index 3 a 3000
        // Hz carrier swings between 2100 and 3900 Hz. As the index decays, the tone grows purer.
        sound.left[i] = carrier.Sine(hz * (1.0f + 0.1f * modulation)) * Decay(t, s.decaySeconds);
    }
    return sound;
}

cSound Stab(const cStab& s)
{
    cSound sound;
    const size_t frames = size_t(Length(s.decaySeconds));
    sound.left.resize(frames);
    sound.right.resize(frames);
    cOscillator left[4], right[4];
    cFilter leftFilter, rightFilter;
    for (size_t i = 0; i < frames; ++i)
    {
        const float t = Time(int32_t(i));
        float l = 0.0f, r = 0.0f;
        for (int32_t n = 0; n < 4; ++n)
        {
            const float hz = s.rootHz * std::exp2(s.intervals[n] / 12.0f);
            // Left is tuned down and right up by the same cents, so the channels lie twice
            // detuneCents apart. The factor 0.25 averages the four notes.
            l += left[n].Saw(hz * std::exp2(-s.detuneCents / 1200.0f)) * 0.25f;
            r += right[n].Saw(hz * std::exp2(s.detuneCents / 1200.0f)) * 0.25f;
        }
        const float cutoff = s.cutoffEndHz + (s.cutoffHz - s.cutoffEndHz) * Decay(t, s.decaySeconds * 0.4f);
        // The saws all start at -1, so without the 3 ms rise the sound would open with a step.
        const float envelope = Decay(t, s.decaySeconds) * std::min(1.0f, t / 0.003f);
        sound.left[i] = leftFilter.Step(l, cutoff, 1.1f).low * envelope;
        sound.right[i] = rightFilter.Step(r, cutoff, 1.1f).low * envelope;
    }
    return sound;
}

void Darken(cSound& sound, float cutoffHz)
{
    // One-pole smoothing: the nearer this is to 1, the darker the sound. At 44100 Hz a cutoff of
    // 2500 Hz gives about 0.70; a cutoff of 0 gives 1 and silences the sound.
    const float a = float(std::exp(-2.0 * kPi * cutoffHz / kRate));
    for (std::vector<float>* channel : {&sound.left, &sound.right})
    {
        float y = 0.0f;
        for (float& x : *channel)
            x = y = (1.0f - a) * x + a * y;
    }
}

// Both channels share one scale, taken from the louder, so the stereo balance stays. Silence is
// left alone, since there is no peak to divide by.
void Normalise(cSound& sound, float peak)
{
    float highest = 0.0f;
    for (const std::vector<float>* channel : {&sound.left, &sound.right})
        for (float x : *channel)
            highest = std::max(highest, std::fabs(x));
    if (highest <= 0.0f)
        return;
    const float scale = peak / highest;
    for (std::vector<float>* channel : {&sound.left, &sound.right})
        for (float& x : *channel)
            x *= scale;
}

void FadeTail(cSound& sound, int32_t frames)
{
    for (std::vector<float>* channel : {&sound.left, &sound.right})
    {
        // A sound shorter than the fade is faded over its whole length. An empty channel gives 0,
        // so the loop and its division do not run.
        const size_t n = std::min(channel->size(), size_t(std::max(frames, 1)));
        // Counts back from the end: the last sample becomes 0, and with 441 frames the earliest
        // one touched keeps 440/441 of its level.
        for (size_t i = 0; i < n; ++i)
            (*channel)[channel->size() - 1 - i] *= float(i) / float(n);
    }
}
} // namespace PadSounds
