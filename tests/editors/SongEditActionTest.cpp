/*
 * Tests the song roll's editing commands and their undo history on the model, without drawing. A
 * test builds tracks and parts in the world, binds the model to them, selects parts and runs a
 * command, then compares snapshots of the song taken before and after. ExpectUndoRedo takes those
 * two snapshots and leaves the command in place. Commands return a count, and one that does
 * nothing returns 0 and adds no step; split and merge also explain themselves in an alert. Parts
 * are compared by value through records, or by pointer where a later step must find the same
 * object.
 */
#include "SongEditFixture.h"

#include <climits>
#include <functional>

#include "sequencer/Pattern.h"
#include "sequencer/PatternEvent.h"
#include "sequencer/Track.h"

namespace
{
class SongEditActionTest : public cSongEditTest
{
protected:
    // A four-bar part on shared pattern 5, which loops every two bars with a
    // note every half bar.
    cPatternInstance* FourBarsOnATwoBarLoop()
    {
        cTrack* track = world.AddTrack(0);
        cPatternInstance* part = world.AddSharedPart(track, 5, 0, 4 * kBar, 2 * kBar);
        // With a bar of 1024 ticks the notes start at 0, 512, 1024 and 1536. The last two are
        // notes 38 and 39, which the split test looks for.
        world.FillNotes(*part->pattern, 2 * kBar, kBar / 2);
        world.Bind();
        Select({part});
        return part;
    }

    // Returns a copy, so what a test has read does not change when the model moves on.
    std::vector<cPartRecord> PartsOfTrack(int32_t index) const { return Song().tracks[size_t(index)].parts; }
};

TEST_F(SongEditActionTest, SplittingAPartOnASharedLoopInsideTheLoopMakesAPrivatePieceForTheRestOfThatLoop)
{
    for (int32_t position : {768, 1000, 1500, 1791})
    {
        SCOPED_TRACE(position);
        // The model lets go of the tracks before the song beneath it is cleared, and each position
        // then starts from a fresh song.
        model.BindTracks(nullptr);
        world.sequencer.ClearSong();
        FourBarsOnATwoBarLoop();
        const cSongRecord before = Song();

        EXPECT_EQ(model.SplitParts(position), 2);
        const std::vector<cPartRecord> parts = PartsOfTrack(0);
        ASSERT_EQ(parts.size(), 3u);
        EXPECT_EQ(parts[0].start, 0);
        EXPECT_EQ(parts[0].length, kBar);
        EXPECT_EQ(parts[0].patternNumber, 5);
        EXPECT_EQ(parts[1].start, kBar);
        EXPECT_EQ(parts[1].length, kBar);
        EXPECT_FALSE(parts[1].IsShared());
        EXPECT_EQ(parts[1].loopLength, kBar);
        // Times are counted from the new piece's own start: the notes at 1024 and 1536 of the loop
        // become 0 and 512.
        EXPECT_EQ(parts[1].events,
                  (std::vector<cEventRecord>{cEventRecord::Note(0, 38, 256), cEventRecord::Note(512, 39, 256)}))
            << "the loop's second bar";
        // From tick 2048 on, the shared loop starts afresh, so the rest can stay on pattern 5.
        EXPECT_EQ(parts[2].start, 2 * kBar);
        EXPECT_EQ(parts[2].length, 2 * kBar);
        EXPECT_EQ(parts[2].patternNumber, 5);
        EXPECT_EQ(model.GetSelectedCount(), 3);
        ExpectUndoRedo(before, Song());
    }
}

TEST_F(SongEditActionTest, SplittingOnALoopBoundaryGivesTwoSharedPieces)
{
    FourBarsOnATwoBarLoop();
    const cSongRecord before = Song();
    // The cut at 2048 is where the loop repeats, so both pieces can play pattern 5 from its
    // beginning and no private copy is needed.
    EXPECT_EQ(model.SplitParts(2 * kBar), 1);
    const std::vector<cPartRecord> parts = PartsOfTrack(0);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].patternNumber, 5);
    EXPECT_EQ(parts[0].length, 2 * kBar);
    EXPECT_EQ(parts[1].patternNumber, 5);
    EXPECT_EQ(parts[1].start, 2 * kBar);
    ExpectUndoRedo(before, Song());
}

