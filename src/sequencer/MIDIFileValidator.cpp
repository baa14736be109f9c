/*
 * Checks a MIDI file's bytes and rebuilds them in a simpler form in one pass. MakeParseableCopy
 * vets the header and walks the chunks; for each track chunk a cTrackCopier pulls events through a
 * bounded cChunkReader and appends them to the shared output. A failure at any level returns false
 * up the chain and ends the walk, leaving a partial copy. Lengths and counts known only at the end
 * are patched into bytes written earlier.
 */
#include "sequencer/MIDIFileValidator.h"

#include <algorithm>

#include "sequencer/MIDIFileFormat.h"

#include <cstring>

namespace
{
using namespace MIDIFileFormat;

uint32_t ReadBigEndian(const uint8_t* bytes, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// Overwrites bytes already in the vector, so they must exist first. A value of 300 over 4 bytes
// becomes 00 00 01 2C.
void WriteBigEndian(std::vector<uint8_t>& out, size_t position, uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i, value >>= 8)
        out[position + i] = uint8_t(value);
}

// The mask joins 0xC0 to 0xDF, program change and channel pressure, which carry one data byte:
// 0xD3 & 0xE0 is 0xC0. Other channel messages carry two.
int ChannelDataBytes(uint8_t status) { return (status & 0xE0) == 0xC0 ? 1 : 2; }

// Bounded reading of one track chunk.
class cChunkReader
{
public:
    cChunkReader(const uint8_t* data, uint32_t length) : mPosition(data), mEnd(data + length) {}

    bool AtEnd() const { return mPosition == mEnd; }
    bool Peek(uint8_t& value) const
    {
        if (AtEnd())
            return false;
        value = *mPosition;
        return true;
    }
    bool Byte(uint8_t& value)
    {
        if (!Peek(value))
            return false;
        ++mPosition;
        return true;
    }
    // Each byte adds 7 bits: 0x81 0x48 gives 1 << 7 | 0x48, which is 200. A number fails when the
    // chunk ends inside it or when kMaxNumberBytes bytes have not finished it.
    bool Number(uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < kMaxNumberBytes; ++i)
        {
            uint8_t byte;
            if (!Byte(byte))
                return false;
            value = value << 7 | (byte & 0x7F);
            if (!(byte & 0x80))
                return true;
        }
        return false;
    }
    // The next count bytes, or null when the chunk holds fewer.
    const uint8_t* Take(uint32_t count)
    {
        // Comparing with the bytes left, before moving, keeps a huge count from carrying the
        // pointer past the end. A count of 0 succeeds even there.
        if (count > uint32_t(mEnd - mPosition))
            return nullptr;
        const uint8_t* start = mPosition;
        mPosition += count;
        return start;
    }

private:
    const uint8_t* mPosition;
    const uint8_t* mEnd;
};

// Checks one track chunk and appends its plain copy to out.
class cTrackCopier
{
public:
    cTrackCopier(const uint8_t* data, uint32_t length, std::vector<uint8_t>& out) : mReader(data, length), mOut(out) {}

    int GetEventCount() const { return mEvents; }
    uint32_t GetEndTime() const { return mTime; }

    bool Copy()
    {
        // The four zeros hold the place of the chunk length, which is known only after the events
        // are written.
        static const uint8_t kTrackId[] = {'M', 'T', 'r', 'k', 0, 0, 0, 0};
        mOut.insert(mOut.end(), kTrackId, kTrackId + sizeof(kTrackId));
        const size_t start = mOut.size();
        bool ended = false;
        // Bytes after the end-of-track are not read. An empty chunk skips the loop and becomes a
        // track with just an end-of-track.
        while (!ended && !mReader.AtEnd())
            if (!CopyEvent(ended))
                return false;
        // An end-of-track beyond the cap was counted but not written, so a cut track needs one
        // here even when ended is set.
        if (!ended || mEvents > cMIDIFileValidator::kMaxTrackEvents)
            EndTrack(mEvents > cMIDIFileValidator::kMaxTrackEvents ? mCutDelta : 0);
        // The start lies just past the 8-byte chunk header, whose last 4 bytes are the length.
        WriteBigEndian(mOut, start - 4, uint32_t(mOut.size() - start), 4);
        return true;
    }

private:
    bool CopyEvent(bool& ended)
    {
        uint32_t delta;
        uint8_t status;
        // The status is only peeked at: with its top bit clear, the byte is the first data byte of
        // a running-status message and must stay for CopyChannelMessage to take.
        if (!mReader.Number(delta) || !mReader.Peek(status))
            return false;
        // This cannot wrap: the earlier total passed the check below, and a delta has at most 28
        // bits.
        mTime += delta;
        // A track may not run past the largest time one delta can hold, so no
        // sum of times overflows in the file library or in a copy.
        if (mTime > kMaxTime)
            return false;
        if (status & 0x80)
            mReader.Byte(status);
        else if (mRunningStatus != 0)
            status = mRunningStatus;
        else
            return false;
        // Cleared for each event and set again only by a complete channel message, so running
        // status cannot carry across a meta or system-exclusive event.
        mRunningStatus = 0;
        if (status < 0xF0)
            return CopyChannelMessage(delta, status);
        if (status == kMetaStatus)
            return CopyMeta(delta, ended);
        if (status == kSysExStatus || status == kEscapeStatus)
            return ReplaceSysEx(delta);
        // Any other status from 0xF0 up refuses the file.
        return false;
    }

