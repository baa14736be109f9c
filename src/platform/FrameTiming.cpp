/*
 * Sets the global timing values from one frame rate and clamps each measured step.
 */
#include "platform/FrameTiming.h"

float gFrameRate = 60.0f;
float gFramePeriod = 1.0f / 60.0f;
int32_t gFrameMultiple = 2;
float gFrameElapsed = 1.0f / 60.0f;

void SetFrameTiming(float framesPerSecond)
{
    gFrameRate = framesPerSecond;
    gFramePeriod = 1.0f / framesPerSecond;
    // The half guards against truncation: 59.94 gives 60.44 / 30, so 2.
    gFrameMultiple = int32_t((framesPerSecond + 0.5f) / 30.0f);
    gFrameElapsed = gFramePeriod;
}

void SetFrameElapsed(double seconds)
{
    gFrameElapsed = seconds < 0.0 ? 0.0f : seconds > kLongestFrameStep ? kLongestFrameStep : float(seconds);
}
