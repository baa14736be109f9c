/*
 * Tests the edit model's history: its limit of four steps, jumps, undo and redo, the backup, and
 * its ties to playback and recording. Most tests add events, rebuild the views, select and edit,
 * then compare event fields or whole patterns with what they were at a given step. Events are
 * often held by pointer across undo and redo, so these tests also rely on a changed event staying
 * the same object.
 */
#include <gtest/gtest.h>

#include <functional>

#include "PatternEditFixture.h"
#include "audio/AudioEvent.h"
#include "audio/Transport.h"
#include "base/CriticalSection.h"
#include "sequencer/RecordUndoJournal.h"
#include "sequencer/RecordingFixture.h"
#include "sequencer/TrackList.h"

namespace
{
using cAction = cPatternEditAction;
using cHistoryTest = cPatternEditTest;
} // namespace

TEST_F(cHistoryTest, AFifthEditDropsTheOldest)
{
    cPatternEvent* note = world.AddNote(1000, 60, 10);
    world.Rebuild();
    Select({note});
    for (int i = 0; i < 5; ++i)
        model.Move(10.0f);
    // Five moves of 10 take the note from 1000 to 1050, but only the last four are kept. Undoing
    // them stops at 1010, where the dropped first move had left the note.
    EXPECT_EQ(note->time, 1050);
    EXPECT_EQ(model.GetStepCount(), 4);
    EXPECT_EQ(model.GetCurrentStep(), 3);
    model.GoToHistoryStep(-1);
    EXPECT_EQ(note->time, 1010);
    EXPECT_FALSE(model.CanUndo());
    EXPECT_TRUE(model.CanRedo());
}

TEST_F(cHistoryTest, AnEditAfterUndosDropsTheirRedoSteps)
{
    cPatternEvent* note = world.AddNote(1000, 60, 10);
    world.Rebuild();
    Select({note});
    for (int i = 0; i < 3; ++i)
        model.Move(10.0f);
    model.UndoStep();
    model.UndoStep();
    EXPECT_EQ(note->time, 1010);
    // Two undos of three leave step 0 current. The transpose then takes the place of step 1 and
    // step 2 goes, which makes two steps with the new one last.
    model.Transpose(1);
    EXPECT_EQ(model.GetStepCount(), 2);
    EXPECT_EQ(model.GetCurrentStep(), 1);
    EXPECT_FALSE(model.CanRedo());
    EXPECT_EQ(model.RedoStep(), nullptr);
    EXPECT_STREQ(model.GetStep(1)->GetName(), "Transpose");
}

TEST_F(cHistoryTest, GoingToAStepClampsItAndReportsTheLastActionHandled)
{
    cPatternEvent* note = world.AddNote(1000, 60, 10);
    world.Rebuild();
    Select({note});
    for (int i = 0; i < 3; ++i)
        model.Move(10.0f);
    // The rows run in order, each starting where the one before ended. From step 2, a target of -7
    // clamps to -1 and undoes 2, 1 and 0, so step 0 is the last handled. The final row goes from 2
    // to 0 by undoing 2 and 1, returns step 1 and leaves the time at 1010. A target already
    // reached returns null.
    const struct
    {
        int32_t step;
        int32_t current;
        int32_t returned; // the step of the action returned, -2 for none
        int32_t time;
    } cases[] = {
        {-7, -1, 0, 1000}, {-1, -1, -2, 1000}, {1, 1, 1, 1020}, {9, 2, 2, 1030}, {2, 2, -2, 1030}, {0, 0, 1, 1010},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.step);
        cAction* expected = c.returned >= 0 ? model.GetStep(c.returned) : nullptr;
        EXPECT_EQ(model.GoToHistoryStep(c.step), expected);
        EXPECT_EQ(model.GetCurrentStep(), c.current);
        EXPECT_EQ(note->time, c.time);
    }
}

TEST_F(cHistoryTest, TheBackupIsThePatternBeforeTheFirstEdit)
{
    cPatternEvent* note = world.AddNote(1000, 60, 10);
    world.AddController(5, cPatternEditWorld::kPlainController, 9);
    // Set so that the backup can be seen to carry the pattern's own settings as well as its
    // events.
    world.Pattern().loopLength = 2048;
    world.Rebuild();
    const std::vector<cEventRecord> original = Pattern();
    EXPECT_EQ(model.GetBackup(), nullptr);
    EXPECT_FALSE(modified);

    Select({note});
    model.Transpose(2);
    model.Move(64.0f);
    ASSERT_NE(model.GetBackup(), nullptr);
    EXPECT_EQ(Records(*model.GetBackup()), original);
    EXPECT_EQ(model.GetBackup()->loopLength, 2048);
    EXPECT_TRUE(modified);

    // Undoing does not take a new one; binding drops it.
    model.GoToHistoryStep(-1);
    model.Move(1.0f);
    EXPECT_EQ(Records(*model.GetBackup()), original);
    model.Bind(world.part);
    EXPECT_EQ(model.GetBackup(), nullptr);
}

