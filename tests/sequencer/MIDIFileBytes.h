/*
 * Chained calls collect the bytes of each track, and Bytes() then puts the header and the chunk
 * lengths in front of them. Track() has to come first, because the event methods append to the
 * newest track. The events are not checked and no end marker is added by itself, so a test can
 * leave End() out or write a broken event on purpose.
 */
#pragma once

#include "sequencer/MIDIFileFormat.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Builds the bytes of a standard MIDI file event by event, malformed ones
// included: Event writes exactly what it is given after the delta time.
class cMIDIFileBytes
{
public:
    // A trackCount of -1 stands for the number of tracks really added. Zero or more goes into the
    // header as given, so the header can disagree with the tracks that follow.
    cMIDIFileBytes(int format, int division, int trackCount = -1)
        : mFormat(format)
        , mDivision(division)
        , mTrackCount(trackCount)
    {
    }

    cMIDIFileBytes& Track()
    {
        mTracks.emplace_back();
        return *this;
    }
    cMIDIFileBytes& Event(uint32_t delta, std::initializer_list<uint8_t> bytes)
    {
        MIDIFileFormat::AppendNumber(mTracks.back(), delta);
        mTracks.back().insert(mTracks.back().end(), bytes);
        return *this;
    }
    cMIDIFileBytes& Raw(std::initializer_list<uint8_t> bytes)
    {
        mTracks.back().insert(mTracks.back().end(), bytes);
        return *this;
    }
    cMIDIFileBytes& Meta(uint32_t delta, uint8_t type, const std::vector<uint8_t>& data)
    {
        Event(delta, {0xFF, type});
        MIDIFileFormat::AppendNumber(mTracks.back(), uint32_t(data.size()));
        mTracks.back().insert(mTracks.back().end(), data.begin(), data.end());
        return *this;
    }
    cMIDIFileBytes& Text(uint32_t delta, uint8_t type, const std::string& text)
    {
        return Meta(delta, type, std::vector<uint8_t>(text.begin(), text.end()));
    }
    cMIDIFileBytes& Tempo(uint32_t delta, uint32_t microseconds)
    {
        // The tempo takes three bytes, high byte first: 500000 microseconds (120 BPM) become 07 A1
        // 20.
        return Meta(delta, 0x51, {uint8_t(microseconds >> 16), uint8_t(microseconds >> 8), uint8_t(microseconds)});
    }
    cMIDIFileBytes& End(uint32_t delta = 0) { return Event(delta, {0xFF, 0x2F, 0x00}); }

    std::vector<uint8_t> Bytes() const
    {
        const int count = mTrackCount >= 0 ? mTrackCount : int(mTracks.size());
        std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
        AppendBigEndian(out, uint32_t(mFormat), 2);
        AppendBigEndian(out, uint32_t(count), 2);
        AppendBigEndian(out, uint32_t(mDivision), 2);
        for (const std::vector<uint8_t>& track : mTracks)
        {
            out.insert(out.end(), {'M', 'T', 'r', 'k'});
            AppendBigEndian(out, uint32_t(track.size()), 4);
            out.insert(out.end(), track.begin(), track.end());
        }
        return out;
    }

    // Writes the low count bytes of value and drops those above: 1024 with a count of 2 gives 04
    // 00.
    static void AppendBigEndian(std::vector<uint8_t>& out, uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            out.push_back(uint8_t(value >> (8 * i)));
    }

private:
    int mFormat;
    int mDivision;
    int mTrackCount;
    std::vector<std::vector<uint8_t>> mTracks;
};

// A file at 120 BPM, 256 ticks a beat, of short notes (4 ticks) on a channel:
// so many to a 4/4 bar, for so many bars.
inline std::vector<uint8_t> MIDIFileOfShortNotes(int bars, int perBar, uint8_t channel = 1)
{
    cMIDIFileBytes file(0, 256);
    file.Track();
    // 128 notes a bar give a step of 8, which is 4 ticks of rest and 4 of note. perBar must be at
    // most 256, or step - 4 wraps round to a huge delta.
    const uint32_t step = 1024 / uint32_t(perBar);
    for (int i = 0; i < bars * perBar; ++i)
        file.Event(i == 0 ? 0 : step - 4, {uint8_t(0x90 | channel), 60, 100})
            .Event(4, {uint8_t(0x80 | channel), 60, 0});
    return file.End().Bytes();
}
