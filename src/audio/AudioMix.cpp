/*
 * Copies, crossfades and scales float samples in the caller's buffers, keeping nothing between
 * calls but the gain ramp the caller passes in.
 */
#include "audio/AudioMix.h"

#include <algorithm>

#include "audio/AudioBuffer.h"

namespace
{
// With one channel, out[1] would land in the next frame, and past the end on the last one.
bool HasStereoFrames(const cAudioBuffer& buffer) { return buffer.channels >= 2 && buffer.data; }
} // namespace

bool CopyStereo(cAudioBuffer& destination, const cAudioBuffer& source, uint32_t frames)
{
    const uint32_t n = std::min({frames, destination.frames, source.frames});
    if (n == 0 || !HasStereoFrames(destination) || !HasStereoFrames(source))
        return false;
    float* out = destination.Floats();
    const float* in = source.Floats();
    for (uint32_t i = 0; i < n; ++i)
    {
        out[0] = in[0];
        out[1] = in[1];
        out += destination.channels;
        in += source.channels;
    }
    return true;
}

void MixStereoCrossfade(cAudioBuffer& destination, float startWeight, float endWeight, const cAudioBuffer& source)
{
    const uint32_t n = std::min(destination.frames, source.frames);
    if (n == 0 || !HasStereoFrames(destination) || !HasStereoFrames(source))
        return;
    const auto ramp = cGainRamp<float>::Across(startWeight, endWeight, n);
    float* out = destination.Floats();
    const float* in = source.Floats();
    for (uint32_t i = 0; i < n; ++i)
    {
        // From 0 to 1 over 4 frames, w is 0, 0.25, 0.5, 0.75; the end weight is left for the next
        // block to start on.
        const float w = ramp.At(float(i));
        out[0] = in[0] * w + out[0] * (1.0f - w);
        out[1] = in[1] * w + out[1] * (1.0f - w);
        out += destination.channels;
        in += source.channels;
    }
}

void ApplyGainRamp4(float* data, uint32_t groups, cGainRamp<tGains4>& ramp)
{
    for (uint32_t group = 0; group < groups; ++group, data += 4)
    {
        tGains4 x;
        Load(x, data);
        x *= ramp.At(float(group));
        Store(data, x);
    }
    // Moved only after the loop, since At counts from start: 4 groups use points 0 to 3, and the
    // next call begins at point 4.
    ramp.start = ramp.At(float(groups));
}
