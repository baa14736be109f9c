/*
 * Songs are built in memory, or read from bytes made by cMIDIFileBytes, and imported into the
 * fixture's tracks and slots. The tests then compare the parts through Parts() and their events
 * through Events(), and look at the instrument each slot ends up with. They pin down where an
 * import starts, how channels are cut into parts, which events survive, and when a slot keeps its
 * instrument. The later tests push against the song's limits and check the report that tells the
 * user what did not fit.
 */
#include "MIDIFileBytes.h"
#include "MIDIFileSongFixture.h"
#include "MIDIFileTestSupport.h"
#include "sequencer/MIDIFileImportReport.h"

#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using tPart = std::tuple<int32_t, int32_t, int32_t>; // start, length, events

// A null track gives an empty list, so a slot without a track can be compared directly with "no
// parts".
std::vector<tPart> Parts(const cTrack* track)
{
    std::vector<tPart> parts;
    for (const cPatternInstance* part = track ? track->GetFirstPart() : nullptr; part; part = part->next)
        parts.emplace_back(part->start, part->length, part->pattern->count);
    return parts;
}

// A copy of a stored event that can be compared as a whole. A note has its key and velocity in
// data1 and data2. A controller has its value there, high byte first, with the parameter slot in
// data3 and a length of 16.
struct sStored
{
    bool controller;
    int32_t time;
    int data1, data2, data3;
    int32_t length;
    bool operator==(const sStored&) const = default;
};

std::vector<sStored> Events(const cPatternInstance* part)
{
    std::vector<sStored> events;
    for (const cPatternEvent* e = part->pattern->head; e; e = e->next)
        events.push_back({e->IsController(), e->time, e->data1, e->data2, e->data3, e->length});
    return events;
}

// Short notes spread evenly over the bars of channel 2 (slot 1).
std::unique_ptr<cMIDIFileSong> EvenNotes(int count, int bars)
{
    auto song = std::make_unique<cMIDIFileSong>();
    // The product is taken in 64 bits before dividing, so the rounding does not add up from note
    // to note: 40 notes in 2 bars lie 51.2 ticks apart and the last starts at 1996.
    for (int i = 0; i < count; ++i)
        song->AddNote(1, int32_t(int64_t(i) * bars * 1024 / count), 60, 100, 4);
    return song;
}

class MIDIFileImportTest : public cMIDIFileSongFixture
{
protected:
    // The desk's master volume listens to controller 7, as the program's does.
    void UseDeskMasterVolume()
    {
        // Assigns controller 7 to the desk's parameter slot 3, the number that shows up in data3
        // when the desk receives a volume event. The table is static so that it outlives this
        // call.
        static constexpr cInstrumentPackage::cControllerAssignment kDeskMap[] = {{3, 7, 0}};
        mixer->SetControllerTables(nullptr, 0, nullptr, 0, kDeskMap, 1);
        mixer->CreateControllerMap();
    }
    void Import(std::unique_ptr<cMIDIFileSong> song, bool applyPresets = false)
    {
        // release() hands the song over to the import. A failed ASSERT leaves just this helper,
        // and the calling test carries on.
        ASSERT_TRUE(ImportMIDIFileSong(song.release(), applyPresets));
    }
};

TEST_F(MIDIFileImportTest, ImportStartsOnTheBarAfterTheSongsEnd)
{
    Import(EvenNotes(4, 1));
    EXPECT_EQ(Parts(FirstTrack(1)), (std::vector<tPart>{{0, 1024, 4}}));

    cTrack* earlier = AddTrack(2);
    // This part ends at 1500, inside the second bar, so the next import begins at 2048. The end of
    // the whole song counts, not that of the slot: slot 1 itself ends at 1024. Its existing track
    // is used again.
    AddPart(earlier, 0, 1500);
    Import(EvenNotes(4, 1));
    EXPECT_EQ(Parts(FirstTrack(1)), (std::vector<tPart>{{0, 1024, 4}, {2048, 1024, 4}}));
}

