/*
 * Drives a piano roll with touches, menu picks and frames, then checks what it shows: mostly the
 * hint its host records, but also drawn text, the vertex batch and the lane chooser. A test
 * usually fills the fixture's world with events first; Open then binds the part, rebuilds the roll
 * and zooms to one bar, so that ticks and lane values map to known screen points. A press stores
 * its point in last and a drag goes on from there, with a frame after each step so the hint can
 * follow. Lane, selection and edits carry over within a test, so the tables of cases clear or undo
 * them between rows.
 */
#include <gtest/gtest.h>

#include "PianoRollFixture.h"
#include "audio/TestInstrument.h"
#include "base/CriticalSection.h"
#include "editors/EventTypeSelectUI.h"
#include "sequencer/Pattern.h"
#include "sequencer/PatternEvent.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/Track.h"

namespace
{
class PianoRollDrawTest : public PianoRollFixture
{
protected:
    // A "Knob" lane over the controllers' whole scale, as the instruments' lanes run.
    void UseFullScaleKnob()
    {
        // Static, so the pointers handed to the package stay valid after this method returns.
        static const char* const kNames[] = {"", "Knob"};
        static const cInstrumentPackage::cControllerParam kKnob[] = {
            {cPatternEditWorld::kPlainController, 0, 0.0f, 32767.0f, 1.0f, 0}};
        // The scale ends at 32767, so a stored 16384 reads as 0.50, 8192 as 0.25 and 24576 as 0.75
        // in the hints.
        world.package.SetControllerTables(kNames, 2, kKnob, 1, nullptr, 0);
    }

    // C4 at 0 and E4 (velocity 90) at 256, and the knob at 0.5 at 512 and
    // at 0.25 at 768, in the full-scale lane.
    void OpenNotesAndKnobValues()
    {
        UseFullScaleKnob();
        // No velocity is given here; the tests that use this part expect the default of 100,
        // beside the E4's 90.
        world.AddNote(0, 60, 64);
        world.AddNote(256, 64, 64, 90);
        world.AddController(512, cPatternEditWorld::kPlainController, 16384);
        world.AddController(768, cPatternEditWorld::kPlainController, 8192);
        Open();
    }

    // In the lane, every event selected, or only the one tapped.
    void SelectInLane(int32_t lane, bool all, float tapTick, float tapValue)
    {
        roll->SwitchLane(lane);
        // Drops what the previous row selected, so that a tap or Select All starts from nothing in
        // the new lane.
        roll->GetModel().ClearSelection();
        Frame();
        if (all)
            PickMenu(cPianoRoll::kToolSelect, cPianoRoll::kSelectAll);
        else
            TapAt(tapTick, tapValue);
    }

    static constexpr int32_t kNotes = cPianoRoll::kLaneKeyNotes;
    static constexpr int32_t kVelocity = cPianoRoll::kLaneKeyVelocity;
    static constexpr int32_t kKnob = 0; // the first controller lane
};
} // namespace