    bool CopyChannelMessage(uint32_t delta, uint8_t status)
    {
        const int count = ChannelDataBytes(status);
        const uint8_t* bytes = mReader.Take(count);
        if (!bytes)
            return false;
        // A set top bit marks a status byte, which means the message broke off before its data was
        // complete.
        for (int i = 0; i < count; ++i)
            if (bytes[i] & 0x80)
                return false;
        mRunningStatus = status;
        if (Begin(delta))
        {
            // Writing the status each time expands running status: 00 90 3C 40 10 3E 40 comes out
            // as 00 90 3C 40 10 90 3E 40.
            mOut.push_back(status);
            mOut.insert(mOut.end(), bytes, bytes + count);
        }
        return true;
    }

    bool CopyMeta(uint32_t delta, bool& ended)
    {
        uint8_t type;
        uint32_t length;
        if (!mReader.Byte(type) || !mReader.Number(length))
            return false;
        const uint8_t* bytes = mReader.Take(length);
        if (!bytes || (type == kMetaTempo && length != 3) || (type == kMetaTimeSignature && length != 4) ||
            (type == kMetaEndOfTrack && length != 0))
            return false;
        // Set before Begin can decline the event, so the end-of-track stops Copy even beyond the
        // cap.
        ended = type == kMetaEndOfTrack;
        if (Begin(delta))
        {
            mOut.push_back(kMetaStatus);
            mOut.push_back(type);
            AppendNumber(mOut, length);
            mOut.insert(mOut.end(), bytes, bytes + length);
        }
        return true;
    }

    // The file library mishandles some of these and the reader ignores them
    // all; an empty text event keeps their place among the counted events.
    bool ReplaceSysEx(uint32_t delta)
    {
        uint32_t length;
        // The data is stepped over without being copied, but it must still lie inside the chunk.
        if (!mReader.Number(length) || !mReader.Take(length))
            return false;
        if (Begin(delta))
        {
            const uint8_t emptyText[] = {kMetaStatus, kMetaText, 0};
            mOut.insert(mOut.end(), emptyText, emptyText + sizeof(emptyText));
        }
        return true;
    }

    // Writes the event's delta; false when the track already holds all the
    // events it may keep (the rest is still checked). The first event past
    // the cap lends its time to the end-of-track, which takes its place.
    bool Begin(uint32_t delta)
    {
        // Events beyond the cap count too; that is how Copy knows the track was cut.
        ++mEvents;
        if (mEvents > cMIDIFileValidator::kMaxTrackEvents)
        {
            if (mEvents == cMIDIFileValidator::kMaxTrackEvents + 1)
                mCutDelta = delta;
            return false;
        }
        AppendNumber(mOut, delta);
        return true;
    }

    void EndTrack(uint32_t delta)
    {
        AppendNumber(mOut, delta);
        const uint8_t endOfTrack[] = {kMetaStatus, kMetaEndOfTrack, 0};
        mOut.insert(mOut.end(), endOfTrack, endOfTrack + sizeof(endOfTrack));
    }

    cChunkReader mReader;
    // Shared by the file's tracks. Appending may move its storage, so places in it are remembered
    // as offsets, not pointers.
    std::vector<uint8_t>& mOut;
    uint32_t mTime = 0;
    // 0 while no channel message is in force.
    uint8_t mRunningStatus = 0;
    int mEvents = 0;
    uint32_t mCutDelta = 0;
};
} // namespace

bool cMIDIFileValidator::MakeParseableCopy(const uint8_t* data, int length, std::vector<uint8_t>& copy,
                                           sFileExtent* extent)
{
    constexpr int kHeaderBytes = 14;
    constexpr uint32_t kChunkHeaderBytes = 8;
    copy.clear();
    if (!data || length < kHeaderBytes || std::memcmp(data, "MThd", 4) != 0)
        return false;
    const uint32_t size = uint32_t(length);
    const uint32_t headerLength = ReadBigEndian(data + 4, 4);
    const uint32_t format = ReadBigEndian(data + 8, 2);
    const uint32_t trackCount = ReadBigEndian(data + 10, 2);
    const uint32_t division = ReadBigEndian(data + 12, 2);
    // A set top bit of the division is time-code timing, which the song's
    // time base cannot follow.
    if (headerLength < 6 || headerLength > size - kChunkHeaderBytes || format > 2 || division == 0 ||
        (division & 0x8000) != 0)
        return false;
    copy.assign(data, data + kHeaderBytes);
    // Extra header bytes are dropped from the copy but still skipped in the source: with a header
    // length of 10 the copy says 6 and the walk starts at offset 18.
    WriteBigEndian(copy, 4, 6, 4);
    uint32_t copied = 0;
    // Once the promised number of tracks is copied, the rest of the file is not examined.
    for (uint32_t offset = kChunkHeaderBytes + headerLength; offset < size && copied < trackCount;)
    {
        if (size - offset < kChunkHeaderBytes)
            return false;
        const uint32_t chunkLength = ReadBigEndian(data + offset + 4, 4);
        const uint8_t* chunk = data + offset + kChunkHeaderBytes;
        // The subtraction cannot wrap after the check above, whereas adding an untrusted chunk
        // length to the offset could.
        if (chunkLength > size - offset - kChunkHeaderBytes)
            return false;
        if (std::memcmp(data + offset, "MTrk", 4) == 0)
        {
            cTrackCopier track(chunk, chunkLength, copy);
            if (!track.Copy())
                return false;
            ++copied;
            if (extent)
            {
                // Adds to what the caller's extent already holds; it is not reset here.
                extent->events += track.GetEventCount();
                extent->lastTime = std::max(extent->lastTime, track.GetEndTime());
            }
        }
        offset += kChunkHeaderBytes + chunkLength;
    }
    // A header may promise more tracks than the file has: 5 promised and 3 found gives 3.
    WriteBigEndian(copy, 10, copied, 2);
    // A file without tracks holds no song (and the file library leaks it).
    return copied > 0;
}
