#pragma once
#include <cstdint>

struct cBiquad;

// The stereo output filters of several modules run side by side. A filter's
// feedback makes it wait on its own last output every frame: alone, a pair
// of sections keeps two lanes of a vector busy for that wait. Here each
// module's pair takes two lanes, so the feedback chains of four modules
// (with wide vectors) or two cost the time of one.
// Every lane computes what ProcessBiquadChannels computes for that channel,
// operation for operation, so the samples are the same to the bit.
//
// The mixer fills it on the audio thread: Clear, Add each module's pair and
// block, Run. It holds pointers only, and never allocates.
class cOutputFilterBatch
{
public:
    static constexpr int32_t kCapacity = 64;

    void Clear() { mCount = 0; }
    // pair[0] filters the left channel, pair[1] the right, of frames of
    // interleaved stereo at samples; false when the batch is full.
    bool Add(cBiquad* pair, float* samples);
    // Filters every block added, in place; their history stays in the pairs.
    void Run(uint32_t frames) const;

    int32_t GetCount() const { return mCount; }

    struct cEntry
    {
        cBiquad* pair;
        float* samples;
    };

private:
    cEntry mEntries[kCapacity];
    int32_t mCount = 0;
};