TEST_F(SongEditActionTest, ASplitOutsideTheSelectionAlertsAndChangesNothing)
{
    FourBarsOnATwoBarLoop();
    const cSongRecord before = Song();
    EXPECT_EQ(model.SplitParts(6 * kBar), 0);
    EXPECT_TRUE(host.IsAlertShown());
    EXPECT_EQ(host.AlertTitle(), "Split Parts");
    EXPECT_STREQ(host.alert->firstLine.CStr(), "No suitable parts per found to split.");
    EXPECT_STREQ(host.alert->secondLine.CStr(), "Move the song pointer inside the selection.");
    EXPECT_EQ(Song(), before);
    EXPECT_EQ(model.GetStepCount(), 0);
}

TEST_F(SongEditActionTest, JoiningAcrossAGapMakesOnePartCoveringBothAndTheGap)
{
    cTrack* track = world.AddTrack(0);
    cPatternInstance* first = world.AddPrivatePart(track, 0, kBar);
    cPatternInstance* second = world.AddPrivatePart(track, 2 * kBar, kBar);
    world.AddNote(*first->pattern, 0, 60, 100);
    world.AddNote(*second->pattern, 256, 62, 100);
    world.Bind();
    // Selected in reverse, to show that the joined part depends on where the parts lie and not on
    // the order they were picked in.
    Select({second, first});
    const cSongRecord before = Song();

    EXPECT_EQ(model.MergeParts(), 1);
    const std::vector<cPartRecord> parts = PartsOfTrack(0);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].start, 0);
    EXPECT_EQ(parts[0].length, 3 * kBar);
    // The second part's note moves by that part's distance from the joined start: 2 * 1024 + 256 =
    // 2304.
    EXPECT_EQ(parts[0].events,
              (std::vector<cEventRecord>{cEventRecord::Note(0, 60, 100), cEventRecord::Note(2 * kBar + 256, 62, 100)}));
    EXPECT_EQ(model.GetSelectedCount(), 1);
    EXPECT_FALSE(host.IsAlertShown());
    ExpectUndoRedo(before, Song());
}

TEST_F(SongEditActionTest, MergeRefusalsSayWhy)
{
    cTrack* track = world.AddTrack(0);
    cPatternInstance* a = world.AddPrivatePart(track, 0, 2 * kBar);
    cPatternInstance* b = world.AddPrivatePart(track, kBar, 2 * kBar);
    cPatternInstance* c = world.AddPrivatePart(world.AddTrack(1), 0, kBar);
    world.Bind();
    struct
    {
        std::initializer_list<const cPatternInstance*> parts;
        const char* first;
        const char* second;
    } cases[] = {
        {{a, b}, "Cannot merge overlapping parts.", ""},
        {{a, b, c}, "3 parts are selected.", "Please select two adjacent parts."},
        {{a}, "1 parts are selected.", "Please select two adjacent parts."},
        {{a, c}, "No suitable parts per found to merge.", "Please select two adjacent parts."},
    };
    const cSongRecord before = Song();
    for (const auto& c : cases)
    {
        Select(c.parts);
        EXPECT_EQ(model.MergeParts(), 0);
        EXPECT_EQ(host.AlertTitle(), "Merge Parts");
        EXPECT_STREQ(host.alert->firstLine.CStr(), c.first);
        EXPECT_STREQ(host.alert->secondLine.CStr(), c.second);
        // Closed before the next case, so that each case is judged by its own alert.
        host.DismissAlert();
    }
    EXPECT_EQ(Song(), before);
    EXPECT_EQ(model.GetStepCount(), 0);
}

