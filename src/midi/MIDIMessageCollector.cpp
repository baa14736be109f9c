/*
 * Turns time stamps into sample positions, queues the messages and empties the queue into the
 * audio buffer at each callback. Stamps are measured from mLastCallbackTime, which Reset and
 * RemoveNextBlock both set to the current time. Add and PositionOf take no lock themselves, so
 * their callers must already hold it.
 */
#include "midi/MIDIMessageCollector.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/Clock.h"
#include "midi/MIDIMessage.h"

namespace
{
// Rescaling works in 1/1024ths of a sample.
constexpr int32_t kScaleShift = 10;

int32_t ClampToInt32(double value)
{
    // NaN would pass through std::clamp unchanged, and converting it to an integer is undefined.
    if (std::isnan(value))
        return 0;
    return int32_t(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
}
} // namespace

void cMIDIMessageCollector::Reset(double sampleRate) { Reset(sampleRate, GetMilliseconds()); }

void cMIDIMessageCollector::Reset(double sampleRate, double nowMilliseconds)
{
    cScopedLock lock(&mLock);
    mSampleRate = sampleRate;
    mIncoming.Clear();
    mLastCallbackTime = nowMilliseconds;
}

void cMIDIMessageCollector::ResetKeepingRate() { Reset(mSampleRate); }

int32_t cMIDIMessageCollector::PositionOf(double seconds) const
{
    // With the last callback at 2000 ms and a rate of 48000, a stamp of 2.25 s gives 12000 and one
    // of 1.75 s gives -12000.
    return ClampToInt32(std::trunc((seconds - mLastCallbackTime * 0.001) * mSampleRate));
}

void cMIDIMessageCollector::addMessageToQueue(const cMIDIMessage& message, uint8_t source)
{
    cScopedLock lock(&mLock);
    Add(message, PositionOf(message.GetTimeStamp()), source);
}

void cMIDIMessageCollector::AddMessageNow(const cMIDIMessage& message, uint8_t source)
{
    cScopedLock lock(&mLock);
    Add(message, mIncoming.GetLastTime(), source);
}

// Keeps at most one second of messages before the one just added; messages
// stamped before the last callback stay.
void cMIDIMessageCollector::Add(const cMIDIMessage& message, int32_t position, uint8_t source)
{
    mIncoming.AddEvent(message.GetData(), message.GetSize(), position, source);
    const int32_t oneSecond = int32_t(mSampleRate);
    if (position > oneSecond)
        mIncoming.ClearRange(0, position - oneSecond);
}

void cMIDIMessageCollector::RemoveNextBlock(cMIDIBuffer& destination, int32_t frames)
{
    RemoveNextBlock(destination, frames, GetMilliseconds());
}

void cMIDIMessageCollector::RemoveNextBlock(cMIDIBuffer& destination, int32_t frames, double nowMilliseconds)
{
    cScopedLock lock(&mLock);
    const double elapsed = nowMilliseconds - mLastCallbackTime;
    // The origin moves even when the queue is empty, since later stamps count from this callback.
    mLastCallbackTime = nowMilliseconds;
    if (mIncoming.IsEmpty() || frames <= 0)
        return;

    // At least 1 keeps the division below valid even if the clock has not advanced.
    const int64_t sourceSamples =
        std::max<int64_t>(1, std::llround(std::clamp(elapsed * 0.001 * mSampleRate, 0.0, 1e12)));
    const bool compress = sourceSamples > frames;
    const int64_t scale = compress ? (int64_t(frames) << kScaleShift) / sourceSamples : 0;
    const int64_t offset = compress ? 0 : frames - sourceSamples;

    cMIDIBuffer::cIterator events(mIncoming);
    const uint8_t* bytes = nullptr;
    int32_t size = 0;
    int32_t position = 0;
    uint8_t source = 0;
    while (events.Next(bytes, size, position, source))
    {
        // For 512 frames after 1024 samples, scale is 512 and position 600 becomes 300. After 480
        // samples, offset is 32 and position 100 becomes 132. Negative results are clamped to 0
        // below.
        const int64_t moved = compress ? (int64_t(position) * scale) >> kScaleShift : position + offset;
        destination.AddEvent(bytes, size, int32_t(std::clamp<int64_t>(moved, 0, frames - 1)), source);
    }
    mIncoming.Clear();
}
