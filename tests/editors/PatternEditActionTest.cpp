/*
 * Runs the edits of the pattern editor through its model and compares the pattern, as plain
 * records, with what is expected. Events are put into the world's pattern directly, and Rebuild
 * must follow before the model selects or edits anything. Edits work on the selection, on a range
 * of ticks or on the whole pattern, and the lane decides which kind of event SelectAll takes. Undo
 * and redo are checked against records taken before and after. The remaining tests pin down
 * rounding, limits and input that makes no sense.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "PatternEditFixture.h"
#include "base/CriticalSection.h"
#include "sequencer/PatternTable.h"

namespace
{
using cModel = cPatternEditModel;
using cAction = cPatternEditAction;
using tRecords = std::vector<cEventRecord>;
constexpr int32_t kPlain = cPatternEditWorld::kPlainController;
// The number of a pattern in the shared table that CopyPattern reads from. The next number is used
// for a second source.
constexpr int32_t kSharedSource = 5;

// Notes well after a run of controllers, no two events on one tick, so
// patterns compare event by event.
class cActionTest : public cPatternEditTest
{
protected:
    // Sets n0 to n3 anew. Clearing the pattern leaves these pointers stale until this has run
    // again, and calling it without clearing would double the events.
    void AddFixture()
    {
        n0 = world.AddNote(1000, 60, 100, 100);
        n1 = world.AddNote(1128, 62, 60, 120);
        n2 = world.AddNote(1256, 60, 30, 10);
        n3 = world.AddNote(1600, 64, 200, 90);
        const int32_t controllers[][2] = {{0, 100}, {8, 3000}, {20, 110}, {40, 10}, {60, 20}};
        for (const auto& c : controllers)
            world.AddController(c[0], kPlain, c[1]);
        world.AddController(80, cPatternEditWorld::kCentredController, -300);
        cScopedLock lock(world.sequencer.GetLock());
        cPattern& shared = *cPatternTable::GetInstance()->GetPattern(kSharedSource);
        cPatternEditWorld::AddNoteTo(shared, 2, 40, 100, 70);
        cPatternEditWorld::AddNoteTo(shared, 3000, 41, 1000, 70);
        cPatternEditWorld::AddNoteTo(shared, 4000, 42, 200, 70); // ends past the loop
        cPatternEditWorld::AddNoteTo(shared, 4010, 43, 10, 70);
    }

    // The controller is an index into the instrument's controllers: index 0 stands for kPlain,
    // which is the id that drawing in that lane writes.
    void Lane(int32_t lane, int32_t controller = 0) { model.SetLane(lane, controller, false); }

    cPatternEvent* n0 = nullptr;
    cPatternEvent* n1 = nullptr;
    cPatternEvent* n2 = nullptr;
    cPatternEvent* n3 = nullptr;
};

// Left as constructed it means no grid: edits neither snap nor split into cells.
const cQuantizeGrid kNoGrid;
} // namespace

// Each case starts from the same pattern, makes one edit and goes back and forth over it twice.
// The second pass shows that undo and redo leave the stored states intact.
TEST_F(cActionTest, EveryKindIsUndoneAndRedoneExactly)
{
    struct cCase
    {
        const char* name;
        cAction::eKind kind;
        // Functions rather than values, because n0 to n3 point to new events in every round and
        // must be read when the case runs.
        std::function<void()> setUp;
        std::function<int32_t()> edit;
    };
    const cCase cases[] = {
        {"transpose", cAction::kTranspose,
         [&] {
             Select({n0, n2});
         },
         [&] { return model.Transpose(5); }},
        {"offset velocity", cAction::kOffsetVelocity,
         [&] {
             Select({n1, n3});
         },
         [&] { return model.OffsetVelocity(-20); }},
        {"offset controller", cAction::kOffsetController, [&] { Lane(2), model.SelectAll(); },
         [&] { return model.OffsetController(50); }},
        {"length", cAction::kLength, [&] { Select({n0}); }, [&] { return model.ChangeLength(30.0f); }},
        {"move", cAction::kMove,
         [&] {
             Select({n3, n0});
         },
         [&] { return model.Move(100.0f); }},
        {"quantize positions", cAction::kQuantize,
         [&] {
             Select({n1, n2});
         },
         [&] { return model.Quantize(cAction::kQuantizePosition, 128.0f, 21.0f); }},
        {"quantize lengths", cAction::kQuantize,
         [&] {
             Select({n1, n2});
         },
         [&] { return model.Quantize(cAction::kQuantizeLength, 64.0f, 0.0f); }},
        {"quantize ends", cAction::kQuantize,
         [&] {
             Select({n1, n2});
         },
         [&] { return model.Quantize(cAction::kQuantizeEnd, 64.0f, 0.0f); }},
        {"delete", cAction::kDelete,
         [&] {
             Select({n2, n1});
         },
         [&] { return model.DeleteSelected(); }},
        {"delete all", cAction::kDeleteAll, [] {}, [&] { return model.DeleteAll(); }},
        {"copy", cAction::kCopy,
         [&] {
             Select({n0, n1});
         },
         [&] { return model.CopySelection(Grid(256.0f)); }},
        {"copy pattern", cAction::kCopyPattern, [] {}, [&] { return model.CopyPattern(kSharedSource); }},
        {"clean identical", cAction::kClean, [&] { world.AddNote(1128, 62, 30, 50), world.Rebuild(); },
         [&] { return model.Clean(cAction::kCleanIdentical); }},
        {"clean redundant controllers", cAction::kClean, [] {},
         [&] { return model.Clean(cAction::kCleanRedundantControllers); }},
        {"clean all controllers", cAction::kClean, [] {}, [&] { return model.Clean(cAction::kCleanAllControllers); }},
        {"draw notes", cAction::kDrawNote, [] {},
         [&] { return model.DrawNotes(1000.0f, 1300.0f, 60.0f, Grid(64.0f)); }},
        {"draw velocities", cAction::kDrawVelocity, [] {},
         [&] { return model.DrawVelocities(1700.0f, 1000.0f, 120.0f, 10.0f); }},
        {"draw controllers", cAction::kDrawController, [&] { Lane(2); },
         [&] { return model.DrawControllers(0.0f, 100.0f, 0.0f, 127.0f, kNoGrid); }},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            cScopedLock lock(world.sequencer.GetLock());
            // Both patterns are emptied, since AddFixture writes to both.
            world.Pattern().Clear();
            cPatternTable::GetInstance()->GetPattern(kSharedSource)->Clear();
        }
        AddFixture();
        world.Rebuild();
        // Puts the lane back for cases that do not set one: "offset controller" leaves the
        // controller lane behind, and "length" comes right after it.
        Lane(cModel::kLaneNotes);
        c.setUp();
        // Taken after setUp, so the twin note that "clean identical" adds belongs to the state
        // undo must bring back.
        const tRecords before = Pattern();

        c.edit();
        // Exactly one step in every round, so the step of the round before must be gone by now.
        ASSERT_EQ(model.GetStepCount(), 1);
        const cAction* action = model.GetStep(0);
        EXPECT_EQ(action->kind, c.kind);
        const tRecords after = Pattern();
        const tRecords selected = SelectedRecords();
        EXPECT_NE(after, before);
        // The step counts the events of the whole pattern after the edit, not just those it
        // touched.
        EXPECT_EQ(action->GetEventCount(), int32_t(after.size()));

        for (int pass = 0; pass < 2; ++pass)
        {
            EXPECT_EQ(model.UndoStep(), action);
            EXPECT_EQ(Pattern(), before);
            EXPECT_EQ(action->GetState(), cAction::kUndone);
            EXPECT_EQ(model.RedoStep(), action);
            EXPECT_EQ(Pattern(), after);
            // Redo brings back the selection along with the events.
            EXPECT_EQ(SelectedRecords(), selected);
        }
    }
}

// The table is in the order of the enum, with an empty name for kind 0. The loop runs to
// kKindCount, so a new kind needs its name here at the same place.
TEST_F(cActionTest, KindsHaveTheirNames)
{
    const char* const names[] = {"",         "Transpose", "Offset vel", "Offset ctrl", "Length",
                                 "Move",     "Quantize",  "Delete",     "Delete all",  "Copy",
                                 "Copy ptn", "Clean",     "Draw note",  "Draw vel",    "Draw ctrl"};
    cAction action(&model);
    for (uint32_t kind = 0; kind < cAction::kKindCount; ++kind)
    {
        action.kind = cAction::eKind(kind);
        EXPECT_STREQ(action.GetName(), names[kind]);
    }
}

TEST_F(cActionTest, DrawingNotes)
{
    using N = cEventRecord;
    // Every case draws on row 60 from tick a to tick b. The last field is the change in the number
    // of events: the drag that writes five cells over two notes of the row gives 5 - 2 = 3, while
    // the note on row 61 stays.
    const struct
    {
        const char* name;
        tRecords existing;
        // Moving from 1050 to 1052 still counts as a tap. A note's end is not part of it: the note
        // from 1000 to 1100 is missed by a tap at 1100, which draws the cell at 17 * 64 = 1088
        // instead.
        float a, b;
        // A swing of 10 on a grid of 64 delays every second line by 10: lines at 0, 74, 128 and
        // 202, so cells of 74 and 54 ticks take turns. Without a grid a tap gives 8 ticks and a
        // drag its own length.
        cQuantizeGrid grid;
        tRecords expected;
        int32_t change;
    } cases[] = {
        {"a tap on a note of the row deletes it", {N::Note(1000, 60, 100)}, 1050.0f, 1052.0f, Grid(64.0f), {}, -1},
        {"a tap beside it draws a cell",
         {N::Note(1000, 60, 100)},
         1100.0f,
         1100.0f,
         Grid(64.0f),
         {N::Note(1000, 60, 100), N::Note(1088, 60, 64)},
         1},
        {"a tap on an empty place draws at the line below", {}, 100.0f, 100.0f, Grid(64.0f), {N::Note(64, 60, 64)}, 1},
        {"a drag writes one note per cell and replaces the row",
         {N::Note(100, 60, 10), N::Note(100, 61, 10), N::Note(280, 60, 500)},
         0.0f,
         300.0f,
         Grid(64.0f),
         {N::Note(0, 60, 64), N::Note(64, 60, 64), N::Note(100, 61, 10), N::Note(128, 60, 64), N::Note(192, 60, 64),
          N::Note(256, 60, 64)},
         3},
        {"a drag backwards",
         {},
         300.0f,
         0.0f,
         Grid(64.0f),
         {N::Note(0, 60, 64), N::Note(64, 60, 64), N::Note(128, 60, 64), N::Note(192, 60, 64), N::Note(256, 60, 64)},
         5},
        {"without a grid a tap", {}, 100.0f, 103.0f, kNoGrid, {N::Note(100, 60, 8)}, 1},
        {"without a grid a drag", {}, 100.0f, 300.0f, kNoGrid, {N::Note(100, 60, 200)}, 1},
        {"swung cells",
         {},
         0.0f,
         250.0f,
         Grid(64.0f, 10.0f),
         {N::Note(0, 60, 74), N::Note(74, 60, 54), N::Note(128, 60, 74), N::Note(202, 60, 54)},
         4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            cScopedLock lock(world.sequencer.GetLock());
            world.Pattern().Clear();
        }
        for (const cEventRecord& r : c.existing)
            world.AddNote(r.time, r.data1, r.length, r.data2);
        world.Rebuild();
        EXPECT_EQ(model.DrawNotes(c.a, c.b, 60.0f, c.grid), c.change);
        EXPECT_EQ(Pattern(), c.expected);
    }
}

TEST_F(cActionTest, QuantizeLimits)
{
    const struct
    {
        const char* name;
        int32_t mode, time, length;
        float interval, swing;
        // For ends, 1000 + 90 = 1090 snaps to 1088, leaving 88 ticks. 1020 + 2 snaps to 1024,
        // which would leave 4, so the floor of 16 applies. A length of 130 becomes 128 + 20 = 148,
        // and one of 5 is raised to a full interval.
        int32_t expectedTime, expectedLength;
    } cases[] = {
        {"a position onto a swung line", cAction::kQuantizePosition, 130, 10, 128.0f, 128.0f / 6.0f, 149, 10},
        {"a position half-way goes up", cAction::kQuantizePosition, 96, 10, 64.0f, 0.0f, 128, 10},
        {"note end never under 16 ticks", cAction::kQuantizeEnd, 1020, 2, 64.0f, 0.0f, 1020, 16},
        {"note end onto the line", cAction::kQuantizeEnd, 1000, 90, 64.0f, 0.0f, 1000, 88},
        {"note length never under an interval", cAction::kQuantizeLength, 1000, 5, 64.0f, 0.0f, 1000, 64},
        {"note length onto a swung line", cAction::kQuantizeLength, 1000, 130, 128.0f, 20.0f, 1000, 148},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            cScopedLock lock(world.sequencer.GetLock());
            world.Pattern().Clear();
        }
        cPatternEvent* note = world.AddNote(c.time, 60, c.length);
        world.Rebuild();
        Select({note});
        EXPECT_EQ(model.Quantize(c.mode, c.interval, c.swing), 1);
        // Read through the pointer from before the edit: quantizing changes the event in place.
        EXPECT_EQ(note->time, c.expectedTime);
        EXPECT_EQ(note->length, c.expectedLength);
    }
}

TEST_F(cActionTest, QuantizingLengthsLeavesControllersAlone)
{
    cPatternEvent* controller = world.AddController(100, kPlain, 5, 3);
    world.Rebuild();
    model.SetLane(cModel::kLaneController, 0, false);
    model.SelectAll();
    // The result counts the selected events, so it is 1 although nothing changes.
    EXPECT_EQ(model.Quantize(cAction::kQuantizeLength, 64.0f, 0.0f), 1);
    EXPECT_EQ(controller->length, 3);
    EXPECT_EQ(model.Quantize(cAction::kQuantizePosition, 64.0f, 0.0f), 1);
    EXPECT_EQ(controller->time, 128);
}

TEST_F(cActionTest, CleaningRedundantControllersKeepsTheMeaningfulOnes)
{
    using N = cEventRecord;
    const int32_t controllers[][2] = {{0, 100}, {8, 3000}, {20, 110}, {40, 10}, {60, 20}};
    for (const auto& c : controllers)
        world.AddController(c[0], kPlain, c[1]);
    world.AddController(10, cPatternEditWorld::kOtherController, 100); // ids of 16 and above stay
    world.Rebuild();
    // The events at 8, 20 and 60 go. Each lies at most 20 ticks after the kept one before it,
    // while the event at 40 lies 40 ticks after. The jump from 100 to 3000 does not save the event
    // at 8.
    EXPECT_EQ(model.Clean(cAction::kCleanRedundantControllers), 3);
    EXPECT_EQ(Pattern(),
              (tRecords{N::Controller(0, kPlain, 100), N::Controller(10, cPatternEditWorld::kOtherController, 100),
                        N::Controller(40, kPlain, 10)}));
}

TEST_F(cActionTest, CleaningIdenticalEventsSelectsTheOneKept)
{
    using N = cEventRecord;
    cPatternEvent* kept = world.AddNote(100, 60, 10, 90);
    world.AddNote(100, 60, 20, 50);
    world.AddNote(100, 61, 20, 50);
    world.AddController(100, kPlain, 1);
    world.AddController(100, kPlain, 2);
    world.Rebuild();
    // Events are identical when tick and pitch, or tick and controller, agree. Length, velocity
    // and value do not matter, and the first one stays.
    EXPECT_EQ(model.Clean(cAction::kCleanIdentical), 2);
    EXPECT_EQ(Pattern(), (tRecords{N::Note(100, 60, 10, 90), N::Note(100, 61, 20, 50), N::Controller(100, kPlain, 1)}));
    // Neither note 61, which had no twin, nor the remaining controller is selected.
    EXPECT_EQ(SelectedEvents(), (std::vector<const cPatternEvent*>{kept}));
}

TEST_F(cActionTest, CopyingAPatternStopsAtTheLoop)
{
    using N = cEventRecord;
    AddFixture();
    world.Rebuild();
    // The loop ends at 4096. The first two notes end at 102 and 4000; the third would end at 4200,
    // and copying stops there, so the fourth is not reached although it would fit.
    EXPECT_EQ(model.CopyPattern(kSharedSource), 2);
    const tRecords copied = {N::Note(2, 40, 100, 70), N::Note(3000, 41, 1000, 70)};
    EXPECT_EQ(SelectedRecords(), copied);

    // A first event that ends past the loop copies nothing; a pattern into
    // itself is refused.
    {
        cScopedLock lock(world.sequencer.GetLock());
        cPattern& late = *cPatternTable::GetInstance()->GetPattern(kSharedSource + 1);
        cPatternEditWorld::AddNoteTo(late, 4000, 40, 200, 70);
    }
    const tRecords before = Pattern();
    EXPECT_EQ(model.CopyPattern(kSharedSource + 1), 0);
    EXPECT_EQ(Pattern(), before);
    EXPECT_EQ(model.CopyPattern(world.Pattern().number), 0);
    // The first copy is one step, and one of the two calls that returned 0 left a step as well.
    EXPECT_EQ(model.GetStepCount(), 2);
}

TEST_F(cActionTest, EditsStopAtAThousandEvents)
{
    for (int32_t i = 0; i < 998; ++i)
        world.AddNote(i * 4, 60, 2);
    world.Rebuild();
    model.SelectAll();
    // All 998 notes are to be copied, but only two more fit below the limit.
    EXPECT_EQ(model.CopySelection(kNoGrid), 2);
    EXPECT_EQ(world.Pattern().count, 1000);
    EXPECT_EQ(model.DrawNotes(0.0f, 1000.0f, 100.0f, Grid(64.0f)), 0);
    EXPECT_EQ(model.DrawControllers(0.0f, 1000.0f, 0.0f, 100.0f, kNoGrid), 0);
    EXPECT_EQ(model.CopyPattern(kSharedSource), 0);
    EXPECT_EQ(world.Pattern().count, 1000);
}

TEST_F(cActionTest, DrawnVelocitiesFollowTheLineAndComeBack)
{
    AddFixture();
    world.Rebuild();
    model.SetLane(cModel::kLaneVelocity, 0, false);
    // The result is 0 because drawing velocities adds no event; it does not mean that nothing
    // changed.
    EXPECT_EQ(model.DrawVelocities(1000.0f, 1800.0f, 1.0f, 127.0f), 0);
    // At each note's middle: 1050, 1158, 1271, 1700 of 800 ticks.
    EXPECT_EQ(std::vector<int>({n0->data2, n1->data2, n2->data2, n3->data2}), std::vector<int>({8, 25, 43, 111}));
    model.UndoStep();
    EXPECT_EQ(std::vector<int>({n0->data2, n1->data2, n2->data2, n3->data2}), std::vector<int>({100, 120, 10, 90}));
}

TEST_F(cActionTest, DrawnControllersReplaceTheirIdOnTheGrid)
{
    using N = cEventRecord;
    world.AddController(0, kPlain, 90);
    world.AddController(64, kPlain, 90);
    world.AddController(70, cPatternEditWorld::kCentredController, 5);
    world.AddController(200, kPlain, 90);
    world.Rebuild();
    model.SetLane(cModel::kLaneController, 0, false);
    // Drawn from right to left, with the same result as the other way round. Three events are
    // written and the two old ones of kPlain at 0 and 64 are removed, which makes 1. At 32 the
    // line gives 22 / 60 * 100 = 36.7, cut to 36, and at 0, before the line begins, its first
    // value holds.
    EXPECT_EQ(model.DrawControllers(70.0f, 10.0f, 100.0f, 0.0f, Grid(32.0f)), 1);
    // Snapped to 0 and 64; values along the line from (10, 0) to (70, 100).
    EXPECT_EQ(Pattern(),
              (tRecords{N::Controller(0, kPlain, 0), N::Controller(32, kPlain, 36), N::Controller(64, kPlain, 90),
                        N::Controller(70, cPatternEditWorld::kCentredController, 5), N::Controller(200, kPlain, 90)}));
}

// A shift of the other kind of event would write a controller's value into
// a note's pitch and velocity, or a pitch into a controller's value.
TEST_F(cActionTest, ShiftsLeaveTheOtherKindOfEventAlone)
{
    using N = cEventRecord;
    world.AddNote(100, 60, 10, 100);
    world.AddController(200, kPlain, 300);
    world.Rebuild();
    const tRecords before = Pattern();
    model.SelectAll();
    // Only the note is selected here, so the offset has nothing to act on, yet the event is
    // counted.
    EXPECT_EQ(model.OffsetController(1000), 1);
    model.SetLane(cModel::kLaneController, 0, false);
    // Selecting anew after the change of lane takes the controller instead of the note.
    model.SelectAll();
    EXPECT_EQ(model.Transpose(24), 1);
    EXPECT_EQ(model.OffsetVelocity(-50), 1);
    EXPECT_EQ(Pattern(), before);
    EXPECT_EQ(model.OffsetController(-100), 1);
    EXPECT_EQ(Pattern(), (tRecords{N::Note(100, 60, 10, 100), N::Controller(200, kPlain, 200)}));
}

// A pattern without a loop of its own repeats at its part's length.
TEST_F(cActionTest, CopyingIntoAPatternWithoutItsOwnLoopUsesThePartsLength)
{
    AddFixture();
    world.Pattern().loopLength = 0;
    world.Rebuild();
    // The same two notes as with a loop: 4200 is past the part's end as well.
    EXPECT_EQ(model.CopyPattern(kSharedSource), 2);
}

// What touches and dialogues pass is held to the song: ticks not a number
// count as 0, deltas and grids that would overflow are refused or clamped.
TEST_F(cActionTest, InputsOutsideTheSongAreHeldToIt)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 1e30f;
    cPatternEvent* note = world.AddNote(100, 60, 10);
    world.Rebuild();
    Select({note});
    EXPECT_EQ(model.Move(nan), 0);
    EXPECT_EQ(model.ChangeLength(nan), 0);
    EXPECT_EQ(model.Move(huge), 1);
    // The step is clamped to 512000 ticks and added to the start at 100, which is where the bound
    // of 512100 at the end comes from.
    EXPECT_EQ(note->time, 100 + 512000);
    model.UndoStep();
    EXPECT_EQ(model.Quantize(cAction::kQuantizeLength, huge, nan), 1);
    // The interval is clamped to 512000 as well, and a length is never less than one interval, so
    // 10 grows to all of it.
    EXPECT_EQ(note->length, 512000);
    model.UndoStep();
    // An unknown mode, like the unknown kind of cleaning below, is refused with 0.
    EXPECT_EQ(model.Quantize(7, 64.0f, 0.0f), 0);
    EXPECT_EQ(model.Clean(9), 0);

    cQuantizeGrid tiny = Grid(1e-20f);
    // A grid this fine acts as none, so the drag makes one note instead of countless cells. It
    // starts at 0, its length is clamped, and the pitch that is not a number becomes 0.
    EXPECT_EQ(model.DrawNotes(nan, huge, nan, tiny), 1);
    EXPECT_EQ(world.Pattern().head->time, 0);
    EXPECT_EQ(world.Pattern().head->length, 512000);
    EXPECT_EQ(world.Pattern().head->data1, 0);
    model.SetLane(cModel::kLaneController, 0, false);
    model.DrawControllers(-huge, huge, -huge, huge, Grid(huge));
    // Walks the whole list, so the notes from before are held to the same bounds as the drawn
    // controllers.
    for (const cPatternEvent* e = world.Pattern().head; e; e = e->next)
    {
        EXPECT_GE(e->time, 0);
        EXPECT_LE(e->time, 512100);
    }
}