TEST_F(SongEditActionTest, DrawingATapInsideAPartRemovesItAndADragFromInsideOneReplacesIt)
{
    cTrack* track = world.AddTrack(0);
    world.AddPrivatePart(track, kBar, kBar);
    world.Bind();
    cSongRecord before = Song();

    // DrawPart returns the change in the number of parts: -1 for a part removed, 0 for one put in
    // place of another and 1 for a new one. Tick 1500 lies inside the part from 1024 to 2048.
    EXPECT_EQ(model.DrawPart(0, 1500.0f, 1500.0f), -1);
    EXPECT_TRUE(PartsOfTrack(0).empty());
    ExpectUndoRedo(before, Song());

    cPatternInstance* part = world.AddPrivatePart(track, kBar, 2 * kBar);
    world.AddNote(*part->pattern, 0, 60, 100);
    // The new part was added to the world directly, so the model has to be bound again before it
    // can work on it.
    world.Bind();
    before = Song();
    EXPECT_EQ(model.DrawPart(0, 1500.0f, 3500.0f), 0);
    const std::vector<cPartRecord> parts = PartsOfTrack(0);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].start, kBar);
    EXPECT_EQ(parts[0].length, 3 * kBar);
    EXPECT_TRUE(parts[0].events.empty());
    EXPECT_FALSE(parts[0].IsShared());
    ExpectUndoRedo(before, Song());

    // A tap where nothing is draws one bar.
    EXPECT_EQ(model.DrawPart(0, 9 * kBar + 10.0f, 9 * kBar + 10.0f), 1);
    EXPECT_EQ(PartsOfTrack(0).back().start, 9 * kBar);
    EXPECT_EQ(PartsOfTrack(0).back().length, kBar);
}

// A draw covers whole bars from the bar line at or before its earlier end
// to the one at or after its later end: ending on a bar line ends there; a
// tap on a bar line takes the bar that starts there.
TEST_F(SongEditActionTest, ADrawCoversTheBarsUpToTheBarLineItEndsOn)
{
    struct
    {
        float from, to;
        int32_t start, length;
    } cases[] = {
        {0.3f * kBar, 2.0f * kBar, 0, 2 * kBar},        {2.0f * kBar, 0.3f * kBar, 0, 2 * kBar},
        {0.3f * kBar, 2.0f * kBar + 1.0f, 0, 3 * kBar}, {4.0f * kBar, 4.0f * kBar, 4 * kBar, kBar},
        {6.0f * kBar, 8.0f * kBar, 6 * kBar, 2 * kBar},
    };
    int32_t row = 0;
    for (const auto& c : cases)
    {
        // Each case draws on a new track of its own, so no earlier part can turn the draw into a
        // removal or a replacement.
        world.AddTrack(0);
        world.Bind();
        model.DrawPart(row, c.from, c.to);
        // The row is also the index of the track in the record, and moves on here after its one
        // use.
        const std::vector<cPartRecord> parts = PartsOfTrack(row++);
        ASSERT_EQ(parts.size(), 1u) << c.from << " to " << c.to;
        EXPECT_EQ(parts[0].start, c.start) << c.from << " to " << c.to;
        EXPECT_EQ(parts[0].length, c.length) << c.from << " to " << c.to;
    }
}

TEST_F(SongEditActionTest, ToPartUnrollsAnEightBarLoopIntoEightBarsOfEvents)
{
    cTrack* track = world.AddTrack(0);
    cPatternInstance* part = world.AddSharedPart(track, 7, 0, 8 * kBar, kBar);
    world.FillNotes(*part->pattern, kBar, kBar / 4);
    world.Bind();
    Select({part});
    const cSongRecord before = Song();

    EXPECT_EQ(model.ConvertToPart(), 1);
    const cPartRecord converted = PartsOfTrack(0).front();
    EXPECT_FALSE(converted.IsShared());
    EXPECT_EQ(converted.length, 8 * kBar);
    EXPECT_EQ(converted.loopLength, 8 * kBar);
    // One bar holds four notes, 256 ticks apart, and eight passes of the loop make 32. The last
    // starts at 8192 - 256 = 7936.
    ASSERT_EQ(converted.events.size(), 32u);
    EXPECT_EQ(converted.events.back().time, 8 * kBar - kBar / 4);
    // The view's colour has to change along with the pattern, from the shared to the private fill.
    EXPECT_EQ(ViewOf(model.GetSelection().GetFirst()->view->part)->fillColour, cSongEditModel::kPrivateFill);
    ExpectUndoRedo(before, Song());
}