// Whole bars aiming at 500 events, ending after the last event has ended.
TEST_F(MIDIFileImportTest, ChannelsAreCutIntoPartsOfWholeBars)
{
    struct sCase
    {
        const char* what;
        std::unique_ptr<cMIDIFileSong> song;
        std::vector<tPart> parts;
    };
    // Filled with push_back because an initializer list would have to copy the cases, and a
    // unique_ptr cannot be copied.
    std::vector<sCase> cases;
    cases.push_back({"40 notes in 2 bars", EvenNotes(40, 2), {{0, 2048, 40}}});
    auto longLast = EvenNotes(40, 2);
    // The last note starts at 1996 and now ends at 2596, past the bar line at 2048, so the part
    // grows to three bars.
    longLast->channels[1].events.back().length = 600; // ends in bar 3
    cases.push_back({"one ending in bar 3", std::move(longLast), {{0, 3072, 40}}});
    // At 75 notes a bar, six bars hold 450 events and seven hold 525. The first part therefore
    // takes seven bars, 7168 ticks, and the last bar becomes a part of its own.
    cases.push_back({"600 notes in 8 bars", EvenNotes(600, 8), {{0, 7168, 525}, {7168, 1024, 75}}});
    auto late = std::make_unique<cMIDIFileSong>();
    late->AddNote(1, 5000, 60, 100, 10);
    // Tick 5000 lies in the bar from 4096 to 5120. The part starts on that bar line, and no empty
    // part is made for the four bars before it.
    cases.push_back({"a note in bar 5", std::move(late), {{4096, 1024, 1}}});
    for (sCase& c : cases)
    {
        Tracks().Clear();
        Import(std::move(c.song));
        EXPECT_EQ(Parts(FirstTrack(1)), c.parts) << c.what;
    }
}

TEST_F(MIDIFileImportTest, EventsBecomeNotesAndMappedControllers)
{
    auto song = std::make_unique<cMIDIFileSong>();
    song->AddNote(1, 10, 60, 100, 100);
    song->AddNote(1, 20, 62, 90, 0);        // no length: dropped
    song->AddController(1, 30, 7, 100);     // volume: parameter slot 1
    song->AddController(1, 40, 1, 64);      // modulation: nobody listens
    song->AddController(1, 50, 0, 2);       // bank select MSB: dropped
    song->AddPitchBend(1, 60, 8192 + 1000); // always kept, as slot 0
    song->AddPitchBend(1, 70, 0);
    song->AddMarker(1, 80, cGenString("verse"));
    song->AddController(1, 90, 10, 127); // pan: parameter slot 2
    Import(std::move(song));
    const cTrack* track = FirstTrack(1);
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->GetPartCount(), 1);
    // Five of the nine events are kept. A controller value goes into the high byte, data1. A bend
    // is stored as its distance from 8192 times 4: 1000 becomes 4000, split into 15 and 160, and a
    // bend of 0 becomes -32768, bytes 80 and 00.
    EXPECT_EQ(Events(track->GetFirstPart()), (std::vector<sStored>{
                                                 {false, 10, 60, 100, 0, 100},
                                                 {true, 30, 100, 0, 1, 16},
                                                 {true, 60, 4000 >> 8, 4000 & 0xff, 0, 16},
                                                 {true, 70, 0x80, 0x00, 0, 16}, // -32768
                                                 {true, 90, 127, 0, 2, 16},
                                             }));
}

TEST_F(MIDIFileImportTest, NewChannelsGetAnInstrumentOfThePackageTheirNameBegins)
{
    // The package name must stand at the very start and be followed by " : "; upper and lower case
    // do not matter. With no separator, an unknown name or a leading space, kest is used.
    const std::vector<std::pair<const char*, cTestPackage*>> cases = {
        {"Other : Bright Keys", other}, {"other : x", other}, {"Other", kest},
        {"Nothing : x", kest},          {" Other", kest},     {"", kest},
    };
    for (const auto& [name, package] : cases)
    {
        // The track and the instrument of the case before must go, since a slot that has a track
        // keeps its instrument and the new name would not be looked at.
        Tracks().Clear();
        slots.SetSlot(3, nullptr, true);
        auto song = std::make_unique<cMIDIFileSong>();
        song->AddNote(3, 0, 60, 100, 10);
        song->channels[3].instrumentName.AssignCStr(name);
        Import(std::move(song));
        cInstrument* instrument = slots.GetInstrument(3);
        ASSERT_NE(instrument, nullptr) << name;
        EXPECT_EQ(instrument->GetPackage(), package) << name;
        // The number is the channel counted from 1, so index 3 gives "MIDI 4".
        EXPECT_STREQ(instrument->GetName(), "MIDI 4");
        EXPECT_NE(FirstTrack(3), nullptr);
    }
}

