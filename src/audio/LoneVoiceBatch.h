#pragma once
#include <cstdint>

struct cBiquad;

// A module's voice that plays alone: its raw tone, up to two filter
// sections, its left and right gains ramping across the block, and the
// module's interleaved stereo block that it is added into. Alone, a voice's
// filter keeps one lane of a vector busy and waits on its own feedback every
// frame; the batch below runs the lone voices of several modules side by
// side instead.
struct cLoneVoice
{
    const float* samples = nullptr;
    float* out = nullptr;
    cBiquad* sections[2] = {};
    int32_t stages = 0; // 0 to 2
    // Left and right: the gain before the first frame, and its step a frame.
    float start[2] = {};
    float step[2] = {};

    // Filters the voice and adds it into its block, with the bits the batch
    // gives it; the sections keep their history.
    void Mix(uint32_t frames);
};

// Lone voices of several modules filtered and mixed side by side: four to a
// 128-bit vector, eight to a 256-bit one, each lane a voice of its own
// stage count. Every lane computes what the synthesizer's own loop for a
// voice alone computes (instruments/synth/VoiceGroupMix.h), operation for
// operation, so each block gets the same samples to the bit.
//
// The mixer fills it on the audio thread: Clear, Add each module's voice,
// Run. It holds pointers only, and never allocates.
class cLoneVoiceBatch
{
public:
    static constexpr int32_t kCapacity = 64;

    void Clear() { mCount = 0; }
    // False when the batch is full.
    bool Add(cLoneVoice* voice);
    // Mixes every voice added into its block.
    void Run(uint32_t frames);

    int32_t GetCount() const { return mCount; }

private:
    cLoneVoice* mVoices[kCapacity] = {};
    int32_t mCount = 0;
};
