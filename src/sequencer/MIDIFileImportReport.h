#pragma once

#include <cstdint>

class cGenString;

// How much of a MIDI file an import took. The reader stops at its event
// limit and the song ends at its last tick: either leaves the rest of the
// file out, and the user is told which, with the numbers. The reader fills
// the file's side, the import the song's.
class cMIDIFileImportReport
{
public:
    static constexpr const char* kTitle = "Part of the MIDI File Left Out";

    // The file: its events and its length, in seconds and in song ticks at
    // the file's tempo (not clamped to the song).
    int32_t eventsInFile = 0;
    double fileSeconds = 0.0;
    int64_t fileTicks = 0;
    // What the reader took: how many events, up to which time.
    int32_t eventsRead = 0;
    double readSeconds = 0.0;
    int64_t readTicks = 0;
    // The latest note, controller or program change the reader took.
    int64_t lastStartTicks = 0;

    // Where the file's start landed in the song, the bar length there, and
    // the notes that had a length against those that reached a part.
    int64_t startTicks = 0;
    int32_t ticksPerBar = 1024;
    int32_t notesInFile = 0;
    int32_t notesImported = 0;

    // The line that says what was left out and why; false when the whole
    // file came in.
    bool Describe(cGenString& line) const;
};