TEST_F(MIDIFileImportTest, AChannelWhoseSlotHasATrackKeepsItsInstrument)
{
    cInstrument* kept = Place(other, 2, "Keys");
    // The track has no parts yet: its mere presence is enough to keep the instrument, and the
    // import adds its part to it and makes no second track.
    AddTrack(2);
    auto song = std::make_unique<cMIDIFileSong>();
    song->AddNote(2, 0, 60, 100, 10);
    Import(std::move(song));
    EXPECT_EQ(slots.GetInstrument(2), kept);
    EXPECT_STREQ(kept->GetName(), "Keys");
    EXPECT_EQ(Tracks().GetCount(), 1);
    EXPECT_EQ(FirstTrack(2)->GetPartCount(), 1);
}

// Only the project keeps the desk's channels in step with the slots: with
// none open, the new track plays the instrument the slot holds, which is
// neither destroyed nor replaced.
TEST_F(MIDIFileImportTest, WithoutAProjectTheSlotKeepsItsInstrument)
{
    cInstrument* kept = Place(other, 2, "Keys");
    // A new instrument for this channel would come from kest, as the song gives no instrument
    // name. An unchanged count therefore shows that none was made.
    const int made = int(kest->GetInstruments().GetCount());
    SetMIDIFileProjectHost(nullptr);
    auto song = std::make_unique<cMIDIFileSong>();
    song->AddNote(2, 0, 60, 100, 10);
    Import(std::move(song));
    EXPECT_EQ(slots.GetInstrument(2), kept);
    EXPECT_STREQ(kept->GetName(), "Keys");
    EXPECT_EQ(int(kest->GetInstruments().GetCount()), made);
    ASSERT_NE(FirstTrack(2), nullptr);
    EXPECT_EQ(FirstTrack(2)->GetPartCount(), 1);
}

// The presets the project-load fallback applies: the channel's first bank
// select LSB and program, and its track name.
TEST_F(MIDIFileImportTest, ApplyingPresetsSendsTheFirstBankAndProgramAndNamesTheInstrument)
{
    for (bool apply : {false, true})
    {
        Tracks().Clear();
        slots.SetSlot(4, nullptr, true);
        auto song = std::make_unique<cMIDIFileSong>();
        // Bank 3 and program 5 at time 0 should be sent as 3 * 256 + 5 = 773. The later pair, bank
        // 9 and program 7, must not replace them.
        song->AddController(4, 0, 32, 3);
        song->AddProgram(4, 0, 5);
        song->AddController(4, 10, 32, 9); // not the first
        song->AddProgram(4, 10, 7);
        song->AddNote(4, 20, 60, 100, 10);
        song->channels[4].trackName.AssignCStr("Lead");
        Import(std::move(song), apply);
        auto* instrument = static_cast<cTestInstrument*>(slots.GetInstrument(4));
        ASSERT_NE(instrument, nullptr);
        cTestInstrumentModule& module = instrument->Module();
        // Draining comes before collecting, so that the events sent to the module are there to be
        // counted. The array has room for four, so a second preset would be noticed.
        module.DrainEvents();
        cAudioEvent sent[4];
        const int count = module.Collect(kAudioEventSetIntParam, sent, 4);
        if (!apply)
        {
            EXPECT_EQ(count, 0);
            // Without presets the track name is ignored too, and the instrument keeps its numbered
            // name.
            EXPECT_STREQ(instrument->GetName(), "MIDI 5");
            continue;
        }
        ASSERT_EQ(count, 1);
        EXPECT_EQ(sent[0].slot, 4);
        EXPECT_EQ(sent[0].wordA, 1u);
        EXPECT_EQ(sent[0].GetIntValue(), 3 * 256 + 5);
        EXPECT_STREQ(instrument->GetName(), "Lead");
    }
}

