/*
 * Turns the counts and times of an import into one line that tells the user what was left out.
 * Describe tests the reader's event limit, the song's end and missing notes in that order, and
 * returns at the first that applies. cCount and cClock each format into a buffer of their own, so
 * several can serve one Printf, and their text lasts until that statement ends.
 */
#include "sequencer/MIDIFileImportReport.h"

#include <algorithm>
#include <cstdio>

#include "base/GenString.h"
#include "sequencer/Sequencer.h"

namespace
{
// "51,200": counts of thousands read as a user writes them.
struct cCount
{
    explicit cCount(int64_t value)
    {
        char digits[24];
        const int length =
            std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(std::max<int64_t>(value, 0)));
        int out = 0;
        for (int i = 0; i < length; ++i)
        {
            // A comma goes in where the digits left, this one included, are a multiple of three:
            // 51200 gets one at i = 2.
            if (i > 0 && (length - i) % 3 == 0)
                text[out++] = ',';
            text[out++] = digits[i];
        }
        text[out] = 0;
    }
    char text[32];
};

// "16:40": minutes and seconds of the file's time.
struct cClock
{
    explicit cClock(double seconds)
    {
        // Rounds to the nearest second, so 999.6 shows as 16:40.
        const long long whole = seconds > 0.0 ? static_cast<long long>(seconds + 0.5) : 0;
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    }
    char text[32];
};
} // namespace

bool cMIDIFileImportReport::Describe(cGenString& line) const
{
    const int32_t barTicks = std::max(ticksPerBar, 1);
    const int64_t room = std::max<int64_t>(cSequencer::kSongEnd - startTicks, 0);
    const bool readCut = eventsRead < eventsInFile;
    // A start exactly at room is already outside, since the song's last tick is room - 1.
    const bool songCut = lastStartTicks >= room;
    // Of two limits, the one the file met first is what left the rest out.
    if (readCut && (!songCut || readTicks < room))
    {
        line.Printf("Imported the first %s events of %s (to %s of %s).", cCount(eventsRead).text,
                    cCount(eventsInFile).text, cClock(readSeconds).text, cClock(fileSeconds).text);
        return true;
    }
    if (songCut)
    {
        const int64_t kept = room / barTicks;
        // Rounds up to whole bars: 5000 ticks at 1024 a bar are 5. At least kept + 1, so the line
        // never claims that all bars came in.
        const int64_t fileBars = std::max((fileTicks + barTicks - 1) / barTicks, kept + 1);
        if (kept == 0)
        {
            line.Printf("Imported no bar of %lld: the song already ends at the last bar a song holds.",
                        static_cast<long long>(fileBars));
            return true;
        }
        line.Printf("Imported bars 1-%lld of %lld: a song holds at most %lld bars at this metre.",
                    static_cast<long long>(kept), static_cast<long long>(fileBars),
                    static_cast<long long>(cSequencer::kSongEnd / barTicks));
        return true;
    }
    if (notesImported < notesInFile)
    {
        line.Printf("Imported %s of %s notes: the song has no room for the rest.", cCount(notesImported).text,
                    cCount(notesInFile).text);
        return true;
    }
    return false;
}
