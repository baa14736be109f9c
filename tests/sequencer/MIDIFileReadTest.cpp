/*
 * Builds small MIDI files in memory with cMIDIFileBytes, runs them through ReadMIDISong and checks
 * the cMIDIFileSong that comes out, where a result of 0 means success. Event times in the builder
 * are deltas from the event before in the same track, while the song holds absolute ticks at 256
 * to the beat, sorted into channels counted from 0. The expected ticks follow one rule: a pulse
 * becomes seconds through the file's tempo changes, and the seconds become ticks at the file's
 * first tempo. The last test reads a whole song from disk and compares totals instead of single
 * events.
 */
#include "MIDIFileBytes.h"
#include "MIDIFileTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using eKind = cMIDIFileSong::eEventKind;

// Returns a reference into the song, so the song must outlive its use. The channel counts from 0
// like the low four bits of a status byte: events sent with 0x90 are found at 0, those sent with
// 0x91 at 1.
const std::vector<cMIDIFileSong::sEvent>& Events(const cMIDIFileSong& song, int channel)
{
    return song.channels[channel].events;
}

// A format-1 file whose first track holds the given tempo and whose second
// track plays the note on channel 1.
std::vector<uint8_t> OneNoteFile(int division, uint32_t start, uint32_t length)
{
    // The note off follows the note on directly, so its delta is the note's length. Both deltas
    // are in pulses of the given division, not in ticks of the song.
    return cMIDIFileBytes(1, division)
        .Track()
        .Tempo(0, 500000)
        .End()
        .Track()
        .Event(start, {0x90, 60, 100})
        .Event(length, {0x80, 60, 0})
        .End()
        .Bytes();
}
} // namespace

// At division 96 a beat is 96 pulses, so the note on at pulse 96 is one beat in and becomes tick
// 256, and its 48 pulses of length become 128 ticks. At 500000 microseconds a beat, the same start
// is 0.5 seconds.
TEST(MIDIFileRead, TimesBecomeTicksOfTheSongsTimeBase)
{
    cMIDIFileSong song;
    ASSERT_EQ(ReadMIDISong(OneNoteFile(96, 96, 48), song), 0);
    ASSERT_EQ(Events(song, 0).size(), 1u);
    const cMIDIFileSong::sEvent& note = Events(song, 0)[0];
    EXPECT_EQ(note.kind, eKind::Note);
    EXPECT_EQ(note.time, 256);
    EXPECT_EQ(note.length, 128);
    EXPECT_DOUBLE_EQ(note.seconds, 0.5);
    EXPECT_EQ(note.data.bytes[0], 60);
    EXPECT_EQ(note.data.bytes[1], 100);
}

// Two notes of key 64 start at 0 and 256, and their offs come at 512 and 768. The first off ends
// the note from 256 (512 - 256 = 256), which leaves the second for the note from 0 (768 - 0 =
// 768). Ending the oldest note first would give 512 for both.
TEST(MIDIFileRead, NoteOffsEndTheNewestNoteThatStartedBeforeThem)
{
    cMIDIFileSong song;
    const auto bytes = cMIDIFileBytes(1, 256)
                           .Track()
                           .Event(0, {0x90, 64, 90})
                           .Event(256, {0x90, 64, 91})
                           .Event(256, {0x80, 64, 0})
                           .Event(256, {0x90, 64, 0}) // velocity 0 is a note off
                           .Event(256, {0x91, 65, 92})
                           .Event(0, {0x81, 65, 0})
                           .End()
                           .Bytes();
    ASSERT_EQ(ReadMIDISong(bytes, song), 0);
    ASSERT_EQ(Events(song, 0).size(), 2u);
    EXPECT_EQ(Events(song, 0)[0].length, 768) << "the older note ends last";
    EXPECT_EQ(Events(song, 0)[1].length, 256) << "the newer note ends first";
    // The status byte 0x91 puts this note on the second channel although it comes from the same
    // track. Its on is the fifth event, 4 * 256 = 1024 ticks in, and its off has a delta of 0.
    ASSERT_EQ(Events(song, 1).size(), 1u);
    EXPECT_EQ(Events(song, 1)[0].time, 1024);
    EXPECT_EQ(Events(song, 1)[0].length, 0) << "an off at its on's tick";
}

