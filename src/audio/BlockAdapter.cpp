/*
 * Serves device buffers of any length from a renderer that is given only multiples of 4 frames.
 * Process first hands out frames left in the FIFO, then renders block by block, going through the
 * scratch when a block's length needs rounding up. With an empty FIFO and a limit of 8, a buffer
 * of 10 renders 8 frames in place and 4 through the scratch, 2 of which stay queued.
 */
#include "audio/BlockAdapter.h"

#include <algorithm>
#include <cstring>

namespace
{
uint32_t RoundUp(uint32_t value, uint32_t multiple) { return (value + multiple - 1) / multiple * multiple; }
} // namespace

// Rounds 510 up to 512, and 0 becomes 4. The scratch size is computed from mBlockFrames, which
// must therefore stay declared before it.
cBlockAdapter::cBlockAdapter(uint32_t blockFrames, const cDelegate& render)
    : mBlockFrames(std::max(RoundUp(blockFrames, kGranularity), kGranularity))
    , mRender(render)
    , mScratchBytes(kMaxFrameBytes * mBlockFrames)
    , mScratch(new uint8_t[mScratchBytes]())
{
    mFifo.SetCapacity(kMaxFrameBytes * mBlockFrames);
}

uint32_t cBlockAdapter::TakeFromFifo(cAudioBuffer& view, uint32_t frames)
{
    const uint32_t n = std::min(frames, mFifo.GetFillFrames());
    if (n == 0)
        return 0;
    const uint32_t bytes = n * mFifo.GetFrameBytes();
    mFifo.Read(view.data, bytes);
    // Only the data pointer moves on; Process sets the view's frames and bytes before each render.
    view.data = static_cast<uint8_t*>(view.data) + bytes;
    return n;
}

void cBlockAdapter::RenderThroughScratch(cAudioProcessInfo& info, cAudioBuffer& view, uint32_t frames, uint32_t rounded)
{
    const uint32_t frameBytes = mFifo.GetFrameBytes();
    cAudioBuffer scratch;
    scratch.Describe(view.format, rounded, view.channels, mScratch.get());
    // A frame wider than the scratch allows cannot be adapted: play silence
    // rather than write past the scratch.
    if (scratch.bytes > mScratchBytes || scratch.bytes > mFifo.GetCapacity() - mFifo.GetFill())
    {
        std::memset(view.data, 0, size_t(frames) * frameBytes);
        return;
    }
    info.duration = rounded * info.secondsPerSample;
    mRender.Invoke(&info, &scratch);
    mFifo.Write(scratch.data, scratch.bytes);
    mFifo.Read(view.data, frames * frameBytes);
}

void cBlockAdapter::Process(cAudioProcessInfo& info, const cAudioBuffer& buffer, uint32_t largestBlock)
{
    // Byte counts come from the FIFO's frame size, so the format is set before anything is read.
    mFifo.SetFormat(buffer.format, buffer.channels);
    const uint32_t limit = largestBlock ? std::min(largestBlock, mBlockFrames) : mBlockFrames;
    cAudioBuffer view = buffer;
    uint32_t remaining = buffer.frames;
    remaining -= TakeFromFifo(view, remaining);
    // A block's time is that of its first frame in the buffer.
    const double bufferTime = info.timeSeconds;
    while (remaining > 0)
    {
        // Frames taken from the FIFO count too: after 2 of them, the first block starts 2 samples
        // into the buffer.
        info.timeSeconds = bufferTime + double(buffer.frames - remaining) * double(info.secondsPerSample);
        const uint32_t n = std::min(remaining, limit);
        view.frames = n;
        view.bytes = view.bytesPerSample * view.channels * n;
        // The limit is at most mBlockFrames, itself a multiple of 4, so rounding up cannot exceed
        // it.
        const uint32_t rounded = RoundUp(n, kGranularity);
        if (rounded == n)
        {
            info.duration = n * info.secondsPerSample;
            mRender.Invoke(&info, &view);
        }
        else
            RenderThroughScratch(info, view, n, rounded);
        view.data = static_cast<uint8_t*>(view.data) + view.bytes;
        remaining -= n;
    }
}