// The status hint for each gesture and lane, as the user reads it.
TEST_F(PianoRollDrawTest, HintsFollowTheGestureAndTheLane)
{
    // The table is indexed by controller, with empty names between the two that are named. It is
    // set before Open, which rebuilds the roll for the part.
    static const char* const kNames[] = {"", "Knob", "", "", "", "", "", "Bend"};
    world.package.SetControllerTables(kNames, 8, cPatternEditWorld::kControllers, 2, nullptr, 0);
    world.AddNote(0, 60, 64);
    world.AddNote(256, 64, 64, 90);
    Open();
    EXPECT_EQ(host.hint, "Edit part (track 1) ");

    TapAt(20.0f, 60.0f);
    // Positions read bar.beat.step, with 1024 ticks to a bar, 256 to a beat and 4 to a step. Bars
    // and beats count from 1 and steps from 0, so the note's end at tick 64 is 001.01.16, and the
    // E4's end at 320 is 001.02.16.
    EXPECT_EQ(host.hint, "C4 001.01.00-001.01.16") << "a selected 64-tick C4 at 0";
    PickMenu(cPianoRoll::kToolSelect, cPianoRoll::kSelectAll);
    EXPECT_EQ(host.hint, "C4-E4 001.01.00-001.02.16");

    const cRect move = roll->GetHandle(cPianoRoll::kHandleMove).dragged;
    // Open left exactly one bar in view, so the width of the edit area over 1024 gives the pixels
    // of one tick.
    const float tickPixels = (roll->GetEditArea().xMax - roll->GetEditArea().xMin) / 1024.0f;
    TouchPoint((move.xMin + move.xMax) * 0.5f, (move.yMin + move.yMax) * 0.5f);
    // 64 ticks are one cell of the 1/16 grid. The offset in the hint is written like a position,
    // so +64 ticks reads +001.01.16 and not zero bars and beats.
    DragPoint(last.X + 64.0f * tickPixels, last.Y);
    EXPECT_EQ(host.hint, "Move 001.01.16 (+001.01.16)");
    // Letting go keeps the move: the notes now start at 64 and 320, which the tap in the velocity
    // lane below relies on.
    Up(1, last.X, last.Y);
    Frame();

    roll->GetModel().ClearSelection();
    DrawTool(true);
    TouchAt(600.0f, 62.0f);
    EXPECT_EQ(host.hint, "D4 - 1/16");
    // In cells of 64 ticks, 600 falls in cell 9 and 830 in cell 12, so the drag covers cells 9 to
    // 12, four events.
    DragTo(830.0f, 62.0f);
    EXPECT_EQ(host.hint, "D4 - 4 events 1/16");
    Release(830.0f, 62.0f);
    // Off again, so that the taps and drags that follow select instead of drawing.
    DrawTool(false);

    struct
    {
        int32_t key;
        bool select;
        const char* hint;
    } lanes[] = {
        {cPianoRoll::kLaneKeyVelocity, false, "Edit part  - Velocity"},
        {cPianoRoll::kLaneKeyVelocity, true, "E4 velocity 090"},
        {0, false, "Edit part  - Knob"},
    };
    for (const auto& lane : lanes)
    {
        roll->SwitchLane(lane.key);
        roll->GetModel().ClearSelection();
        // Value 80 lies below the E4's velocity of 90, so the tap lands on its bar.
        if (lane.select)
            TapAt(340.0f, 80.0f); // the E4, moved to 320
        // A row without a tap has had no frame since the lane was switched; this one lets the hint
        // catch up before it is read.
        Frame();
        EXPECT_EQ(host.hint, lane.hint) << lane.key;
    }
    roll->SwitchLane(cPianoRoll::kLaneKeyNotes);

    const cRect strip = roll->GetKeyStrip();
    TouchPoint((strip.xMin + strip.xMax) * 0.5f, 200.0f);
    EXPECT_EQ(host.hint, "Drag to scroll/Dbl tap to zoom");
    Up(1, last.X, last.Y);
    roll->GetScrollModeToggle()->value = 1;
    Frame();
    EXPECT_EQ(host.hint, "Drag to scroll/Pinch to zoom") << "scroll mode on";
    roll->GetScrollModeToggle()->value = 0;
    Frame();
    // Key 50 is well below the notes at 60 to 64, so the press meets no event and the drag becomes
    // a selection box.
    TouchAt(900.0f, 50.0f);
    DragTo(1000.0f, 52.0f);
    EXPECT_EQ(host.hint, "Drag to select");
    Release(1000.0f, 52.0f);
    const cRect button = roll->GetLaneChooser()->GetButtonRect();
    Tap(1, (button.xMin + button.xMax) * 0.5f, (button.yMin + button.yMax) * 0.5f);
    Frame();
    EXPECT_EQ(host.hint, "Select an event type to edit");
}

