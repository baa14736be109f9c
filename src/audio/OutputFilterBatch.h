#pragma once
#include <cstdint>

#include "audio/Biquad.h"

// A module's stereo output filter: one section's design (its settings and
// float coefficients) run on left and right with double history and
// arithmetic. A section whose poles sit close to 1, as a high-pass at a few
// tens of hertz does, feeds its own rounding back for thousands of frames:
// in float a last-bit change of its input moves its output by about 2e-4;
// in double its own noise stays below a float's last bit.
struct cOutputFilter
{
    cBiquad design; // its history is not used
    double x1[2] = {}, x2[2] = {}, y1[2] = {}, y2[2] = {};

    void ClearHistory();
    // Filters frames of interleaved stereo in place, to the bit as the batch.
    void Process(float* samples, uint32_t frames);
};

// The stereo output filters of several modules run side by side. A filter's
// feedback makes it wait on its own last output every frame: alone, a pair
// of channels keeps two lanes of a vector busy for that wait. Here the
// vectors of up to four modules run in one loop, so their feedback chains
// wait together.
// Every lane computes what cOutputFilter::Process computes for that channel,
// operation for operation, so the samples are the same to the bit.
//
// The mixer fills it on the audio thread: Clear, Add each module's filter
// and block, Run. It holds pointers only, and never allocates.
class cOutputFilterBatch
{
public:
    static constexpr int32_t kCapacity = 64;

    void Clear() { mCount = 0; }
    // The filter of frames of interleaved stereo at samples; false when the
    // batch is full.
    bool Add(cOutputFilter* filter, float* samples);
    // Filters every block added, in place; their history stays in the filters.
    void Run(uint32_t frames) const;

    int32_t GetCount() const { return mCount; }

    struct cEntry
    {
        cOutputFilter* filter;
        float* samples;
    };

private:
    cEntry mEntries[kCapacity];
    int32_t mCount = 0;
};