TEST_F(SongEditActionTest, ToPatternGivesAPrivatePartAFreeSharedPatternAndUndoFreesItAgain)
{
    cTrack* track = world.AddTrack(0);
    cPatternInstance* part = world.AddPrivatePart(track, kBar, 2 * kBar);
    world.AddNote(*part->pattern, 100, 64, 50);
    world.Bind();
    Select({part});
    const cSongRecord before = Song();

    EXPECT_EQ(model.ConvertToPattern(), 1);
    const cPartRecord converted = PartsOfTrack(0).front();
    EXPECT_EQ(converted.patternNumber, 1) << "the first free shared pattern";
    EXPECT_EQ(converted.loopLength, 2 * kBar);
    EXPECT_EQ(converted.events, (std::vector<cEventRecord>{cEventRecord::Note(100, 64, 50)}));
    const cSongRecord after = Song();
    // Undone by hand, not through ExpectUndoRedo, so that the shared pattern can be looked at
    // between the undo and the redo.
    model.UndoStep();
    EXPECT_EQ(Song(), before);
    EXPECT_EQ(world.SharedPattern(1)->count, 0) << "cleared for the next conversion";
    model.RedoStep();
    // The redo has to take the same pattern number again, since the record holds it.
    EXPECT_EQ(Song(), after);
}

TEST_F(SongEditActionTest, EditPartSwapsThePatternBetweenItsTwoVersions)
{
    cTrack* track = world.AddTrack(0);
    cPatternInstance* part = world.AddPrivatePart(track, 0, kBar);
    world.AddNote(*part->pattern, 0, 60, 100);
    world.Bind();
    cPattern backup;
    {
        cScopedLock lock(world.sequencer.GetLock());
        // Copies the whole pattern, whatever its length, while the lock keeps the other threads
        // off it.
        backup.CopyRange(*part->pattern, 0, INT_MAX);
    }
    world.AddNote(*part->pattern, 512, 67, 100);
    {
        cScopedLock lock(world.sequencer.GetLock());
        // The lock is let go at the end of this block, before the commit is made.
        part->pattern->loopLength = 2 * kBar;
    }
    const std::vector<cEventRecord> edited = Records(*part->pattern);

    // The pattern already holds the new version when the edit is committed; the backup supplies
    // the old one. The step therefore has nothing to do on its first run, and each undo or redo
    // exchanges the two, loop length included.
    model.CommitPatternEdit(part->pattern, &backup);
    EXPECT_EQ(Records(*part->pattern), edited) << "the first run changes nothing";
    EXPECT_STREQ(model.GetStep(0)->GetName(), "Edit part");
    model.UndoStep();
    // The test's backup still holds the old notes after the undo, so the step must work from a
    // version of its own.
    EXPECT_EQ(Records(*part->pattern), Records(backup));
    EXPECT_EQ(part->pattern->loopLength, kBar);
    model.RedoStep();
    EXPECT_EQ(Records(*part->pattern), edited);
    EXPECT_EQ(part->pattern->loopLength, 2 * kBar);
    cScopedLock lock(world.sequencer.GetLock());
    // The backup lives on the stack and is emptied under the lock before it is destroyed.
    backup.Clear();
}

TEST_F(SongEditActionTest, EachPartCommandUndoesAndRedoesFieldByField)
{
    cTrack* first = world.AddTrack(0);
    // The second track gives the move command a row to move the parts down to.
    world.AddTrack(1);
    cPatternInstance* a = world.AddPrivatePart(first, 0, kBar);
    cPatternInstance* b = world.AddSharedPart(first, 2, 2 * kBar, 2 * kBar, kBar);
    world.AddNote(*a->pattern, 10, 50, 20);
    world.AddNote(*b->pattern, 30, 52, 20);
    world.Bind();

    const std::function<void()> commands[] = {
        [&] { model.ResizeSelected(float(kBar)); },
        [&] { model.MoveSelected(float(3 * kBar), 1.0f); },
        [&] { model.DuplicateSelected(); },
        [&] { model.DeleteSelected(); },
    };
    for (const auto& command : commands)
    {
        // Selected again for each command, because the one before may have changed the selection.
        // The pointers stay good, as every command is undone at the end of its turn.
        Select({a, b});
        const cSongRecord before = Song();
        command();
        const cSongRecord after = Song();
        // Without this a command that did nothing would pass the undo checks.
        EXPECT_NE(after, before);
        ExpectUndoRedo(before, after);
        model.UndoStep();
        EXPECT_EQ(Song(), before);
    }
}

