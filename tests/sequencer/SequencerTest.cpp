/*
 * Drives the sequencer from the test's own thread, one audio block at a time, and checks the
 * transport, the clicks and the events that reach the test instruments. Tests act either by
 * calling the sequencer directly or by posting events, which wait in a queue until the next block
 * with a usable sample rate. Results are read from the shared gTransport, from the copy
 * AdvanceBlock returns, or through Take, which also empties the instrument's record, so it is
 * called first to discard what the setup sent. At 120 BPM and 44100 Hz a beat is 256 ticks or
 * 22050 frames, so a block of 128 frames covers about 1.5 ticks; most expected positions follow
 * from that.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <vector>

#include "SequencerFixture.h"
#include "sequencer/PatternTable.h"
#include "sequencer/QuantizeSettings.h"

namespace
{
using cSequencerTest = cSequencerFixture;

// Builds a live note-on. The note is stored twice, through SetNote and in the low byte of wordB,
// and flags lets a test mark the event as an audition.
cAudioEvent NoteOn(uint8_t slot, uint8_t note, uint32_t flags = 0)
{
    cAudioEvent event;
    event.type = kAudioEventNoteOn;
    event.slot = slot;
    event.flags = flags;
    event.SetNote(note, 100);
    event.wordB = 0x03000000u | note;
    return event;
}

// A parameter change as the sequencer takes it from its queue: the id in wordA, the value in
// wordB. A negative value keeps its bit pattern through the cast to unsigned.
cAudioEvent SetInt(uint32_t id, int32_t value)
{
    cAudioEvent event;
    event.type = kAudioEventSetIntParam;
    event.wordA = id;
    event.wordB = static_cast<uint32_t>(value);
    return event;
}

// Keeps the order of arrival and skips the other event types, so comparing the result with a list
// checks which notes sounded, how many and in what order.
std::vector<int> NoteOns(const std::vector<cAudioEvent>& events)
{
    std::vector<int> notes;
    for (const cAudioEvent& event : events)
        if (event.type == kAudioEventNoteOn)
            notes.push_back(event.GetNote());
    return notes;
}
} // namespace

TEST_F(cSequencerTest, ANewSongIsFourFourAtOneTwentyWithAFourBarLoop)
{
    // Constructing the fixture's sequencer is enough to make it the instance that GetInstance
    // returns.
    EXPECT_EQ(cSequencer::GetInstance(), &sequencer);
    EXPECT_EQ(gTransport.state, cTransport::kStopped);
    EXPECT_EQ(gTransport.tempo, 120.0f);
    EXPECT_EQ(gTransport.beatsPerBar, 4);
    // Four beats of 256 ticks; the loop end of 4096 below is four such bars.
    EXPECT_EQ(gTransport.ticksPerBar, 1024);
    EXPECT_EQ(gTransport.loopOn, 1);
    EXPECT_EQ(gTransport.loopStart, 0);
    EXPECT_EQ(gTransport.loopEnd, 4096);
    EXPECT_EQ(gTransport.metronomeMode, 1);
    EXPECT_EQ(gTransport.metronomeLevel, 0.7f);
    EXPECT_EQ(gTransport.countInBars, 1);
    EXPECT_EQ(gRecordQuantizeSettings.interval, cQuantizeSettings::kInterval16th);
    // A sixteenth in ticks, a quarter of the 256 ticks of a beat.
    EXPECT_EQ(gGridQuantizeGrid.interval, 64.0f);
    EXPECT_EQ(sequencer.GetTrackList()->GetCount(), 0);
    EXPECT_EQ(sequencer.GetEventCapacity(), 64u);
}

// Play with a bar of count-in at 120 BPM: clicks on the four beats before the
// downbeat whatever the metronome mode; the downbeat block plays, and clicks
// only when the metronome sounds while playing.
TEST_F(cSequencerTest, PlayWithACountInClicksEachBeatThenPlays)
{
    for (int32_t mode : {0, 1, 2})
    {
        // The previous round ends with the song playing, so each mode needs a new song to start
        // from a stop. NewSong also resets the mode, which is why the mode is set after it.
        sequencer.NewSong();
        gTransport.metronomeMode = mode;
        sequencer.Play(1);
        ASSERT_EQ(gTransport.state, cTransport::kPlayCountIn);
        // A bar is 4 x 22050 = 88200 frames and the counter starts one frame before that, while
        // the clock in ticks still reads exactly one bar, -1024.
        EXPECT_EQ(gTransport.clockCounter, -88201);
        EXPECT_EQ(gTransport.clock, -1024);
        std::vector<int> clicks;
        std::vector<int32_t> clicksAt;
        // -1 means the downbeat has not been reached; 0 cannot serve, as it is the valid result of
        // a downbeat block without a click.
        int downbeatClick = -1;
        // The blocks average 110 frames, so 1000 of them give 110000, more than the 88201 of the
        // count-in. The limit keeps a transport that never starts from hanging the test.
        for (int block = 0; block < 1000 && downbeatClick < 0; ++block)
        {
            const int click = ClickOfBlock(NextBlockFrames());
            if (gTransport.state == cTransport::kPlaying)
                downbeatClick = click;
            else if (click)
            {
                clicks.push_back(click);
                clicksAt.push_back(gTransport.clock);
            }
        }
        EXPECT_EQ(clicks, (std::vector<int>{72, 60, 60, 60})) << "mode " << mode;
        ASSERT_EQ(clicksAt.size(), 4u);
        // The second beat lies at -768. The clock is read after the block that clicked, which
        // reaches at most about 1.5 ticks past the beat, hence -767 or -766.
        EXPECT_GT(clicksAt[1], -768);
        EXPECT_LE(clicksAt[1], -766);
        EXPECT_EQ(downbeatClick, mode == 2 ? 72 : 0) << "mode " << mode;
        // During the count-in the clock runs below zero while the position waits; once playing
        // starts the two agree.
        EXPECT_EQ(gTransport.clock, gTransport.position);
    }
}

TEST_F(cSequencerTest, RecordFromAStopStartsAtTheBarAfterTheCountIn)
{
    sequencer.SetLoopEnabled(false);
    sequencer.SetPosition(1500);
    sequencer.Record();
    // 1500 lies in the second bar, 1024 to 2048, so recording goes back to that bar's first tick.
    EXPECT_EQ(gTransport.position, 1024);
    EXPECT_EQ(gTransport.state, cTransport::kRecordCountIn);
    const int32_t session = sequencer.GetRecordSessionId();
    for (int block = 0; block < 1000 && gTransport.state != cTransport::kRecording; ++block)
        sequencer.AdvanceBlock(kRate, NextBlockFrames());
    EXPECT_EQ(gTransport.state, cTransport::kRecording);
    // The count-in does not open a session: the id read during it is still the old one, and it
    // goes up by one when recording itself begins.
    EXPECT_EQ(sequencer.GetRecordSessionId(), session + 1);
    EXPECT_EQ(sequencer.GetRecordWindowStart(), 1024);
    EXPECT_EQ(sequencer.GetRecordWindowEnd(), 2048);

    sequencer.Stop();
    // With no bars to count, Record enters the recording state at once, without a block being
    // advanced. 3000 lies in the third bar, which starts at 2048.
    gTransport.countInBars = 0;
    sequencer.SetPosition(3000);
    sequencer.Record();
    EXPECT_EQ(gTransport.state, cTransport::kRecording) << "no count-in";
    EXPECT_EQ(gTransport.position, 2048);
}

TEST_F(cSequencerTest, RecordSessionsAreNumberedOneToOneHundredTwentySeven)
{
    gTransport.countInBars = 0;
    std::vector<int32_t> ids;
    // 130 rounds are enough to pass the wrap: ids[i] is i + 2 up to ids[125] = 127, then comes 1
    // and not 0, and ids[127] is 2 again.
    for (int i = 0; i < 130; ++i)
    {
        sequencer.Record();
        ids.push_back(sequencer.GetRecordSessionId());
        sequencer.Stop();
    }
    EXPECT_EQ(ids[0], 2);
    EXPECT_EQ(ids[125], 127);
    EXPECT_EQ(ids[126], 1);
    EXPECT_EQ(ids[127], 2);

    // Entering recording again while the session is open starts no new one.
    sequencer.SetState(cTransport::kRecordCountIn);
    sequencer.SetState(cTransport::kRecording);
    const int32_t id = sequencer.GetRecordSessionId();
    // Going from recording to the metronome's count-in without a stop leaves the session open, so
    // the id must survive the return to recording.
    sequencer.SetState(cTransport::kMetronomeCountIn);
    sequencer.SetState(cTransport::kRecording);
    EXPECT_EQ(sequencer.GetRecordSessionId(), id);
}

// The loop wraps once in the block that reaches its end: what lies before the
// end is played, the tracks jump back, and the overshoot carries over.
TEST_F(cSequencerTest, TheLoopWrapsWithItsOvershoot)
{
    cTrack* track = AddTrack(0);
    // The notes are numbered from 60 in the order given: 2 is 60, 4000 is 61, 4095 is 62 and 4097
    // is 63. The part runs to 8192, past the loop end at 4096, so 63 would sound if the block were
    // not cut there.
    AddPrivatePart(track, 0, 8192, {2, 4000, 4095, 4097});
    sequencer.SetPosition(4000);
    sequencer.Play(0);
    Take(0);
    // Taking the difference of two converted positions, rather than converting 100 ticks, makes
    // the block end on the sample of tick 4100 whatever the rounding. The position after the wrap
    // is then 4100 - 4096 = 4.
    const int32_t frames = sequencer.SamplesFromTicks(4100) - sequencer.SamplesFromTicks(4000);
    sequencer.AdvanceBlock(kRate, frames);
    EXPECT_EQ(gTransport.position, 4);
    EXPECT_EQ(gTransport.samplePosition, sequencer.SamplesFromTicks(4));
    const std::vector<cAudioEvent> block = Take(0);
    EXPECT_EQ(NoteOns(block), (std::vector<int>{61, 62})) << "the events up to 4095, not the one past the end";
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(block.back().type, kAudioEventReloadParams) << "the tracks were re-located";
    // The transport already stands at 4, but the tracks wait at the loop start. The next block
    // therefore still plays the note at tick 2, which the overshoot would otherwise have skipped.
    EXPECT_EQ(track->GetPositionInLoop(), 0);
    sequencer.AdvanceBlock(kRate, 128);
    EXPECT_EQ(NoteOns(Take(0)), (std::vector<int>{60}));
}

// Each block's transport says where its clock began, on the timeline the
// block ends on: where the last block ended while the clock runs on, and
// where the song went on from after a jump (a locate, the loop's wrap, the
// downbeat after a count-in), so what starts on the block's first frame
// knows its tick.
TEST_F(cSequencerTest, EachBlockTellsWhereItsClockBegan)
{
    sequencer.SetLoopRange(0, 4096);
    sequencer.SetLoopEnabled(true);
    // Even while stopped the clock moves, so the block must begin where the clock stood before the
    // call.
    const int32_t stopped = gTransport.clock;
    cTransportState block = sequencer.AdvanceBlock(kRate, 128);
    EXPECT_EQ(block.blockStartClock, stopped);
    EXPECT_GT(block.clock, stopped);

    sequencer.SetPosition(1000);
    sequencer.Play(0);
    block = sequencer.AdvanceBlock(kRate, 128);
    EXPECT_EQ(block.blockStartClock, 1000);
    const int32_t end = block.clock;
    block = sequencer.AdvanceBlock(kRate, 92);
    EXPECT_EQ(block.blockStartClock, end) << "the clock ran on";

    sequencer.SetPosition(3001);
    block = sequencer.AdvanceBlock(kRate, 128);
    EXPECT_EQ(block.blockStartClock, 3001) << "a locate";

    // A loop start other than 0 tells a jump to the loop's start from a plain reset to zero. From
    // 4095 a block of 128 frames goes about 1.5 ticks, enough to cross 4096.
    sequencer.SetLoopRange(100, 4096);
    sequencer.SetPosition(4095);
    block = sequencer.AdvanceBlock(kRate, 128);
    EXPECT_GE(block.clock, 100);
    EXPECT_EQ(block.blockStartClock, 100) << "the loop's wrap";

    sequencer.Stop();
    sequencer.SetPosition(1024);
    sequencer.Record();
    ASSERT_EQ(gTransport.state, cTransport::kRecordCountIn);
    int32_t previous = gTransport.clock;
    while (gTransport.state == cTransport::kRecordCountIn)
    {
        block = sequencer.AdvanceBlock(kRate, 128);
        // The block that ends the count-in has already left this state and is not compared with
        // previous: its start is given on the song's timeline, 1024, and not on the count-in's
        // negative clock.
        if (block.state == cTransport::kRecordCountIn)
        {
            EXPECT_EQ(block.blockStartClock, previous);
        }
        previous = block.clock;
    }
    EXPECT_EQ(block.blockStartClock, 1024) << "the downbeat after the count-in";
    EXPECT_GT(block.clock, 1024);
}

TEST_F(cSequencerTest, TurningTheLoopOnOrMovingItsEndBeforeThePositionJumpsToItsStart)
{
    sequencer.SetLoopEnabled(false);
    // The loop is now 1024 to 4096, the end being that of a new song, so 5000 lies beyond it and
    // turning the loop on has to move the position.
    sequencer.SetLoopStart(1024);
    sequencer.SetPosition(5000);
    sequencer.SetLoopEnabled(true);
    EXPECT_EQ(gTransport.position, 1024);
    sequencer.SetPosition(3000);
    sequencer.SetLoopEnd(2048);
    EXPECT_EQ(gTransport.position, 1024);
    // 2000 lies before the new end of 3072, so moving the end leaves the position alone.
    sequencer.SetPosition(2000);
    sequencer.SetLoopEnd(3072);
    EXPECT_EQ(gTransport.position, 2000);
}

TEST_F(cSequencerTest, PlayingPastTheSongEndStopsThere)
{
    sequencer.SetLoopEnabled(false);
    sequencer.SetPosition(511990);
    sequencer.Play(0);
    // Twenty blocks of 128 frames cover about 29 ticks, enough to go from 511990 past the song
    // end. The position must then be the end exactly, without the overshoot of the last block.
    for (int block = 0; block < 20 && gTransport.state != cTransport::kStopped; ++block)
        sequencer.AdvanceBlock(kRate, 128);
    EXPECT_EQ(gTransport.state, cTransport::kStopped);
    EXPECT_EQ(gTransport.position, cSequencer::kSongEnd);
}

TEST_F(cSequencerTest, TimeSignatureAndTempoAreClamped)
{
    // Beats are held to 1 to 7, and the three values derived from them must follow: 3 beats give
    // 768 ticks a bar and 1/768 bar per tick.
    const struct
    {
        int32_t beats;
        int32_t expected;
    } signatures[] = {{0, 1}, {9, 7}, {3, 3}, {-4, 1}, {7, 7}};
    for (const auto& s : signatures)
    {
        sequencer.SetBeatsPerBar(s.beats);
        EXPECT_EQ(gTransport.beatsPerBar, s.expected) << s.beats;
        EXPECT_EQ(gTransport.ticksPerBar, s.expected * 256);
        EXPECT_EQ(gTransport.ticksPerBarFloat, float(s.expected * 256));
        EXPECT_FLOAT_EQ(gTransport.barsPerTick, 1.0f / float(s.expected * 256));
    }
    // Tempos are held to 40 to 240. NaN compares false with everything, so a clamp that only
    // replaces values found too low or too high would let it through; here it must end at the
    // lower limit.
    const struct
    {
        float bpm;
        float expected;
    } tempos[] = {{10.0f, 40.0f}, {300.0f, 240.0f}, {99.5f, 99.5f}, {std::nanf(""), 40.0f}};
    for (const auto& t : tempos)
    {
        sequencer.SetTempo(t.bpm);
        EXPECT_EQ(gTransport.tempo, t.expected) << t.bpm;
    }
}

TEST_F(cSequencerTest, ATempoChangeKeepsTheTickPosition)
{
    sequencer.SetPosition(2560);
    EXPECT_EQ(gTransport.samplePosition, 220500); // 10 beats at 120 BPM
    sequencer.SetTempo(60.0f);
    EXPECT_EQ(gTransport.position, 2560);
    // At 60 BPM a beat lasts 44100 frames, so the same ten beats take twice the samples.
    EXPECT_EQ(gTransport.samplePosition, 441000);
    EXPECT_EQ(sequencer.TicksFromSamples(441000), 2560);
}

TEST_F(cSequencerTest, AChangeOfSampleRateRescalesTheCounters)
{
    sequencer.SetLoopEnabled(false);
    sequencer.SetPosition(2560);
    // A block of no frames applies the new rate without moving the song: ten beats of 24000 frames
    // are 240000.
    sequencer.AdvanceBlock(48000, 0);
    EXPECT_EQ(gTransport.sampleRate, 48000);
    EXPECT_EQ(gTransport.samplePosition, 240000);
    EXPECT_EQ(sequencer.TicksFromSamples(240000), 2560);
}

// A block at a rate of 0 or below would divide by it: it changes nothing.
TEST_F(cSequencerTest, ABlockWithoutASampleRateLeavesTheTransportAlone)
{
    cTrack* track = AddTrack(0);
    AddPrivatePart(track, 0, 4096, {10});
    sequencer.Play(0);
    sequencer.AdvanceBlock(kRate, 128);
    // Posted before the blocks with bad rates: were one of them to handle the queue, the position
    // would jump to 3000 and the checks below would fail.
    sequencer.PostEvent(SetInt(cSequencer::kParamPosition, 3000));
    const int32_t position = gTransport.position, samples = gTransport.samplePosition;
    const int32_t counter = gTransport.clockCounter, clock = gTransport.clock;
    for (int32_t rate : {0, -1, -44100, INT_MIN})
    {
        sequencer.AdvanceBlock(rate, 128);
        EXPECT_EQ(gTransport.position, position) << rate;
        EXPECT_EQ(gTransport.samplePosition, samples) << rate;
        EXPECT_EQ(gTransport.clockCounter, counter) << rate;
        EXPECT_EQ(gTransport.clock, clock) << rate;
        EXPECT_EQ(gTransport.sampleRate, kRate) << rate;
        EXPECT_EQ(gTransport.state, cTransport::kPlaying) << rate;
    }
    EXPECT_TRUE(sequencer.HasPendingEvents()) << "events wait for a real block";
}

TEST_F(cSequencerTest, StoppedTheClockRunsOnAndWrapsAfterAThousandBars)
{
    sequencer.AdvanceBlock(kRate, 128);
    sequencer.AdvanceBlock(kRate, 92);
    // 128 + 92 frames, about 2.5 ticks, counted although the song position does not move.
    EXPECT_EQ(gTransport.clockCounter, 220);
    EXPECT_EQ(gTransport.clock, sequencer.TicksFromSamples(220));
    EXPECT_EQ(gTransport.position, 0);
    // The counter is set 100 frames before the wrap at 1024 bars of 88200 frames, so a block of
    // 128 leaves 128 - 100 = 28: the remainder is kept, not dropped.
    gTransport.clockCounter = 2 * kRate * 1024 - 100; // 1024 bars of two seconds
    sequencer.AdvanceBlock(kRate, 128);
    EXPECT_EQ(gTransport.clockCounter, 28);
}

TEST_F(cSequencerTest, MuteAndSolo)
{
    cTrack* a = AddTrack(0);
    cTrack* b = AddTrack(0);
    cTrack* c = AddTrack(1);
    // Tracks are addressed by their index in the list, here the order of insertion: a is 0, b is 1
    // and c is 2. Solo works across slots, so c in slot 1 is affected by a and b in slot 0.
    sequencer.SetTrackMuteSolo(2, cTrack::kMute);
    EXPECT_FALSE(c->IsAudible());
    sequencer.SetTrackMuteSolo(0, cTrack::kSolo);
    EXPECT_TRUE(a->IsAudible());
    EXPECT_FALSE(b->IsAudible());
    EXPECT_FALSE(c->IsAudible());
    EXPECT_EQ(sequencer.GetSoloCount(), 1);
    sequencer.SetTrackMuteSolo(1, cTrack::kSolo);
    EXPECT_TRUE(b->IsAudible());
    sequencer.SetTrackMuteSolo(0, cTrack::kNormal);
    EXPECT_FALSE(a->IsAudible()) << "another track is still in solo";
    sequencer.SetTrackMuteSolo(1, cTrack::kNormal);
    EXPECT_TRUE(a->IsAudible());
    EXPECT_TRUE(b->IsAudible());
    EXPECT_FALSE(c->IsAudible()) << "muted throughout";
    EXPECT_EQ(sequencer.GetSoloCount(), 0);

    // A soloed track removed: the rest play again.
    sequencer.SetTrackMuteSolo(1, cTrack::kSolo);
    // RemoveTrack hands the track back to the caller, who must delete it. The track leaves while
    // in solo, so the solo count has to drop with it or the others would stay silent.
    delete sequencer.RemoveTrack(1);
    EXPECT_TRUE(a->IsAudible());
    EXPECT_EQ(sequencer.GetSoloCount(), 0);
}

// Live input reaches the selected track of the event's slot; auditions,
// transport messages and slots without tracks are dropped.
TEST_F(cSequencerTest, LiveInputGoesToTheSlotsSelectedTrack)
{
    AddTrack(0);
    cTrack* selected = AddTrack(0);
    // Selects the second of the two tracks on slot 0; the first must receive nothing, as the last
    // check shows.
    sequencer.GetTrackList()->SelectChannelTrack(1);
    cAudioEvent transport;
    transport.type = kAudioEventMIDITransport;
    transport.slot = 0;
    // Only note 60 should arrive. 62 is dropped for its audition flag, 64, 65 and 66 because slots
    // 16, 255 and 3 have no track, and the transport message for its type, since its slot 0 does
    // have a selected track.
    const cAudioEvent events[] = {NoteOn(0, 60),  NoteOn(0, 62, kAudioEventFlagAudition),
                                  NoteOn(16, 64), NoteOn(255, 65),
                                  NoteOn(3, 66),  transport};
    for (const cAudioEvent& event : events)
        sequencer.PostEvent(event);
    sequencer.AdvanceBlock(kRate, 128);
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ(selected->GetHeldKeyCount(note), note == 60 ? 1 : 0) << note;
    EXPECT_EQ(sequencer.GetTrackList()->GetTrack(0)->GetHeldKeyCount(60), 0);
}

TEST_F(cSequencerTest, ParametersThroughEvents)
{
    sequencer.PostEvent(SetInt(cSequencer::kParamPosition, 2048));
    sequencer.PostEvent(SetInt(cSequencer::kParamEraseKeys, 5));
    sequencer.PostEvent(SetInt(cSequencer::kParamLoopStart, 512));
    sequencer.PostEvent(SetInt(cSequencer::kParamLoopEnd, 8192));
    // The event asks for a toggle and its value is not the new state: the loop of a new song is
    // on, so one event turns it off.
    sequencer.PostEvent(SetInt(cSequencer::kParamLoopToggle, 0));
    cAudioEvent tempo;
    tempo.type = kAudioEventSetFloatParam;
    tempo.wordA = cSequencer::kParamTempo;
    // A float travels as its bit pattern in the integer word; a numeric cast would not give back
    // 90.0.
    tempo.wordB = std::bit_cast<uint32_t>(90.0f);
    sequencer.PostEvent(tempo);
    sequencer.AdvanceBlock(kRate, 128);
    EXPECT_EQ(sequencer.GetParamInt(cSequencer::kParamPosition), 2048);
    // The 5 posted above reads back as 1, since the flag is stored as on or off.
    EXPECT_EQ(sequencer.GetParamInt(cSequencer::kParamEraseKeys), 1);
    EXPECT_EQ(sequencer.GetParamInt(cSequencer::kParamEraseAll), 0);
    EXPECT_EQ(sequencer.GetParamInt(cSequencer::kParamLoopStart), 512);
    EXPECT_EQ(sequencer.GetParamInt(cSequencer::kParamLoopEnd), 8192);
    EXPECT_EQ(sequencer.GetParamInt(cSequencer::kParamLoopOn), 0);
    EXPECT_EQ(sequencer.GetParamInt(cSequencer::kParamLoopToggle), 0);
    EXPECT_EQ(sequencer.GetParamFloat(cSequencer::kParamTempo), 90.0f);
    // The tempo is a float parameter, so asking for it as an integer gives 0, the same answer as
    // for the unknown id 99 below.
    EXPECT_EQ(sequencer.GetParamInt(cSequencer::kParamTempo), 0);
    EXPECT_EQ(sequencer.GetParamInt(99), 0);
    sequencer.PostEvent(SetInt(cSequencer::kParamState, cTransport::kPlaying));
    sequencer.AdvanceBlock(kRate, 128);
    EXPECT_EQ(sequencer.GetParamInt(cSequencer::kParamState), cTransport::kPlaying);
    EXPECT_EQ(gTransport.eraseKeys, 0) << "a transport change clears the erase flags";
}

// State 5 clicks one bar of count-in after another and never plays.
TEST_F(cSequencerTest, TheMetronomeCountInRepeatsItsBar)
{
    sequencer.SetPosition(3000);
    sequencer.SetState(cTransport::kMetronomeCountIn);
    std::vector<int> clicks;
    // Three bars of 88200 frames in blocks averaging 110, about 2405 blocks. Each bar must give
    // one 72 on its first beat and three 60s.
    for (int block = 0; block < 3 * 88200 / 110; ++block)
        if (const int click = ClickOfBlock(NextBlockFrames()))
            clicks.push_back(click);
    ASSERT_GE(clicks.size(), 12u);
    clicks.resize(12);
    EXPECT_EQ(clicks, (std::vector<int>{72, 60, 60, 60, 72, 60, 60, 60, 72, 60, 60, 60}));
    EXPECT_EQ(gTransport.state, cTransport::kMetronomeCountIn);
    // The count-in runs on the clock alone and leaves the song position where it was.
    EXPECT_EQ(gTransport.position, 3000);
}

TEST_F(cSequencerTest, StatesOutsideTheTransportAreRefused)
{
    // The flag shows whether a state change took place: an accepted change clears it, so it must
    // still be set after the refused ones.
    gTransport.eraseAll = 1;
    for (int32_t state : {-1, 6, 100})
    {
        sequencer.SetState(state);
        EXPECT_EQ(gTransport.state, cTransport::kStopped) << state;
    }
    EXPECT_EQ(gTransport.eraseAll, 1);
    sequencer.SetState(cTransport::kPlaying);
    EXPECT_EQ(gTransport.state, cTransport::kPlaying);
    EXPECT_EQ(gTransport.eraseAll, 0);
}

TEST_F(cSequencerTest, PlayingAndStoppingTellTheTracks)
{
    cTrack* track = AddTrack(0);
    // Both notes last 1000 ticks. One block covers about 1.5 ticks, so only the note at 0 starts,
    // and it is still sounding when Stop is called.
    AddPrivatePart(track, 0, 4096, {0, 100}, 1000);
    Take(0);
    sequencer.Play(0);
    sequencer.AdvanceBlock(kRate, 128);
    EXPECT_EQ(NoteOns(Take(0)), (std::vector<int>{60}));
    sequencer.Play(0); // already playing: nothing
    EXPECT_TRUE(Take(0).empty());
    sequencer.Stop();
    const std::vector<cAudioEvent> stopped = Take(0);
    // Stopping first releases the sounding note and then has the parameters reloaded. The note at
    // 100 never started, so there is no second note-off.
    ASSERT_EQ(stopped.size(), 2u);
    EXPECT_EQ(stopped[0].type, kAudioEventNoteOff);
    EXPECT_EQ(stopped[1].type, kAudioEventReloadParams);
    EXPECT_EQ(gTransport.position, 1) << "the position stays where it stopped";
}

TEST_F(cSequencerTest, ClearSongStopsAndEmptiesTheSong)
{
    cTrack* track = AddTrack(0);
    AddPrivatePart(track, 0, 4096, {0});
    sequencer.Play(0);
    sequencer.ClearSong();
    EXPECT_EQ(gTransport.state, cTransport::kStopped);
    EXPECT_EQ(sequencer.GetTrackList()->GetCount(), 0);
    // Clearing must empty the pattern as well as the track list: no events and no references may
    // be left in it.
    EXPECT_EQ(sequencer.GetPatternTable()->GetPattern(100)->count, 0);
    EXPECT_EQ(sequencer.GetPatternTable()->GetPattern(100)->referenceCount, 0);
}

TEST_F(cSequencerTest, PartPresetsAreReportedToTheirInstruments)
{
    // A package whose instrument notes what is reported.
    struct cReporting : cTestInstrument
    {
        using cTestInstrument::cTestInstrument;
        // Packs both arguments into one number, the kind above bit 16 and the id below, so the two
        // can be compared as a plain list.
        void AddUsedPreset(int32_t id, int32_t kind) override { reported.push_back(kind << 16 | id); }
        std::vector<int32_t> reported;
    };
    // Made with new and not by the package, so the test deletes it itself, while the instrument it
    // replaces, returned by SetSlot, goes back to the package that created it.
    cReporting* instrument = new cReporting(&package, 0);
    package.DestroyInstrument(slots.SetSlot(1, instrument, false));
    cTrack* track = AddTrack(1);
    cPatternInstance* first = AddPrivatePart(track, 0, 1024, {});
    // Without the program change bit a part reports nothing, as the second part shows. Here bit 16
    // gives kind 1 and the low bits id 0x0702; the third part has kind 0 and id 5, so its packed
    // value is just 5.
    first->programWord = cPatternInstance::kProgramChangeBit | (1u << 16) | 0x0702;
    AddPrivatePart(track, 1024, 1024, {});
    cPatternInstance* third = AddPrivatePart(track, 2048, 1024, {});
    third->programWord = cPatternInstance::kProgramChangeBit | 0x0005;
    sequencer.ReportPartPresets();
    EXPECT_EQ(instrument->reported, (std::vector<int32_t>{(1 << 16) | 0x0702, 5}));
    // The slot is emptied before the delete because the table outlives this test body and would
    // otherwise keep a pointer to a destroyed instrument.
    slots.SetSlot(1, nullptr, false);
    delete instrument;
}
