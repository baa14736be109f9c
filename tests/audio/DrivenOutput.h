#pragma once

#include <cstdint>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/StereoFrames.h"

// What a fixture hears from an audio manager on the driven clock: the fixture
// renders the device buffers itself, on its own thread, and this keeps what
// each held, in order, as the device would have played it. The buffers asked
// for decide the result, so it is the same on one core as on eight.
class cDrivenOutput
{
public:
    explicit cDrivenOutput(cAudioManager& manager) : mManager(manager) {}

    // Renders device buffers of 16-bit samples, keeping them.
    void Render(uint32_t buffers)
    {
        for (uint32_t i = 0; i < buffers; ++i)
        {
            const cAudioBuffer& buffer = mManager.RenderNextBuffer();
            const auto* samples = static_cast<const int16_t*>(buffer.data);
            mSamples.insert(mSamples.end(), samples, samples + size_t(buffer.frames) * buffer.channels);
        }
    }
    // At least the frames given, in whole device buffers.
    void RenderFrames(uint64_t frames)
    {
        constexpr uint64_t kBuffer = cAudioManager::kDeviceBufferFrames;
        Render(uint32_t((frames + kBuffer - 1) / kBuffer));
    }
    // Buffer by buffer until the condition holds, checked before each; false
    // when the limit of buffers passed first. For what the engine brings
    // about as it plays, never for what another thread does.
    template <class Condition>
    bool RenderUntil(Condition condition, uint32_t limitBuffers)
    {
        for (uint32_t i = 0; !condition(); ++i)
        {
            if (i == limitBuffers)
                return false;
            Render(1);
        }
        return true;
    }

    // Stereo frames, interleaved.
    const std::vector<int16_t>& Samples() const { return mSamples; }
    size_t Frames() const { return mSamples.size() / 2; }
    std::vector<int16_t> Left() const { return LeftChannel(mSamples); }

private:
    cAudioManager& mManager;
    std::vector<int16_t> mSamples;
};