// The notes start at ticks 1 to 17 and the offs follow at 18 to 34. Sixteen open notes of one key
// can be matched with an off; the seventeenth stays in the song with length 0, and the one off
// left over adds no event.
TEST(MIDIFileRead, SeventeenthOverlappingNoteOfAKeyIsKeptWithoutALength)
{
    cMIDIFileBytes file(0, 256);
    file.Track();
    for (int i = 0; i < 17; ++i)
        file.Event(1, {0x90, 70, 80});
    for (int i = 0; i < 17; ++i)
        file.Event(1, {0x80, 70, 0});
    cMIDIFileSong song;
    ASSERT_EQ(ReadMIDISong(file.End().Bytes(), song), 0);
    ASSERT_EQ(Events(song, 0).size(), 17u);
    for (int i = 0; i < 16; ++i)
        EXPECT_GT(Events(song, 0)[i].length, 0) << i;
    EXPECT_EQ(Events(song, 0)[16].length, 0);
}

TEST(MIDIFileRead, OnlyTheFirstTempoConvertsTimes)
{
    // 120 BPM, then 60 BPM from beat 4: beat 5 is at 3 s, which the first
    // tempo makes beat 6.
    const auto bytes = cMIDIFileBytes(1, 480)
                           .Track()
                           .Tempo(0, 500000)
                           .Tempo(4 * 480, 1000000)
                           .End()
                           .Track()
                           .Event(5 * 480, {0xB0, 7, 100})
                           .End()
                           .Bytes();
    cMIDIFileSong song;
    ASSERT_EQ(ReadMIDISong(bytes, song), 0);
    EXPECT_FLOAT_EQ(song.tempo, 120.0f);
    ASSERT_EQ(Events(song, 0).size(), 1u);
    // 3 seconds at 120 BPM are 6 beats, and 6 * 256 = 1536. Counting beats straight from the
    // pulses would give 5 * 256 = 1280, so this value shows that the conversion goes through
    // seconds.
    EXPECT_EQ(Events(song, 0)[0].time, 1536);
    EXPECT_DOUBLE_EQ(Events(song, 0)[0].seconds, 3.0);
}

// A file whose first tempo comes late runs at 120 BPM until then. Its times
// all convert at that first tempo, also those before it: at 120, a note that
// starts before the tempo event and ends after it ended before it started.
TEST(MIDIFileRead, TimesBeforeTheFirstTempoConvertAtItToo)
{
    // A note from beat 3 (1.5 s) past the change to 60 BPM at beat 4 (2 s),
    // to 80 pulses later (2 s + 1/6 s).
    const auto bytes = cMIDIFileBytes(1, 480)
                           .Track()
                           .Tempo(4 * 480, 1000000)
                           .End()
                           .Track()
                           .Event(0, {0xB0, 7, 100})
                           .Event(3 * 480, {0x90, 60, 100})
                           .Event(480 + 80, {0x80, 60, 0})
                           .Event(0, {0xB0, 7, 90})
                           .End()
                           .Bytes();
    cMIDIFileSong song;
    ASSERT_EQ(ReadMIDISong(bytes, song), 0);
    EXPECT_FLOAT_EQ(song.tempo, 60.0f);
    ASSERT_EQ(Events(song, 0).size(), 3u);
    EXPECT_EQ(Events(song, 0)[0].time, 0);
    EXPECT_EQ(Events(song, 0)[1].kind, eKind::Note);
    // 1.5 seconds at 60 BPM are 1.5 beats, or 384 ticks. The end at 2 1/6 seconds is 554.67 ticks
    // and is cut to 554. The length is the difference of the two whole ticks, 170, so the note
    // ends exactly where the controller sent at the same pulse stands.
    EXPECT_EQ(Events(song, 0)[1].time, 384);
    EXPECT_EQ(Events(song, 0)[1].length, 554 - 384);
    EXPECT_EQ(Events(song, 0)[2].time, 554);
}