// The desk in slot 0 is never replaced, renamed or sent a preset. Channel 1
// with notes is an instrument's part: it goes whole to an instrument of its
// own in the first free slot, its volume, pan and bends with its notes, so
// that none of them moves the master.
TEST_F(MIDIFileImportTest, ChannelOneWithNotesGoesWholeToAnInstrumentBesideTheDesk)
{
    UseDeskMasterVolume();
    cInstrument* desk = Place(mixer, 0, "Mixer");
    // Slot 1 has an instrument but no track and still does not count as free. Slot 2 goes to the
    // file's own channel 3, which leaves slot 3 as the first free one.
    Place(kest, 1, "Bass");
    auto song = std::make_unique<cMIDIFileSong>();
    song->AddController(0, 0, 32, 1);
    song->AddProgram(0, 0, 2);
    song->AddController(0, 0, 7, 105);
    song->AddNote(0, 0, 60, 100, 10);
    song->AddController(0, 5, 10, 64);
    song->AddPitchBend(0, 6, 8192);
    song->AddController(0, 900, 7, 0); // the closing fade
    song->AddNote(2, 0, 50, 100, 10);  // slot 2 is taken by the file
    song->channels[0].trackName.AssignCStr("Piano");
    Import(std::move(song), true);
    EXPECT_EQ(slots.GetInstrument(0), desk);
    EXPECT_STREQ(desk->GetName(), "Mixer");
    cTestInstrumentModule& deskModule = static_cast<cTestInstrument*>(desk)->Module();
    deskModule.DrainEvents();
    cAudioEvent sent[2];
    EXPECT_EQ(deskModule.Collect(kAudioEventSetIntParam, sent, 2), 0) << "no preset for the desk";
    EXPECT_EQ(FirstTrack(0), nullptr) << "nothing of the channel reaches the master";

    auto* notes = static_cast<cTestInstrument*>(slots.GetInstrument(3));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->GetPackage(), kest);
    EXPECT_STREQ(notes->GetName(), "Piano");
    ASSERT_NE(FirstTrack(3), nullptr);
    // Controller 7 lands in parameter slot 1, from kest's map, and not in slot 3 of the desk's.
    // Bank and program are missing from the events because they are sent as the preset, 1 * 256 +
    // 2 = 258. The bend of 8192 is the centre and is stored as 0.
    EXPECT_EQ(Events(FirstTrack(3)->GetFirstPart()), (std::vector<sStored>{
                                                         {true, 0, 105, 0, 1, 16},
                                                         {false, 0, 60, 100, 0, 10},
                                                         {true, 5, 64, 0, 2, 16},
                                                         {true, 6, 0, 0, 0, 16},
                                                         {true, 900, 0, 0, 1, 16},
                                                     }));
    notes->Module().DrainEvents();
    ASSERT_EQ(notes->Module().Collect(kAudioEventSetIntParam, sent, 2), 1);
    EXPECT_EQ(sent[0].GetIntValue(), 258);
}

// Channel 1 without notes is the desk's own automation, as an export writes
// it: the desk keeps it. With notes but no free slot it goes nowhere.
TEST_F(MIDIFileImportTest, OnlyAChannelOneWithoutNotesReachesTheDesk)
{
    UseDeskMasterVolume();
    for (bool withNotes : {false, true})
    {
        SCOPED_TRACE(withNotes);
        Tracks().Clear();
        Place(mixer, 0, "Mixer");
        // With every slot from 1 up occupied, notes on channel 1 have nowhere to go. The count is
        // taken after this loop, so that it covers just what the import makes.
        for (int32_t slot = 1; slot < cInstrumentSlotTable::kSlotCount; ++slot)
            Place(kest, slot, "Taken");
        const int instruments = int(kest->GetInstruments().GetCount());
        auto song = std::make_unique<cMIDIFileSong>();
        song->AddController(0, 0, 7, 90);
        if (withNotes)
            song->AddNote(0, 0, 60, 100, 10);
        Import(std::move(song));
        EXPECT_EQ(int(kest->GetInstruments().GetCount()), instruments) << "no instrument made";
        if (withNotes)
        {
            // The volume event is dropped together with the note: handing it to the desk alone
            // would move the master.
            EXPECT_EQ(FirstTrack(0), nullptr);
            continue;
        }
        ASSERT_NE(FirstTrack(0), nullptr);
        EXPECT_EQ(Events(FirstTrack(0)->GetFirstPart()), (std::vector<sStored>{{true, 0, 90, 0, 3, 16}}));
    }
}

