#pragma once
#include <cstdint>

#include "audio/GainRamp.h"
#include "audio/StereoLanes.h"

struct cAudioBuffer;

// Copies channels 0 and 1 of min(frames, both buffers' frames) float frames,
// stepping each buffer by its own channel count. False when nothing could be
// copied (no frames, or a buffer with fewer than two channels).
bool CopyStereo(cAudioBuffer& destination, const cAudioBuffer& source, uint32_t frames);

// destination = source * w + destination * (1 - w) on channels 0 and 1, w
// moving from startWeight toward endWeight by (end - start) / n per frame.
void MixStereoCrossfade(cAudioBuffer& destination, float startWeight, float endWeight, const cAudioBuffer& source);

// Four lanes of gains over groups of four floats, group n scaled by the
// ramp at n; the ramp then starts where it ended.
using tGains4 = cFourFrames::tLanes;
void ApplyGainRamp4(float* data, uint32_t groups, cGainRamp<tGains4>& ramp);
