/*
 * Overwrites the oldest bytes of a fixed block in place; once the fill reaches capacity, the write
 * position is also where the oldest kept byte lies.
 */
#include "audio/SampleRingBuffer.h"

#include <algorithm>
#include <cstring>

cSampleRingBuffer::cSampleRingBuffer(uint32_t capacity) : mCapacity(capacity), mData(new uint8_t[capacity]()) {}

void cSampleRingBuffer::Write(const void* bytes, uint32_t n)
{
    if (mCapacity == 0 || n == 0)
        return;
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    // Only the newest capacity bytes can survive.
    const uint32_t skipped = n > mCapacity ? n - mCapacity : 0;
    uint32_t count = n - skipped;
    source += skipped;
    mFill = std::min(mCapacity, mFill + count);
    // Starts past the skipped bytes: with capacity 8, position 6 and n 10, 2 are skipped, 8 go in
    // from index 0, and the position ends at 0.
    uint32_t position = uint32_t((uint64_t(mWritePosition) + skipped) % mCapacity);
    const uint32_t first = std::min(count, mCapacity - position);
    std::memcpy(mData.get() + position, source, first);
    std::memcpy(mData.get(), source + first, count - first);
    mWritePosition = uint32_t((uint64_t(mWritePosition) + n) % mCapacity);
}

void cSampleRingBuffer::Clear()
{
    std::memset(mData.get(), 0, mCapacity);
    mWritePosition = 0;
    mFill = 0;
}