// A handle's drag says what it changes, lane by lane: the new length, the
// pitch, the velocity or the controller value, for one event and for several.
TEST_F(PianoRollDrawTest, AHandleDragSaysWhatItChanges)
{
    OpenNotesAndKnobValues();
    struct
    {
        int32_t lane;
        bool all; // else the one event tapped
        // Read only when a single event is tapped; rows that select everything leave them at zero.
        float tapTick, tapValue;
        int32_t handle;
        float ticks, values; // dragged by
        const char* hint;
    } drags[] = {
        {kNotes, false, 20.0f, 60.0f, cPianoRoll::kHandleLength, 64.0f, 0.0f, "Length 001.01.32 (+001.01.16)"},
        {kNotes, false, 20.0f, 60.0f, cPianoRoll::kHandleMove, 320.0f, 0.0f, "Move 001.02.16 (+001.02.16)"},
        {kNotes, false, 270.0f, 64.0f, cPianoRoll::kHandleMove, -192.0f, 0.0f, "Move 001.01.16 (-001.01.48)"},
        {kNotes, false, 20.0f, 60.0f, cPianoRoll::kHandleValue, 0.0f, 2.0f, "Transpose C4 to D4 (+2)"},
        {kNotes, true, 0.0f, 0.0f, cPianoRoll::kHandleValue, 0.0f, -3.0f, "Transpose -3"},
        {kVelocity, false, 20.0f, 50.0f, cPianoRoll::kHandleValue, 0.0f, -20.0f, "C4 velocity 080"},
        {kVelocity, true, 0.0f, 0.0f, cPianoRoll::kHandleValue, 0.0f, -20.0f, "C4 shift velocities -20"},
        {kKnob, false, 520.0f, 16384.0f, cPianoRoll::kHandleValue, 0.0f, 8192.0f, "Controller value 0.75"},
        {kKnob, true, 0.0f, 0.0f, cPianoRoll::kHandleValue, 0.0f, -6554.0f, "Shift controller values -0.20"},
    };
    // The expected texts all count from the values the part was opened with. The third row, for
    // one, moves the E4 from 256 by -192 to 64, which is 001.01.16, and the distance of 48 steps
    // reads -001.01.48.
    for (const auto& drag : drags)
    {
        SelectInLane(drag.lane, drag.all, drag.tapTick, drag.tapValue);
        // The handle's place depends on the selection, so it is looked up anew after each row has
        // selected its events.
        const cRect handle = roll->GetHandle(drag.handle).dragged;
        ASSERT_TRUE(roll->GetHandle(drag.handle).visible) << drag.hint;
        TouchPoint((handle.xMin + handle.xMax) * 0.5f, (handle.yMin + handle.yMax) * 0.5f);
        // Subtracting the position of zero turns a distance in ticks or values into pixels,
        // whatever the scroll. The same sum serves each lane, though a value step is a semitone in
        // one and 1/32767 of the scale in another.
        DragPoint(last.X + roll->TickToX(drag.ticks) - roll->TickToX(0.0f),
                  last.Y + roll->ValueToY(drag.values) - roll->ValueToY(0.0f));
        // Read while the finger is still down, since the text belongs to the drag.
        EXPECT_EQ(host.hint, drag.hint);
        Up(1, last.X, last.Y);
        Frame();
        // Takes the row's edit back, and the rebuild makes the roll follow the restored pattern.
        // Without this the next row would start from moved or changed events.
        roll->GetModel().GoToHistoryStep(-1);
        roll->RebuildForPart(false);
        Frame();
    }
}

// Between gestures the hint describes the selection in the lane shown; a
// draw says what it writes there.
TEST_F(PianoRollDrawTest, TheHintDescribesTheSelectionAndTheDrawInEachLane)
{
    OpenNotesAndKnobValues();
    struct
    {
        int32_t lane;
        bool all; // else the one event tapped
        float tapTick, tapValue;
        // Ranges run from the lowest value to the highest, not in the order of time: the knob's
        // 0.50 comes first in the part, yet the hint reads 0.25-0.50.
        const char* hint;
    } selections[] = {
        {kVelocity, true, 0.0f, 0.0f, "C4-E4 velocity 090-100"},
        {kKnob, false, 520.0f, 16384.0f, "Controller value 0.50"},
        {kKnob, true, 0.0f, 0.0f, "Controller values 0.25-0.50"},
    };
    for (const auto& selection : selections)
    {
        SelectInLane(selection.lane, selection.all, selection.tapTick, selection.tapValue);
        EXPECT_EQ(host.hint, selection.hint);
    }

    cQuantizeSettings noGrid;
    // With the grid off, a drawn note's hint has neither a count of events nor a grid size, just
    // the pitch.
    noGrid.on = 0;
    struct
    {
        int32_t lane;
        bool grid;
        float fromTick, fromValue, toTick, toValue;
        const char* pressed;
        const char* dragged;
    } draws[] = {
        {kNotes, false, 600.0f, 62.0f, 830.0f, 62.0f, "D4", "D4"},
        {kVelocity, true, 600.0f, 64.0f, 830.0f, 100.0f, "Velocity 064", "Velocity 064 to 100"},
        {kKnob, true, 600.0f, 16384.0f, 830.0f, 24576.0f, "Controller value 0.50", "Controller value 0.50 to 0.75"},
    };
    DrawTool(true);
    for (const auto& draw : draws)
    {
        roll->SwitchLane(draw.lane);
        roll->GetModel().ClearSelection();
        // This setting is shared beyond the roll, so it is set for each row; the fixture's
        // destructor puts the default back.
        SetGridQuantizeSettings(draw.grid ? cQuantizeSettings() : noGrid);
        Frame();
        TouchAt(draw.fromTick, draw.fromValue);
        EXPECT_EQ(host.hint, draw.pressed);
        DragTo(draw.toTick, draw.toValue);
        EXPECT_EQ(host.hint, draw.dragged);
        // Ends the draw before the next row switches the lane.
        Release(draw.toTick, draw.toValue);
    }
}