// The file sends a tempo of 0 and then 428571 microseconds a beat at the same time. The song must
// take the second as its first tempo, about 140 BPM, and still convert pulse 512 to tick 512.
TEST(MIDIFileRead, ATempoOfZeroIsIgnoredWithTheFileLibrarysWarningInTheTrace)
{
    const auto bytes =
        cMIDIFileBytes(1, 256).Track().Tempo(0, 0).Tempo(0, 428571).End().Track().Event(512, {0xC0, 5}).End().Bytes();
    cMIDIFileSong song;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int result = ReadMIDISong(bytes, song);
    // Both captures are ended before the first ASSERT. A failed ASSERT leaves the test at once,
    // and a capture still running then would swallow later output and make the next capture of
    // that stream fail.
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string trace = testing::internal::GetCapturedStdout();
    ASSERT_EQ(result, 0);
    EXPECT_EQ(errors, "");
    EXPECT_NE(trace.find("Ignoring invalid tempo change."), std::string::npos) << trace;
    EXPECT_NEAR(song.tempo, 140.0f, 1e-3);
    ASSERT_EQ(Events(song, 0).size(), 1u);
    EXPECT_EQ(Events(song, 0)[0].time, 512);
}

TEST(MIDIFileRead, EveryPulseOfADivision256FileIsItsTickAtAnyTempo)
{
    // Seconds computed through the tempo map land a rounding error either side
    // of a whole tick; below it, plain truncation lost a tick.
    for (uint32_t microseconds : {600000u, 428571u, 500000u, 451127u})
    {
        cMIDIFileBytes file(1, 256);
        file.Track().Tempo(0, microseconds).End().Track();
        // Holds the running sum of the deltas, which is the tick wanted for each event. The steps
        // start 1, 8, 57 and stay between 1 and 613, so the ticks 1, 9, 66 and so on are spread
        // unevenly up to about 300000. In the loop header tick takes the old step before step
        // changes, so tick + step is the time of the event being written.
        std::vector<int32_t> expected;
        for (uint32_t tick = 0, step = 1; tick < 300000; tick += step, step = step * 7 % 613 + 1)
        {
            file.Event(step, {0xB0, 10, 64});
            expected.push_back(int32_t(tick + step));
        }
        cMIDIFileSong song;
        ASSERT_EQ(ReadMIDISong(file.End().Bytes(), song), 0);
        ASSERT_EQ(Events(song, 0).size(), expected.size());
        // Counts the wrong ticks and checks the count once, so a rounding fault gives one message
        // for a tempo instead of one for every event.
        int lost = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            lost += Events(song, 0)[i].time != expected[i];
        EXPECT_EQ(lost, 0) << microseconds << " us per beat";
    }
}

TEST(MIDIFileRead, TimesBeyondTheSongAreClampedToItsEnd)
{
    // At division 1 the largest time a track may hold is millions of hours.
    const auto bytes = cMIDIFileBytes(0, 1)
                           .Track()
                           .Event(0x0FFFFFFE, {0x90, 60, 100})
                           .Event(1, {0x80, 60, 0})
                           .Event(0, {0xB0, 1, 2})
                           .End()
                           .Bytes();
    cMIDIFileSong song;
    ASSERT_EQ(ReadMIDISong(bytes, song), 0);
    ASSERT_EQ(Events(song, 0).size(), 2u);
    // The note starts 0x0FFFFFFE beats in, which would be 68719476224 ticks, far more than 32 bits
    // hold. Start and end are both clamped to the same last tick, so the length becomes 0 and the
    // note is still kept, as is the controller after it.
    EXPECT_EQ(Events(song, 0)[0].time, cMIDIFileSong::kSongEndTicks);
    EXPECT_EQ(Events(song, 0)[0].length, 0);
    EXPECT_EQ(Events(song, 0)[1].time, cMIDIFileSong::kSongEndTicks);
}