TEST_F(MIDIFileImportTest, WithSixtyFourTracksAChannelLeavesItsSlotAlone)
{
    cInstrument* kept = Place(other, 5, "Strings");
    // The 64 tracks are spread over slots 1 to 4, so slot 5 has an instrument but no track, and
    // the import would need a 65th.
    for (int i = 0; i < cTrackList::kMaxTracks; ++i)
        ASSERT_NE(AddTrack(1 + i % 4), nullptr);
    const int instruments = int(kest->GetInstruments().GetCount());
    auto song = std::make_unique<cMIDIFileSong>();
    song->AddNote(5, 0, 60, 100, 10);
    Import(std::move(song));
    EXPECT_EQ(slots.GetInstrument(5), kept);
    EXPECT_EQ(FirstTrack(5), nullptr);
    EXPECT_EQ(int(kest->GetInstruments().GetCount()), instruments) << "the new instrument is destroyed";
}

TEST_F(MIDIFileImportTest, WithoutAnyInstrumentToMakeTheSlotKeepsItsOwn)
{
    // No package is left to make an instrument from, yet the import still succeeds: the slot stays
    // empty and the notes get a track.
    packages.DeleteAll();
    auto song = std::make_unique<cMIDIFileSong>();
    song->AddNote(6, 0, 60, 100, 10);
    Import(std::move(song));
    EXPECT_EQ(slots.GetInstrument(6), nullptr);
    ASSERT_NE(FirstTrack(6), nullptr) << "the notes are kept on a track";
    EXPECT_EQ(FirstTrack(6)->GetPartCount(), 1);
}

TEST_F(MIDIFileImportTest, PartsStopAtTheSongsLimits)
{
    // 1000 parts in the song: nothing more is made.
    cTrack* full = AddTrack(9);
    // 999 parts leave room for one more. They end at 255744, so the import starts at 250 * 1024 =
    // 256000. Its first part of seven bars fits, and the second, with 75 notes, is left out.
    for (int i = 0; i < 999; ++i)
        AddPart(full, i * 256, 256);
    Import(EvenNotes(600, 8)); // from the bar after 999 x 256
    EXPECT_EQ(Parts(FirstTrack(1)), (std::vector<tPart>{{250 * 1024, 7168, 525}}));

    // Nothing at or past tick 512000; a part reaching past it is cut there.
    Tracks().Clear();
    sequencer.SetBeatsPerBar(3);
    const auto oneBar = [] {
        auto song = std::make_unique<cMIDIFileSong>();
        for (int32_t time : {0, 300, 600})
            song->AddNote(1, time, 60, 100, 4);
        return song;
    };
    AddPart(AddTrack(9), 0, 511000);
    Import(oneBar()); // a bar of 768 from 511488, cut to 512
    EXPECT_EQ(Parts(FirstTrack(1)), (std::vector<tPart>{{511488, 512, 2}}));
    Tracks().Clear();
    // The next bar line is now 667 * 768 = 512256, already past the limit, so no part is made at
    // all.
    AddPart(AddTrack(9), 0, 511600);
    Import(oneBar()); // from 512256
    EXPECT_EQ(Parts(FirstTrack(1)), std::vector<tPart>{});
}