TEST_F(SongEditActionTest, UndoingADeleteBringsBackTheSamePartsSelected)
{
    cTrack* track = world.AddTrack(0);
    cPatternInstance* a = world.AddPrivatePart(track, 0, kBar);
    cPatternInstance* b = world.AddPrivatePart(track, 2 * kBar, kBar);
    world.Bind();
    Select({a, b});
    EXPECT_EQ(model.DeleteSelected(), 2);
    EXPECT_EQ(model.GetSelectedCount(), 0);
    model.UndoStep();
    // Compared by pointer: undo must put back the very same parts, not copies, because other steps
    // in the history may refer to them.
    EXPECT_EQ(track->GetFirstPart(), a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(model.GetSelectedCount(), 2);
}

// An undone delete puts two parts of one start back in the other order, and
// undoing a draw over them turns it back: a redo of the draw still gives the
// drawn part the view the step after it lengthened, so that step's redo
// finds the part again.
TEST_F(SongEditActionTest, RedoingADrawOverPartsOfOneStartKeepsTheStepsAfterItOnTheDrawnPart)
{
    cTrack* track = world.AddTrack(0);
    cPatternInstance* a = world.AddPrivatePart(track, 0, kBar);
    cPatternInstance* b = world.AddPrivatePart(track, 0, 2 * kBar);
    world.Bind();
    Select({a, b});
    ASSERT_EQ(model.DeleteSelected(), 2);
    model.UndoStep();
    ASSERT_EQ(track->GetFirstPart(), b) << "the parts came back in the other order";

    // The draw covers four whole bars, from 0 to 4096, and takes out both parts.
    ASSERT_EQ(model.DrawPart(0, 10.0f, 3.5f * kBar), -1) << "one part in place of two";
    const cPatternInstance* drawn = track->GetFirstPart();
    Select({drawn});
    ASSERT_EQ(model.ResizeSelected(float(kBar)), 1);
    const cSongRecord after = Song();

    // Position -1 is before the first step, so this undoes the resize, the draw and the delete in
    // turn; the second call redoes the three. The resize can be redone only if the redone draw
    // gives its part the view that step knows.
    model.GoToHistoryStep(-1);
    ExpectViewsWhole();
    model.GoToHistoryStep(model.GetStepCount() - 1);
    ExpectViewsWhole();
    EXPECT_EQ(Song(), after);
}

TEST_F(SongEditActionTest, FiveCommandsKeepTheLastFourAndAnEditAfterUndosDropsThem)
{
    cTrack* track = world.AddTrack(0);
    cPatternInstance* part = world.AddPrivatePart(track, 0, kBar);
    world.Bind();
    // Entry 0 is the song before any move and entry i the song after move i.
    std::vector<cSongRecord> songs = {Song()};
    for (int i = 0; i < 5; ++i)
    {
        Select({part});
        model.MoveSelected(float(kBar), 0.0f);
        songs.push_back(Song());
    }
    EXPECT_EQ(model.GetStepCount(), 4);
    EXPECT_EQ(model.GetCurrentStep(), 3);
    model.GoToHistoryStep(-1);
    // The first move has dropped out of the history and can no longer be undone, so going back as
    // far as possible ends after it, not at the starting song.
    EXPECT_EQ(Song(), songs[1]) << "as after the first";
    model.GoToHistoryStep(3);
    EXPECT_EQ(Song(), songs[5]);
    // Steps 0 and 1 stay done and steps 2 and 3 are left to redo.
    model.GoToHistoryStep(1);
    Select({part});
    model.MoveSelected(0.0f, 0.0f);
    EXPECT_EQ(model.GetStepCount(), 4) << "a command that does nothing is no step and drops none";
    model.DeleteSelected();
    // The delete drops the two undone steps and adds itself: 2 + 1 = 3.
    EXPECT_EQ(model.GetStepCount(), 3);
    EXPECT_FALSE(model.CanRedo());
    EXPECT_TRUE(modified);
}

} // namespace