// In a format 1 file the name in the first track becomes the song's name. Markers and sequencer
// data carry no channel of their own, so they go to the channel with their track's number: the
// first track's to 0, the second's to 1.
TEST(MIDIFileRead, MetaEventsSetTheSongAndTheirTracksChannels)
{
    const auto bytes = cMIDIFileBytes(1, 256)
                           .Track()
                           .Text(0, 0x03, "Song title")
                           .Meta(0, 0x58, {3, 3, 24, 8})
                           .Text(0, 0x06, "Intro")
                           .End()
                           .Track()
                           .Meta(256, 0x7F, {0x43, 0x10})
                           .Meta(0, 0x7F, {})
                           .Text(0, 0x06, "")
                           .Text(0, 0x01, "plain text")
                           .Event(0, {0xF0, 0x02, 0x7E, 0xF7})
                           .End()
                           .Bytes();
    cMIDIFileSong song;
    ASSERT_EQ(ReadMIDISong(bytes, song), 0);
    EXPECT_STREQ(song.name.CStr(), "Song title");
    EXPECT_EQ(song.numerator, 3);
    // The time signature is 3/8. The file stores the 8 as its exponent, 2 to the power of 3, and
    // the song keeps that exponent, so both fields read 3.
    EXPECT_EQ(song.denominator, 3) << "the file's power of two";
    ASSERT_EQ(Events(song, 0).size(), 1u);
    EXPECT_EQ(Events(song, 0)[0].kind, eKind::Marker);
    // The event itself holds only an index; the words are in song.texts, and the bytes of
    // sequencer data are likewise in song.dataBlocks.
    EXPECT_STREQ(song.texts.at(Events(song, 0)[0].data.index).CStr(), "Intro");
    // Five events go into the second track and two come out: the sequencer data with bytes and the
    // marker. A marker is kept even with an empty text, while plain text and the system exclusive
    // message leave no event.
    ASSERT_EQ(Events(song, 1).size(), 2u) << "sequencer data without bytes is dropped";
    const cMIDIFileSong::sEvent& data = Events(song, 1)[0];
    EXPECT_EQ(data.kind, eKind::SequencerData);
    EXPECT_EQ(data.time, 256);
    // For sequencer data the length is the number of bytes in the block, not a duration in ticks.
    EXPECT_EQ(data.length, 2);
    EXPECT_EQ(song.dataBlocks.at(data.data.index), (std::vector<uint8_t>{0x43, 0x10}));
    EXPECT_EQ(Events(song, 1)[1].kind, eKind::Marker);
}

TEST(MIDIFileRead, MarkersOfTracksBeyondTheSixteenthAreDropped)
{
    cMIDIFileBytes file(1, 256);
    for (int track = 1; track <= 17; ++track)
        file.Track().Text(0, 0x06, "M").End();
    cMIDIFileSong song;
    ASSERT_EQ(ReadMIDISong(file.Bytes(), song), 0);
    for (int channel = 0; channel < 16; ++channel)
        EXPECT_EQ(Events(song, channel).size(), 1u) << channel;
    // The seventeenth marker must not leave its text behind either, so the text list is counted as
    // well as the events.
    EXPECT_EQ(song.texts.size(), 16u);
}