// The ruler says what a drag on it sets, a shared pattern's repeat; two
// fingers pinch.
TEST_F(PianoRollDrawTest, TheRulerAndAPinchSayWhatTheyDo)
{
    Open();
    const cRect ruler = roll->GetRuler();
    const float y = (ruler.yMin + ruler.yMax) * 0.5f;
    TouchPoint(X(500.0f), y);
    EXPECT_EQ(host.hint, "") << "a private part has no repeat to set";
    Up(1, last.X, last.Y);
    Frame();

    BindSharedPart();
    // Binding the shared part rebuilds the roll but sets no zoom, so the one-bar view is asked for
    // again before X is used.
    ShowBar();
    EXPECT_EQ(host.hint, "Pattern 01 (track 1) ");
    TouchPoint(X(500.0f), y);
    EXPECT_EQ(host.hint, "Drag to set pattern repeat length");
    // A quarter bar is 256 ticks, so a drag back to 100 is too short for a repeat and turns it
    // off.
    DragPoint(X(100.0f), y);
    EXPECT_EQ(host.hint, "Pattern repeat OFF") << "short of a quarter bar";
    Up(1, last.X, last.Y);
    Frame();

    const cRect area = roll->GetEditArea();
    const float middle = (area.yMin + area.yMax) * 0.5f;
    Down(1, area.xMin + 100.0f, middle);
    // The first finger gets a frame of its own, so the second one joins a touch already under way.
    Frame();
    Down(2, area.xMin + 300.0f, middle);
    Frame();
    EXPECT_EQ(host.hint, "Pinch to zoom");
    Up(2, area.xMin + 300.0f, middle);
    Up(1, area.xMin + 100.0f, middle);
    Frame();
}

// Several pitches selected are named as the part's instrument names a range.
TEST_F(PianoRollDrawTest, ASelectionOfSeveralPitchesTakesTheInstrumentsRangeName)
{
    // The cast is unchecked: slot 0 must hold the fixture's test instrument.
    static_cast<cTestInstrument*>(world.slots.GetInstrument(0))->numbersRanges = true;
    world.AddNote(0, 60, 64);
    world.AddNote(256, 64, 64, 90);
    Open();
    PickMenu(cPianoRoll::kToolSelect, cPianoRoll::kSelectAll);
    EXPECT_EQ(host.hint, "Notes 60-64 001.01.00-001.02.16");
    roll->SwitchLane(cPianoRoll::kLaneKeyVelocity);
    PickMenu(cPianoRoll::kToolSelect, cPianoRoll::kSelectAll);
    EXPECT_EQ(host.hint, "Notes 60-64 velocity 090-100");
    // A plain tap replaces the selection of both notes with the C4 alone; 50 lies under its
    // velocity of 100.
    TapAt(20.0f, 50.0f);
    EXPECT_EQ(host.hint, "C4 velocity 100") << "one pitch by its note name";
}

