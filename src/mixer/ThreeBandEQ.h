#pragma once
#include <cstdint>

#include "audio/StereoLanes.h"

// Three cascaded stages per channel: a first-order low shelf, a first-order
// high shelf and a peaking biquad for the mid band. Each shelf puts a pole
// and a zero a gain apart; the high shelf's gain at DC is normalised to 1,
// and that normalisation (and the optional gain compensation) is folded into
// the mid band's numerator, so the three stages cost one pass.
//
// The feedback chains bound the loop, so it runs two frames a step: left
// and right of frames n and n + 1 side by side in the lanes of one vector,
// frame n + 1's stages written in terms of the step before (look-ahead), so
// that each chain waits once per two frames. Steps start at even frames of
// the stream, whatever its blocks: a block that ends halfway through a step
// finishes it with the next block's first frame, and every frame rounds
// the same however the stream is cut.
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
    // Left and right of frame n in lanes 0 and 1, of frame n + 1 in 2 and 3.
    using tLanes = cFourFrames::tLanes;

    // Each stage's last step: its values at frames n - 2 and n - 1.
    struct cState
    {
        tLanes input{};
        tLanes low{};
        tLanes high{};
        tLanes out{};
        // A step begun by a block's last frame: its input in lanes 0 and 1.
        tLanes begun{};
        uint8_t halfway = 0;
    };
    // The three stages' coefficients as a step uses them: frame n's lanes
    // and frame n + 1's (see ThreeBandEQ.cpp).
    struct cStepCoefficients
    {
        tLanes lowIn1, lowIn2, lowBack;
        tLanes highIn1, highIn2, highBack;
        tLanes outIn0, outIn1, outIn2, outIn3, outBack1, outBack2;
    };
    static tLanes Step(const cStepCoefficients& k, cState& s, tLanes x);
    void UpdateStepCoefficients();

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
    cStepCoefficients mStep;
    cState mState;
};
