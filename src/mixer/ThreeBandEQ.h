#pragma once
#include <cstdint>

#include "audio/StereoLanes.h"

// Three cascaded stages per channel: a first-order low shelf, a first-order
// high shelf and a peaking biquad for the mid band. Each shelf puts a pole
// and a zero a gain apart; the high shelf's gain at DC is normalised to 1,
// and that normalisation (and the optional gain compensation) is folded into
// the mid band's numerator, so the three stages cost one pass.
//
// Left and right run side by side in the lanes of one vector, each lane
// computing what a channel's own loop would, in the same order: the output
// is the same to the bit, and the two channels' feedback chains, which
// bound the loop, cost the time of one.
class cThreeBandEQ
{
public:
    // Shelf gains are held within this many dB.
    static constexpr float kShelfLimitDb = 30.0f;

    cThreeBandEQ();

    // f is the corner as a fraction of the sample rate.
    void SetLowShelf(float f, float dB);
    void SetHighShelf(float f, float dB);
    // The audio-EQ-cookbook peaking band with its width in octaves.
    void SetMidPeak(float f, float dB, float octaves);
    void SetGainComp(bool on) { mGainComp = on ? 1 : 0; }
    bool GetGainComp() const { return mGainComp != 0; }
    // Folds the shelf normalisation and the gain compensation into the mid
    // band's numerator.
    void UpdateOutputGains();
    // Interleaved stereo, in place.
    void Process(float* samples, uint32_t frames);
    // Clears the state of both channels.
    void ClearState();

    float GetOutputGain() const { return mOutputGain; }

private:
    // Lanes 0 and 1 hold left and right; lanes 2 and 3 repeat them.
    using tLanes = cFourFrames::tLanes;

    struct cState
    {
        tLanes input{}; // previous input
        tLanes low{};   // previous low-shelf output
        tLanes high1{}; // high-shelf outputs n-1, n-2
        tLanes high2{};
        tLanes out1{}; // outputs n-1, n-2
        tLanes out2{};
    };

    int32_t mGainComp = 0;
    float mLowGain = 0.0f;
    float mMidGain = 0.0f;
    float mHighGain = 0.0f;
    float mShelfNorm = 1.0f;
    float mOutputGain = 1.0f;
    float mB0 = 1.0f, mB1 = 1.0f, mB2 = 1.0f, mA1 = 0.0f, mA2 = 0.0f;
    float mOutB0 = 1.0f, mOutB1 = 1.0f, mOutB2 = 1.0f;
    float mLowPole = 0.0f, mLowZero = 0.0f;   // both negated
    float mHighPole = 0.0f, mHighZero = 0.0f; // pole negated
    cState mState;
};