// Raw writes its bytes as they are, so it can leave out the status byte: the leading 0x00 is the
// delta, and the rest takes the status of the message before. Channel pressure has one data byte
// and a controller two, so a reader that took the wrong number would misread what follows. Of the
// eight messages, the three of pressure are dropped.
TEST(MIDIFileRead, ChannelMessagesOfEachKind)
{
    const auto bytes = cMIDIFileBytes(0, 256)
                           .Track()
                           .Event(0, {0xB3, 7, 100})
                           .Event(0, {0xC3, 42})
                           .Event(0, {0xE3, 0x01, 0x40})
                           .Event(0, {0xA3, 60, 10})
                           .Event(0, {0xD3, 20})
                           .Raw({0x00, 0x7F}) // running status: another channel pressure
                           .Event(0, {0xB3, 10, 0})
                           .Raw({0x00, 11, 5}) // running status after a controller
                           .End()
                           .Bytes();
    cMIDIFileSong song;
    ASSERT_EQ(ReadMIDISong(bytes, song), 0);
    const auto& events = Events(song, 3);
    ASSERT_EQ(events.size(), 5u) << "pressure is not kept";
    EXPECT_EQ(events[0].kind, eKind::Controller);
    EXPECT_EQ(events[0].data.bytes[0], 7);
    EXPECT_EQ(events[0].data.bytes[1], 100);
    EXPECT_EQ(events[1].kind, eKind::Program);
    EXPECT_EQ(events[1].data.bytes[0], 42);
    EXPECT_EQ(events[2].kind, eKind::PitchBend);
    // The low seven bits come first in the file: 0x40 * 128 + 0x01 = 0x2001, one step above the
    // centre at 0x2000.
    EXPECT_EQ(events[2].data.bend, 0x2001);
    EXPECT_EQ(events[4].data.bytes[0], 11);
    EXPECT_EQ(events[4].data.bytes[1], 5);
}

TEST(MIDIFileRead, EqualTimesTakeTheLowerTrackFirst)
{
    const auto bytes = cMIDIFileBytes(1, 256)
                           .Track()
                           .End()
                           .Track()
                           .Event(256, {0xB0, 1, 1})
                           .End()
                           .Track()
                           .Event(0, {0xB0, 1, 0})
                           .Event(256, {0xB0, 1, 2})
                           .End()
                           .Bytes();
    cMIDIFileSong song;
    ASSERT_EQ(ReadMIDISong(bytes, song), 0);
    std::vector<int> values;
    for (const auto& event : Events(song, 0))
        values.push_back(event.data.bytes[1]);
    // The values give the order wanted. The third track's event at 0 comes first although its
    // track is last, and at tick 256 the second track's value 1 goes before the third track's
    // value 2.
    EXPECT_EQ(values, (std::vector<int>{0, 1, 2}));
}

TEST(MIDIFileRead, NamesWaitForTheirOwnTracksChannelEvent)
{
    // Track 2 names itself at time 0 but plays only from beat 4; track 3
    // plays channel 2 at once and must not take track 2's names.
    const auto bytes = cMIDIFileBytes(1, 256)
                           .Track()
                           .Text(0, 0x03, "Title")
                           .End()
                           .Track()
                           .Text(0, 0x03, "Lead")
                           .Text(0, 0x04, "Kest : Saw")
                           .Event(1024, {0x94, 60, 100})
                           .Event(10, {0x84, 60, 0})
                           .End()
                           .Track()
                           .Event(0, {0x91, 40, 100})
                           .Event(10, {0x81, 40, 0})
                           .End()
                           .Bytes();
    cMIDIFileSong song;
    ASSERT_EQ(ReadMIDISong(bytes, song), 0);
    // Channel 2 is the first to play, at time 0, when the names of the second track are already
    // read but their channel is not yet known. The names must stay with that track until its own
    // note on channel 5 at tick 1024.
    EXPECT_STREQ(song.channels[1].trackName.CStr(), "");
    EXPECT_STREQ(song.channels[1].instrumentName.CStr(), "");
    EXPECT_STREQ(song.channels[4].trackName.CStr(), "Lead");
    EXPECT_STREQ(song.channels[4].instrumentName.CStr(), "Kest : Saw");
    EXPECT_STREQ(song.name.CStr(), "Title");
}