// Fault: undo applied the negated change, so a clamped edit never came back.
TEST_F(cHistoryTest, UndoPutsBackClampedValuesExactly)
{
    struct cCase
    {
        const char* name;
        std::function<cPatternEvent*()> make;
        std::function<int32_t()> edit;
        std::function<int32_t(const cPatternEvent&)> read;
        int32_t before, after;
    };
    // Each edit overshoots a limit. Note 120 raised by 12 stops at 127, and subtracting 12 again
    // would give 115 instead of 120; length 5 shortened by 10 stops at 1, and adding 10 would give
    // 11.
    const cCase cases[] = {
        {"transpose", [&] { return world.AddNote(100, 120, 10); }, [&] { return model.Transpose(12); },
         [](const cPatternEvent& e) { return int32_t(e.data1); }, 120, 127},
        {"velocity", [&] { return world.AddNote(100, 60, 10, 120); }, [&] { return model.OffsetVelocity(20); },
         [](const cPatternEvent& e) { return int32_t(e.data2); }, 120, 127},
        {"controller", [&] { return world.AddController(100, cPatternEditWorld::kPlainController, 32700); },
         [&] { return model.OffsetController(100); }, [](const cPatternEvent& e) { return e.GetControllerValue(); },
         32700, 32767},
        {"length", [&] { return world.AddNote(100, 60, 5); }, [&] { return model.ChangeLength(-10.0f); },
         [](const cPatternEvent& e) { return e.length; }, 5, 1},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        cPatternEvent* event = c.make();
        // Events of earlier cases stay in the pattern. The new one gets its view here, and the
        // expected count of 1 below shows that the earlier ones are not selected any more.
        world.Rebuild();
        model.SetLane(event->IsController() ? cPatternEditModel::kLaneController : cPatternEditModel::kLaneNotes, 0,
                      false);
        model.Select(ViewOf(event), true);
        EXPECT_EQ(c.edit(), 1);
        EXPECT_EQ(c.read(*event), c.after);
        model.UndoStep();
        EXPECT_EQ(c.read(*event), c.before);
        model.RedoStep();
        EXPECT_EQ(c.read(*event), c.after);
    }
}

TEST_F(cHistoryTest, UndoingATransposeStopsTheNoteSoundingAtTheShiftedPitch)
{
    cPatternEvent* note = world.AddNote(0, 60, 1000);
    world.Rebuild();
    Select({note});
    model.Transpose(12);
    cTrackList* tracks = world.sequencer.GetTrackList();
    // The result is dropped, as only what the playback below sends is of interest.
    world.Take(0);
    tracks->LocateAll(0);
    // Plays up to tick 56 of a note 1000 ticks long, so it is still sounding when the transpose is
    // undone.
    for (int32_t t = 0; t < 64; t += 8)
        tracks->PlayUpTo(t);
    const std::vector<cAudioEvent> started = cSlotInstruments::OfType(world.Take(0), kAudioEventNoteOn);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].GetNote(), 72);

    model.UndoStep();
    EXPECT_EQ(note->data1, 60);
    // Playback does not advance after the undo, so the note-off comes from the undo itself. Its
    // wordB has to match the note-on's, although the event's pitch is already back at 60.
    const std::vector<cAudioEvent> stopped = cSlotInstruments::OfType(world.Take(0), kAudioEventNoteOff);
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0].wordB, started[0].wordB);
}

TEST_F(cHistoryTest, RebuildingTheViewsForgetsTheHistory)
{
    cPatternEvent* note = world.AddNote(1000, 60, 10);
    world.Rebuild();
    Select({note});
    model.DeleteSelected();
    EXPECT_EQ(model.GetStepCount(), 1);
    model.RebuildViews();
    EXPECT_EQ(model.GetStepCount(), 0);
    EXPECT_EQ(model.UndoStep(), nullptr);
    // The rebuild drops the step without undoing it, so the deleted note stays gone.
    EXPECT_EQ(world.Pattern().count, 0);
}

