#include "mixer/ThreeBandEQ.h"

#include <algorithm>
#include <cmath>

#include "audio/Decibels.h"

namespace
{
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;
// A band at half the sample rate has no sine left to divide by.
constexpr float kHighestFraction = 0.45f;
const float kHalfLn2 = 0.5f * std::log(2.0f);

float Clamp(float x, float low, float high) { return std::min(std::max(x, low), high); }

float WrapPi(float w) { return w > kPi ? w - kTwoPi : (w < -kPi ? w + kTwoPi : w); }

// Parabolic sine for -pi..pi, refined once.
float ParabolicSin(float x)
{
    float s = (4.0f / kPi) * x - (4.0f / (kPi * kPi)) * x * std::fabs(x);
    return s + 0.225f * (s * std::fabs(s) - s);
}
} // namespace

cThreeBandEQ::cThreeBandEQ()
{
    constexpr float kRate = 44100.0f;
    SetLowShelf(80.0f / kRate, 0.0f);
    SetMidPeak(1000.0f / kRate, 0.0f, 2.0f);
    SetHighShelf(3000.0f / kRate, 0.0f);
    ClearState();
}

void cThreeBandEQ::SetLowShelf(float f, float dB)
{
    mLowGain = Clamp(dB, -kShelfLimitDb, kShelfLimitDb);
    const float g = FastDbToGain(mLowGain);
    const float pole = g > 1.0f ? f : f / g;
    const float zero = g > 1.0f ? g * f : f;
    mLowPole = -std::exp(-kTwoPi * pole);
    mLowZero = -std::exp(-kTwoPi * zero);
    UpdateOutputGains();
}

void cThreeBandEQ::SetHighShelf(float f, float dB)
{
    mHighGain = Clamp(dB, -kShelfLimitDb, kShelfLimitDb);
    const float g = FastDbToGain(mHighGain);
    const float pole = g > 1.0f ? g * f : f;
    const float zero = g > 1.0f ? f : f / g;
    const float p = std::exp(-kTwoPi * pole);
    mHighPole = -p;
    mHighZero = std::exp(-kTwoPi * zero);
    mShelfNorm = (1.0f - p) / (mHighZero - 1.0f);
    UpdateOutputGains();
}

void cThreeBandEQ::SetMidPeak(float f, float dB, float octaves)
{
    mMidGain = dB;
    f = Clamp(f, 0.0f, kHighestFraction);
    const float a = std::pow(10.0f, dB / 40.0f);
    const float w = WrapPi(kTwoPi * f);
    const float sinW = ParabolicSin(w);
    const float cosW = ParabolicSin(WrapPi(w + 0.5f * kPi));
    const float alpha = sinW == 0.0f ? 0.0f : sinW * std::sinh(kHalfLn2 * octaves * w / sinW);
    const float a0 = 1.0f + alpha / a;
    mB0 = (1.0f + alpha * a) / a0;
    mB1 = -2.0f * cosW / a0;
    mA1 = mB1;
    mB2 = (1.0f - alpha * a) / a0;
    mA2 = (1.0f - alpha / a) / a0;
    UpdateOutputGains();
}

void cThreeBandEQ::UpdateOutputGains()
{
    mOutputGain = mShelfNorm;
    if (mGainComp)
    {
        const float boost = FastDbToGain(std::max({mLowGain, mMidGain, 0.5f * mHighGain}) * 0.5f);
        if (boost > 1.0f)
            mOutputGain /= boost;
    }
    mOutB0 = mB0 * mOutputGain;
    mOutB1 = mB1 * mOutputGain;
    mOutB2 = mB2 * mOutputGain;
    UpdateStepCoefficients();
}

void cThreeBandEQ::ClearState() { mState = cState(); }