TEST(MIDIFileRead, AFormat0TrackNameNamesItsChannelAndTheSongKeepsTheFileName)
{
    const auto bytes = cMIDIFileBytes(0, 256).Track().Text(0, 0x03, "Piano").Event(0, {0xC0, 1}).End().Bytes();
    cMIDIFileSong song;
    ASSERT_EQ(ReadMIDISong(bytes, song), 0);
    EXPECT_STREQ(song.channels[0].trackName.CStr(), "Piano");
    // With format 0 the only track's name goes to the channel it plays on, so the song falls back
    // to the name under which the bytes were read.
    EXPECT_STREQ(song.name.CStr(), "MemoryRead");
    // The program change in the file does not fill these fields; both stay at -1.
    EXPECT_EQ(song.channels[0].bank, -1);
    EXPECT_EQ(song.channels[0].program, -1);
}

// The controllers stand at ticks 1 to 40000, one to a tick. The last one kept is at 32768, which
// shows that the limit cuts off the end of the file and leaves no gaps before it.
TEST(MIDIFileRead, TakesAtMost32768EventsOfTheFile)
{
    cMIDIFileBytes file(0, 256);
    file.Track();
    for (int i = 0; i < 40000; ++i)
        file.Event(1, {0xB0, 7, uint8_t(i & 0x7F)});
    cMIDIFileSong song;
    ASSERT_EQ(ReadMIDISong(file.End().Bytes(), song), 0);
    EXPECT_EQ(Events(song, 0).size(), 32768u);
    EXPECT_EQ(Events(song, 0).back().time, 32768);
}

TEST(MIDIFileRead, ReferenceSong)
{
    const std::vector<uint8_t> bytes = ReadBinaryFile(ReferenceSongPath());
    // A missing song is a failure, not a skip, so the test cannot pass without having read it.
    if (bytes.empty())
        GTEST_FAIL() << "no reference song at " << ReferenceSongPath();
    cMIDIFileSong song;
    ASSERT_EQ(ReadMIDISong(bytes, song), 0);
    EXPECT_STREQ(song.name.CStr(), "Reference song");
    EXPECT_FLOAT_EQ(song.tempo, 120.0f);
    EXPECT_EQ(song.numerator, 4);
    // Indexed by channel from 0, so the 1542 drum notes at index 9 are on MIDI channel 10. Entries
    // not listed are 0 or an empty name, and those channels must have no notes and no track name.
    const int expectedNotes[16] = {600, 256, 768, 488, 960, 256, 0, 0, 0, 1542};
    const std::string expectedNames[16] = {"Bass",    "Pad A", "Pad B", "Lead", "Arpeggio",
                                           "Strings", "",      "",      "",     "Drums perc"};
    int volumes = 0, pans = 0, bends = 0, markers = 0;
    for (int channel = 0; channel < 16; ++channel)
    {
        int notes = 0;
        for (const cMIDIFileSong::sEvent& event : Events(song, channel))
        {
            if (event.kind == eKind::Note)
            {
                ++notes;
                EXPECT_GT(event.length, 0);
                // 64 * 1024 ticks are 256 beats, the end of the song. A note may end exactly there
                // but not later.
                EXPECT_LE(event.time + event.length, 64 * 1024);
            }
            // Each comparison adds 0 or 1. Controller 7 is volume and 10 is pan; the totals run
            // over all sixteen channels.
            volumes += event.kind == eKind::Controller && event.data.bytes[0] == 7;
            pans += event.kind == eKind::Controller && event.data.bytes[0] == 10;
            bends += event.kind == eKind::PitchBend;
            markers += event.kind == eKind::Marker;
        }
        EXPECT_EQ(notes, expectedNotes[channel]) << "channel " << channel + 1;
        EXPECT_EQ(song.channels[channel].trackName.CStr(), expectedNames[channel]) << "channel " << channel + 1;
    }
    EXPECT_EQ(volumes, 370);
    EXPECT_EQ(pans, 967);
    EXPECT_EQ(bends, 431);
    EXPECT_EQ(markers, 6) << "the conductor's markers land on the first channel";
}
