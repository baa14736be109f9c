#pragma once
#include <cstdint>

// A gain moving in a straight line across a block, from the value it had at
// the end of the last block to the value this block asks for: the mixer's
// strips and master, the drive's input and output, the effects' crossfades
// and the synthesizer's voices all ramp this way.
//
// tGain is a float for one gain, or a vector of lanes: the left and right
// gains of interleaved stereo frames, or one gain per voice.
//
// There are two ways to walk a ramp, and they round differently, so a loop
// keeps to one (and its 128- and 256-bit builds to the same one):
// - At(n), start + n x step from the frame number, for loops that take
//   several frames in one vector, each lane its own frame: no chain of
//   additions holds them back, and every lane gets the gain a frame-by-frame
//   loop gives that frame.
// - Next(), which adds the step and gives the new gain, for loops whose
//   lanes are voices and whose frames run one after another.
template <class tGain>
struct cGainRamp
{
    tGain start{};
    tGain step{};

    // From `from` at n = 0 to reach `to` at n = count. The step is the change
    // times the count's reciprocal, one rounding each.
    __attribute__((always_inline)) static cGainRamp Across(const tGain& from, const tGain& to, uint32_t count)
    {
        return {from, (to - from) * (1.0f / float(count))};
    }

    template <class tNumber>
    requires(sizeof(tGain) < 32) __attribute__((always_inline)) tGain At(const tNumber& n) const
    {
        return start + n * step;
    }

    __attribute__((always_inline)) tGain Next() requires(sizeof(tGain) < 32)
    {
        start += step;
        return start;
    }

    // The same into a vector, for 256-bit lanes too: a 256-bit gain given
    // by value would change the calling convention between builds with and
    // without AVX, so a width's loop takes it by reference.
    template <class tNumber>
    __attribute__((always_inline)) void At(const tNumber& n, tGain& gain) const
    {
        gain = start + n * step;
    }

    __attribute__((always_inline)) void Next(tGain& gain)
    {
        start += step;
        gain = start;
    }
};