// What the song has no room for is said with the numbers a user can check:
// the bars of the file that came in, or the events the reader took and how
// far into the file they reach, whichever limit the file met first; notes
// lost to the song's other limits are counted.
TEST_F(MIDIFileImportTest, WhatTheSongHasNoRoomForIsSaidWithItsNumbers)
{
    struct sCase
    {
        const char* what;
        std::vector<uint8_t> file;
        int32_t beatsPerBar;
        int32_t songTicks; // a part of the song before the import
        const char* said;
        int32_t notesImported;
    };
    // The file is in 4/4 whatever the song's metre is. Its last note ends at tick 855044, which
    // falls in bar 836 of 1024 ticks or bar 1114 of 768. The limit of 512000 ticks holds 500 or
    // 666 whole bars.
    const std::vector<uint8_t> long836 = MIDIFileOfShortNotes(836, 1);
    const sCase cases[] = {
        {"836 bars", long836, 4, 0, "Imported bars 1-500 of 836: a song holds at most 500 bars at this metre.", 500},
        {"836 bars of 4/4 in 3/4", long836, 3, 0,
         "Imported bars 1-666 of 1114: a song holds at most 666 bars at this metre.", 500},
        {"after a song of 200 bars", long836, 4, 200 * 1024,
         "Imported bars 1-300 of 836: a song holds at most 500 bars at this metre.", 300},
        {"51,201 events", MIDIFileOfShortNotes(200, 128), 4, 0,
         "Imported the first 32,768 events of 51,201 (to 4:16 of 6:40).", 16384},
        {"all of it", MIDIFileOfShortNotes(499, 1), 4, 0, "", 499},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Tracks().Clear();
        sequencer.SetBeatsPerBar(c.beatsPerBar);
        if (c.songTicks > 0)
            AddPart(AddTrack(9), 0, c.songTicks);
        auto song = std::make_unique<cMIDIFileSong>();
        // The reader returns 0 on success. The case of 51,201 events is 25,600 notes on and off
        // plus the end marker. The first 32,768 make 16,384 notes of 8 ticks each, which is 512
        // beats, or 4:16 at 120 BPM.
        ASSERT_EQ(ReadMIDISong(c.file, *song), 0);
        cMIDIFileImportReport report;
        ASSERT_TRUE(ImportMIDIFileSong(song.release(), false, &report));
        cGenStringFixed<256> said;
        // Describe() returns false and leaves the text empty when everything came in, as with 499
        // bars.
        EXPECT_EQ(report.Describe(said), c.said[0] != 0);
        EXPECT_STREQ(said.CStr(), c.said);
        EXPECT_EQ(report.notesImported, c.notesImported);
    }

    // A song of 1000 parts takes no more: the notes are counted.
    Tracks().Clear();
    sequencer.SetBeatsPerBar(4);
    cTrack* full = AddTrack(9);
    for (int i = 0; i < 999; ++i)
        AddPart(full, i * 256, 256);
    cMIDIFileImportReport report;
    ASSERT_TRUE(ImportMIDIFileSong(EvenNotes(600, 8).release(), false, &report));
    cGenStringFixed<256> said;
    EXPECT_TRUE(report.Describe(said));
    // The 75 notes of the second part are lost to the limit on parts, not to the length of the
    // song, so the message counts notes and not bars.
    EXPECT_STREQ(said.CStr(), "Imported 525 of 600 notes: the song has no room for the rest.");
}

TEST_F(MIDIFileImportTest, LoadingReadsTheFileOrSaysWhyNot)
{
    cGenString error;
    EXPECT_EQ(LoadMIDIFile("Missing.mid", error), nullptr);
    EXPECT_STREQ(error.CStr(), "Could not open file.");

    {
        // The text begins like a MIDI header, so the file opens and the refusal has to come from
        // reading what follows.
        std::ofstream(DocPath("Garbage.mid"), std::ios::binary) << "MThd garbage";
    }
    EXPECT_EQ(LoadMIDIFile("Garbage.mid", error), nullptr);
    EXPECT_STREQ(error.CStr(), "Could not read this MIDI file.");

    cMIDIFileSong written;
    written.tempo = 100.0f;
    written.AddNote(2, 256, 64, 80, 128);
    const std::vector<uint8_t> bytes = WriteMIDISong(written);
    ASSERT_FALSE(bytes.empty());
    {
        // Binary mode keeps the bytes as they are; text mode would change line-feed bytes on
        // Windows.
        std::ofstream(DocPath("Song.mid"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::unique_ptr<cMIDIFileSong> song(LoadMIDIFile("Song.mid", error));
    ASSERT_NE(song, nullptr) << error.CStr();
    // 100 BPM is exactly 600000 microseconds a beat, so the tempo survives the file without
    // rounding.
    EXPECT_FLOAT_EQ(song->tempo, 100.0f);
    ASSERT_EQ(song->channels[2].events.size(), 1u);
    EXPECT_EQ(song->channels[2].events[0].time, 256);
    EXPECT_EQ(song->channels[2].events[0].length, 128);
}
} // namespace