// Views are handed out as a stack; a redo that took them in another order
// than its first run left later steps holding views of other events, or of
// none.
TEST_F(cHistoryTest, StepsRedoneAfterEarlierOnesKeepTheirOwnEvents)
{
    world.AddNote(0, 60, 30);
    world.AddNote(100, 60, 30);
    world.AddNote(200, 61, 30);
    world.Rebuild();
    std::vector<std::vector<cEventRecord>> states = {SortedRecords(world.Pattern())};
    // The steps add, change and remove events, so that views are freed and taken again as the
    // history moves. The state after steps[n] is states[n + 1], and states[0] is the untouched
    // pattern.
    const std::function<void()> steps[] = {
        [&] { model.DrawNotes(0.0f, 250.0f, 60.0f, Grid(64.0f)); },  // two notes out, four in
        [&] { Select({world.Pattern().head}), model.Transpose(5); }, // one of them
        [&] { model.CopySelection(Grid(256.0f)); },
        [&] { model.SelectAll(), model.DeleteSelected(); },
    };
    for (const auto& step : steps)
    {
        step();
        states.push_back(SortedRecords(world.Pattern()));
    }
    // Three notes less two plus four make five; the transpose keeps the count and copying the one
    // selected note makes six. Unless these hold, the jumps below would not test what they are
    // for.
    ASSERT_EQ(states[1].size(), 5u);
    ASSERT_EQ(states[3].size(), 6u);
    // Mixes long and short jumps in both directions, so steps are redone both from the very start
    // and after a partial undo.
    for (int32_t target : {-1, 3, 0, 2, -1, 1, 3, 1, 2})
    {
        model.GoToHistoryStep(target);
        EXPECT_EQ(SortedRecords(world.Pattern()), states[size_t(target + 1)]) << "step " << target;
    }
}

// After an edit, undoing the last recording would take back what the edit
// changed too; looking at the pattern leaves that undo in place.
TEST_F(cHistoryTest, EditsAndTheirUndosForgetTheLastRecording)
{
    cPatternEvent* note = world.AddNote(1000, 60, 10);
    cRecordUndoJournal* journal = world.sequencer.GetRecordUndoJournal();
    // Asking for the part's entry is enough to leave one in the journal, as the first expectation
    // below shows.
    const auto journalAPart = [&] {
        cScopedLock lock(world.sequencer.GetLock());
        journal->GetEntry(world.part);
    };
    journalAPart();
    world.Rebuild();
    model.SetLane(cPatternEditModel::kLaneVelocity, 0, false);
    model.SetLane(cPatternEditModel::kLaneNotes, 0, false);
    model.RefreshViews();
    EXPECT_TRUE(journal->HasEntries()) << "reading the pattern keeps it";

    Select({note});
    model.Transpose(1);
    EXPECT_FALSE(journal->HasEntries());
    // The edit emptied the journal, so it gets a new entry before the undo and again before the
    // redo; otherwise the expectations would hold without either doing anything.
    journalAPart();
    model.UndoStep();
    EXPECT_FALSE(journal->HasEntries());
    journalAPart();
    model.RedoStep();
    EXPECT_FALSE(journal->HasEntries());
}

// Notes the recorder still holds are filed before the model looks at or
// changes the pattern. A note let go before the sixteenth it snaps forward
// to is held until the song passes that line.
TEST_F(cHistoryTest, HeldRecordedNotesAreFiledFirst)
{
    world.AddNote(1000, 60, 10);
    world.sequencer.SetLoopEnabled(false);
    gTransport.countInBars = 0;
    world.sequencer.SetPosition(0);
    world.sequencer.Play(0);
    world.sequencer.Record();
    // Sets the position by hand around each event, so the note's start and end are exact and no
    // song time passes in between.
    const auto play = [&](int32_t on, int32_t off, uint8_t note, uint32_t voice) {
        gTransport.position = on;
        world.sequencer.HandleEvent(LiveNoteOn(note, 90, voice));
        gTransport.position = off;
        world.sequencer.HandleEvent(LiveNoteOff(note, voice));
    };
    play(120, 125, 64, 1);
    EXPECT_EQ(world.Pattern().count, 1) << "held by the recorder";
    gTransport.position = 300;
    // At 300 the song is past the line the note was waiting for. The rebuild has it filed before
    // making views, so there are two.
    world.Rebuild();
    EXPECT_EQ(model.GetViewCount(), 2);

    play(376, 380, 67, 2);
    EXPECT_EQ(world.Pattern().count, 2);
    gTransport.position = 500;
    // The same for an edit: the second note is still held at a count of 2, and after selecting and
    // transposing it is in the pattern, which makes three.
    model.SelectAll();
    model.Transpose(1);
    EXPECT_EQ(world.Pattern().count, 3);
    world.sequencer.Stop();
}
