#pragma once
#include <cstdint>

// One oscillator's read through a wave level, for the 256-bit reads: the
// level's tables, its phase mask, and the phase, which the read moves on.
struct cWideTableRead
{
    const float* steps;   // two floats per sample: value and step to the next
    const float* samples;
    uint32_t mask;
    uint32_t phase;
    uint32_t increment;
};

// The 256-bit builds of the wavetable reads, eight frames at a time; frames
// is a whole number of eights and the processor has wide vectors. Each gives
// bit for bit what the four-frame reads give. An interpolated read needs
// the level's steps.
void ReadContiguousWide(cWideTableRead& read, bool interpolate, float* out, uint32_t frames);
// a x b when ring, else a x (1 - mix) + b x mix.
void ReadPairWide(cWideTableRead& a, cWideTableRead& b, bool interpolateA, bool interpolateB, bool ring, float mix,
                  float* out, uint32_t frames);
