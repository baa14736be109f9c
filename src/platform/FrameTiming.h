#pragma once

#include <cstdint>

// The frame timing the whole program reads: UI animations step by the frame
// period once per drawn frame, and ask for the next while they move
// (base/FrameRequest.h), so they step once a frame of the loop; auto-repeats
// count frames of 1/30 s.
extern float gFrameRate;
extern float gFramePeriod;
// Frames in 1/30 s: 2 at 60 frames per second.
extern int32_t gFrameMultiple;
// The real seconds the frame being drawn stands for: from the start of the
// frame before it to its own, as the frame loop's pacer measured them; the
// frame period until a pacer has measured one. What the user reads by the
// clock (a status message) counts down by it, so it lasts its seconds
// whatever the frame rate.
extern float gFrameElapsed;

// A frame held up longer (a stall of seconds) stands for this much: a message
// shown before the stall is still read after it, not gone at once.
constexpr float kLongestFrameStep = 0.1f;

// Also makes each frame stand for one period until a pacer measures frames.
void SetFrameTiming(float framesPerSecond);
// Stores the seconds since the previous frame started, at most
// kLongestFrameStep.
void SetFrameElapsed(double seconds);
