/*
 * Copies the transport's atomics into an array of plain words, compares it with the copy from the
 * previous look and requests a frame when they differ. The loads are relaxed and may straddle a
 * change on the audio thread; the next look then sees the rest and asks again.
 */
#include "app/TransportWatch.h"

#include <bit>

#include "audio/Transport.h"
#include "base/FrameRequest.h"

// Floats go in by their bits, so even a NaN equals itself and cannot ask for frames without end.
// The array's size must match the values listed.
cTransportWatch::tPicture cTransportWatch::TakePicture()
{
    const cTransport& t = gTransport;
    const int32_t state = t.state.load(std::memory_order_relaxed);
    // A count-in shows the clock counting up to the downbeat.
    const int32_t countIn = state == cTransport::kStopped ? 0 : t.clock.load(std::memory_order_relaxed);
    return {uint32_t(state),
            uint32_t(t.position.load(std::memory_order_relaxed)),
            uint32_t(countIn),
            std::bit_cast<uint32_t>(t.tempo.load(std::memory_order_relaxed)),
            uint32_t(t.beatsPerBar.load(std::memory_order_relaxed)),
            uint32_t(t.ticksPerBar.load(std::memory_order_relaxed)),
            uint32_t(t.loopOn.load(std::memory_order_relaxed)),
            uint32_t(t.loopStart.load(std::memory_order_relaxed)),
            uint32_t(t.loopEnd.load(std::memory_order_relaxed)),
            uint32_t(t.countInBars.load(std::memory_order_relaxed)),
            uint32_t(t.metronomeMode.load(std::memory_order_relaxed)),
            std::bit_cast<uint32_t>(t.metronomeLevel.load(std::memory_order_relaxed)),
            uint32_t(t.eraseKeys.load(std::memory_order_relaxed)),
            uint32_t(t.eraseAll.load(std::memory_order_relaxed)),
            uint32_t(t.changeCounter.load(std::memory_order_relaxed)),
            uint32_t(t.sampleRate.load(std::memory_order_relaxed))};
}

// mShown starts as zeros, so the first look asks for a frame unless every value reads zero.
void cTransportWatch::Look()
{
    const tPicture picture = TakePicture();
    if (picture == mShown)
        return;
    mShown = picture;
    RequestFrame();
}