// Frame n + 1's lanes carry frame n's step folded in. For a stage
// y[n] = w[n] - a1 y[n-1] - a2 y[n-2],
// y[n+1] = (w[n+1] - a1 w[n]) + (a1^2 - a2) y[n-1] + a1 a2 y[n-2];
// the feed-forward part of each stage is written out in its inputs, and
// frame n's lanes see zeros where frame n + 1's see the folded terms, so
// they compute the plain recurrence.
void cThreeBandEQ::UpdateStepCoefficients()
{
    // The folded terms are rounded once, from the exact products.
    const auto frames = [](double first, double second) {
        return tLanes{float(first), float(first), float(second), float(second)};
    };
    const double lz = mLowZero, lp = mLowPole, hz = mHighZero, hp = mHighPole;
    const double b0 = mOutB0, b1 = mOutB1, b2 = mOutB2, a1 = mA1, a2 = mA2;
    cStepCoefficients& k = mStep;
    // low[n] = x[n] + lz x[n-1] - lp low[n-1]
    k.lowIn1 = frames(lz, lz - lp);
    k.lowIn2 = frames(0.0, -lp * lz);
    k.lowBack = frames(-lp, lp * lp);
    // high[n] = hz low[n-1] - low[n] - hp high[n-1]
    k.highIn1 = frames(hz, hz + hp);
    k.highIn2 = frames(0.0, -hp * hz);
    k.highBack = frames(-hp, hp * hp);
    // out[n] = b0 high[n] + b1 high[n-1] + b2 high[n-2] - a1 out[n-1] - a2 out[n-2]
    k.outIn0 = frames(b0, b0);
    k.outIn1 = frames(b1, b1 - a1 * b0);
    k.outIn2 = frames(b2, b2 - a1 * b1);
    k.outIn3 = frames(0.0, -a1 * b2);
    k.outBack1 = frames(-a1, a1 * a1 - a2);
    k.outBack2 = frames(-a2, a1 * a2);
}

// Frames n and n + 1 through the three stages; s moves on by the step.
// Each stage's own feedback is added last, so that a step waits on the one
// before only for a shuffle, a multiply and one or two additions.
// Denormal tails are the render thread's to flush (audio/FlushDenormals.h).
cThreeBandEQ::tLanes cThreeBandEQ::Step(const cStepCoefficients& k, cState& s, tLanes x)
{
    // A stage's values one frame back (n - 1, n), and frame n - 1 or n - 2
    // in both frames' lanes.
    const auto back1 = [](tLanes last, tLanes now) { return __builtin_shufflevector(last, now, 2, 3, 4, 5); };
    const auto last1 = [](tLanes last) { return __builtin_shufflevector(last, last, 2, 3, 2, 3); };
    const auto last2 = [](tLanes last) { return __builtin_shufflevector(last, last, 0, 1, 0, 1); };

    const tLanes lowLast = last1(s.low);
    const tLanes low = ((x + k.lowIn1 * back1(s.input, x)) + k.lowIn2 * last1(s.input)) + k.lowBack * lowLast;
    const tLanes high = ((k.highIn2 * lowLast - low) + k.highIn1 * back1(s.low, low)) + k.highBack * last1(s.high);
    const tLanes outIn = ((k.outIn2 * s.high + k.outIn3 * last2(s.high)) + k.outIn1 * back1(s.high, high)) +
                         k.outIn0 * high;
    const tLanes out = outIn + (k.outBack2 * last2(s.out) + k.outBack1 * last1(s.out));
    s.input = x;
    s.low = low;
    s.high = high;
    s.out = out;
    return out;
}

void cThreeBandEQ::Process(float* samples, uint32_t frames)
{
    if (frames == 0)
        return;
    const cStepCoefficients& k = mStep;
    cState s = mState;
    uint32_t f = 0;
    if (s.halfway)
    {
        const tLanes out = Step(k, s, tLanes{s.begun[0], s.begun[1], samples[0], samples[1]});
        samples[0] = out[2];
        samples[1] = out[3];
        s.halfway = 0;
        f = 1;
    }
    for (; f + 2 <= frames; f += 2)
    {
        tLanes pair;
        Load(pair, samples + f * 2);
        Store(samples + f * 2, Step(k, s, pair));
    }
    if (f < frames)
    {
        // Frame n's lanes do not read frame n + 1's: the step runs again,
        // whole, when the next frame comes.
        const tLanes x = {samples[f * 2], samples[f * 2 + 1], 0.0f, 0.0f};
        cState held = s;
        const tLanes out = Step(k, held, x);
        samples[f * 2] = out[0];
        samples[f * 2 + 1] = out[1];
        s.begun = x;
        s.halfway = 1;
    }
    mState = s;
}