TEST_F(PianoRollDrawTest, TheEventCountShowsOnlyWithoutASelection)
{
    Open();
    EXPECT_TRUE(DrewText("Empty pattern"));
    {
        // The pattern is written to directly here, so the sequencer's lock is held for the loop
        // and let go before the roll rebuilds.
        cScopedLock lock(world.sequencer.GetLock());
        // Notes of 4 ticks laid end to end: the last starts at 3992 and ends at 3996, inside the
        // four bars of 4096. With the controller added below they make 1000 events.
        for (int32_t i = 0; i < 999; ++i)
            cPatternEditWorld::AddNoteTo(world.Pattern(), i * 4, 60, 4, 100);
    }
    world.AddController(0, cPatternEditWorld::kPlainController, 5);
    roll->RebuildForPart(false);
    Frame();
    uint32_t colour = 0;
    // The colour is filled in only when the text is found, so a miss must stop the test here.
    ASSERT_TRUE(DrewText("1000/1000 events used", &colour));
    EXPECT_EQ(colour, 0xff4040ffu) << "red when full";
    EXPECT_TRUE(DrewText("(999 note, 1 controller)"));
    // The first note covers ticks 0 to 3, so tick 2 hits it and gives the roll a selection.
    TapAt(2.0f, 60.0f);
    Frame();
    EXPECT_FALSE(DrewText("1000/1000 events used"));
    EXPECT_TRUE(DrewText("1/16")) << "the grid's text";
}

// An event reaching far past a zoomed-in window is held at the clip's
// edge, not wrapped round across the screen.
TEST_F(PianoRollDrawTest, QuadsFarOutsideTheWindowAreHeldAtTheClipEdge)
{
    world.AddNote(128, 60, 60000);
    Open();
    roll->ZoomToTicks(0.0f, 256.0f, 0.0f, false);
    Frame();
    // The corners read below are taken from the start of the batch, so exactly one event must have
    // been drawn.
    ASSERT_EQ(roll->GetDrawnEventCount(), 1);
    const cVertexIntXYColour* v = owner.batch.fillVertices.GetData();
    // Vertices 1 and 3 are the right-hand corners. The largest x a vertex can hold is 32767, far
    // short of where the note's end at tick 60128 would fall.
    EXPECT_EQ(v[1].x, INT16_MAX) << "the right edge, some 133000 pixels away";
    EXPECT_EQ(v[3].x, INT16_MAX);
    // The note starts at tick 128, in the middle of the 256 in view, so its left edge must stay on
    // the screen.
    EXPECT_GT(v[0].x, 0);
}

// A part whose track has no instrument has no key strip, no audition and no
// controller lanes; notes span every MIDI note.
TEST_F(PianoRollDrawTest, APartWithoutAnInstrumentEditsNotesAndVelocitiesOnly)
{
    cTrack* silent = new cTrack();
    world.sequencer.InsertTrack(silent, 5, -1);
    cPatternInstance* part = nullptr;
    {
        cScopedLock lock(world.sequencer.GetLock());
        part = cPatternInstance::CreateWithPrivatePattern();
        part->length = 4096;
        part->pattern->loopLength = 4096;
        silent->InsertPart(part);
    }
    // The same steps as Open, but without its zoom to one bar, so the range checked next is the
    // one the roll chose for this part.
    roll->BindPart(part);
    roll->RebuildForPart(true);
    roll->ResetViewForPart();
    Frame();
    EXPECT_FLOAT_EQ(roll->GetValueRangeLow(), 0.0f);
    EXPECT_FLOAT_EQ(roll->GetValueRangeHigh(), 127.0f);
    cEventTypeSelectUI* chooser = roll->GetLaneChooser();
    EXPECT_EQ(chooser->FindKey(0), -1);
    EXPECT_GE(chooser->FindKey(cPianoRoll::kLaneKeyVelocity), 0);
    DrawTool(true);
    // Empties the record first, so that the check after the tap sees only what drawing the note
    // caused.
    world.Take(0);
    TapAt(100.0f, 60.0f);
    EXPECT_EQ(part->pattern->count, 1);
    EXPECT_TRUE(world.Take(0).empty());
    EXPECT_FALSE(roll->IsAuditioning());
    // On the 1/16 grid the taps at 100 and 300 write notes at 64 and 256. The second ends at 320,
    // hence the range 001.01.16-001.02.16 in the last hint.
    TapAt(300.0f, 64.0f);
    DrawTool(false);
    PickMenu(cPianoRoll::kToolSelect, cPianoRoll::kSelectAll);
    EXPECT_EQ(host.hint, "C4-E4 001.01.16-001.02.16") << "named by MIDI";
}
