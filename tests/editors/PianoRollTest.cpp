/*
 * Drives a piano roll with simulated touches and checks what reaches the pattern, the selection,
 * the view and the audio events of slot 0. A test opens the roll on the fixture's part, chooses a
 * tool where it needs one, touches, then runs frames so that gestures and zooms can advance.
 * TapAt, TouchAt and DragTo take ticks and rows, while TouchPoint and DragPoint take screen
 * pixels, and "last" keeps the latest touch point for the next step. A quarter is 256 ticks, a
 * 1/16 cell 64, and a freshly opened view spans 1024 ticks.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "PianoRollFixture.h"
#include "audio/AudioEvent.h"
#include "audio/Transport.h"
#include "base/CriticalSection.h"
#include "instruments/pads/TriggerPadPackage.h"
#include "sequencer/Pattern.h"
#include "sequencer/PatternEvent.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/Track.h"

namespace
{
using PianoRollTest = PianoRollFixture;
using cView = cPianoRoll::cView;
} // namespace

TEST_F(PianoRollTest, DrawingWritesOneNotePerGridCellAndATapOnANoteDeletesIt)
{
    Open();
    DrawTool(true);
    // Tick 100 lies in the cell from 64 to 128, so the note starts at 64. Drawing takes the start
    // of the touched cell and not the nearest grid line, which would be 128.
    TapAt(100.0f, 60.0f);
    EXPECT_EQ(Notes(), (std::vector<std::pair<int32_t, int32_t>>{{64, 60}}));
    EXPECT_EQ(world.Pattern().head->length, 64);
    EXPECT_EQ(world.Pattern().head->data2, 100) << "a drawn note's velocity";

    // Press at 0, drag over four 1/16 cells of row 62.
    TouchAt(10.0f, 62.0f);
    // Tick 250 is in the cell that starts at 192, so the drag crosses the cells at 0, 64, 128 and
    // 192 and leaves one note in each, the pressed cell included.
    DragTo(250.0f, 62.0f);
    Release(250.0f, 62.0f);
    EXPECT_EQ(Notes(), (std::vector<std::pair<int32_t, int32_t>>{{0, 62}, {64, 60}, {64, 62}, {128, 62}, {192, 62}}));

    // Tick 80 is inside the note from 64 to 128. With the draw tool still on, a tap there erases
    // instead of drawing, and five notes become four.
    TapAt(80.0f, 60.0f);
    EXPECT_EQ(Notes().size(), 4u) << "the tap on the C4 deleted it";
    EXPECT_EQ(roll->GetState(), cPianoRoll::kIdle);
}

TEST_F(PianoRollTest, AuditionPlaysTheRowOnThePartsInstrumentAndCutsItByItsVoice)
{
    Open();
    DrawTool(true);
    // Fixes the voice id of the next note. The counter steps to 0x12345679 and the event carries
    // its low 28 bits, 0x02345679, which the cut must repeat to stop the right voice.
    NoteIdCounter = 0x12345678;
    TouchAt(100.0f, 60.0f);
    std::vector<cAudioEvent> events = world.Take(0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, kAudioEventNoteOn);
    EXPECT_EQ(events[0].flags, 10u);
    EXPECT_EQ(events[0].slot, 0);
    EXPECT_EQ(events[0].GetNote(), 60);
    // 127 * 0.8 is 101.6, and the fraction is dropped.
    EXPECT_EQ(events[0].GetVelocity(), 101) << "127 at 80%";
    EXPECT_EQ(events[0].wordB, 0x02345679u);

    // The drag moves in two steps and may sound a row on the way, so only the ends of the list are
    // fixed: first the cut of the old voice, last the note of row 64.
    DragTo(100.0f, 64.0f, 2);
    events = world.Take(0);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].type, kAudioEventNoteCut);
    EXPECT_EQ(events[0].wordB, 0x02345679u);
    EXPECT_EQ(events.back().type, kAudioEventNoteOn);
    EXPECT_EQ(events.back().GetNote(), 64);
    // The voice now sounding has a new id, and the release has to cut this one, not the voice of
    // the first press.
    const uint32_t voice = events.back().wordB;

    Release(100.0f, 64.0f);
    events = world.Take(0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, kAudioEventNoteCut);
    EXPECT_EQ(events[0].wordB, voice);
    EXPECT_FALSE(roll->IsAuditioning());
}

TEST_F(PianoRollTest, NothingIsHeardWithAuditionOffOrSilent)
{
    Open();
    DrawTool(true);
    // Either setting alone must silence the audition: switched off at a normal volume, or switched
    // on at volume 0.
    struct
    {
        int32_t on;
        int32_t volume;
    } cases[] = {{0, 80}, {1, 0}};
    for (const auto& c : cases)
    {
        gSettings.auditionNote = c.on;
        gSettings.auditionNoteVol = c.volume;
        TouchAt(300.0f, 60.0f);
        DragTo(300.0f, 66.0f);
        Release(300.0f, 66.0f);
        EXPECT_TRUE(world.Take(0).empty()) << c.on << " " << c.volume;
    }
    // A quiet setting still sounds at velocity 1.
    gSettings.auditionNote = 1;
    // 1% of 127 is 1.27, which becomes velocity 1, so the lowest volume above 0 is still heard.
    gSettings.auditionNoteVol = 1;
    TouchAt(500.0f, 60.0f);
    const std::vector<cAudioEvent> events = world.Take(0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].GetVelocity(), 1);
    Release(500.0f, 60.0f);
}

TEST_F(PianoRollTest, TapsSelectTheNearestEventAndAddToToggles)
{
    world.AddNote(0, 60, 128);
    world.AddNote(256, 62, 128);
    Open();
    // The draw tool has not been chosen here, so taps select. Tick 60 falls within the first note
    // (0 to 128) and tick 300 within the second (256 to 384), and the second tap replaces the
    // first selection.
    TapAt(60.0f, 60.0f);
    ASSERT_EQ(roll->GetModel().GetSelectionCount(), 1);
    EXPECT_EQ(roll->GetModel().GetSelection().GetFirst()->view->note, 60);
    TapAt(300.0f, 62.0f);
    ASSERT_EQ(roll->GetModel().GetSelectionCount(), 1);
    EXPECT_EQ(roll->GetModel().GetSelection().GetFirst()->view->note, 62);
    TapAt(700.0f, 50.0f);
    EXPECT_EQ(roll->GetModel().GetSelectionCount(), 0) << "a tap on nothing clears";

    // From here a tap changes the membership of the note it hits and leaves the rest of the
    // selection alone.
    PickMenu(cPianoRoll::kToolSelect, cPianoRoll::kSelectAddTo);
    EXPECT_TRUE(roll->IsAddToSelection());
    EXPECT_EQ(host.LastMessage(), "Add to selection ON");
    TapAt(60.0f, 60.0f);
    TapAt(300.0f, 62.0f);
    EXPECT_EQ(roll->GetModel().GetSelectionCount(), 2);
    TapAt(60.0f, 60.0f);
    EXPECT_EQ(roll->GetModel().GetSelectionCount(), 1) << "tapping a selected note drops it";
}

TEST_F(PianoRollTest, ARubberBandStartsPastEightPixels)
{
    world.AddNote(0, 60, 64);
    world.AddNote(128, 61, 64);
    world.AddNote(512, 62, 64);
    Open();
    TapAt(20.0f, 60.0f);
    ASSERT_EQ(roll->GetModel().GetSelectionCount(), 1);
    // Seven pixels keep the tap.
    TouchPoint(X(20.0f), Y(60.0f));
    // One pixel short of the threshold, so the gesture must still count as a tap.
    DragPoint(X(20.0f) + 7.0f, Y(60.0f));
    EXPECT_EQ(roll->GetState(), cPianoRoll::kSelectTap);
    // The band now runs from tick 20 to 300 and from row 60 to 64. It takes in the notes at 0 and
    // 128, while the one at 512 stays outside.
    DragPoint(X(300.0f), Y(64.0f));
    EXPECT_EQ(roll->GetState(), cPianoRoll::kRubberBand);
    Up(1, last.X, last.Y);
    Frame();
    EXPECT_EQ(roll->GetModel().GetSelectionCount(), 2) << "the two notes inside the band";
}

TEST_F(PianoRollTest, HandleDragsMoveResizeAndTransposeOnTheGrid)
{
    world.AddNote(64, 60, 64);
    Open();
    TapAt(80.0f, 60.0f);
    // Grabs a handle at the middle of its touch area and moves it by pixels. The area is read
    // again on every call because the handles move along with the note.
    const auto drag = [&](int32_t handle, float dx, float dy) {
        const cRect r = roll->GetHandle(handle).dragged;
        TouchPoint((r.xMin + r.xMax) * 0.5f, (r.yMin + r.yMax) * 0.5f);
        DragPoint(last.X + dx, last.Y + dy);
        Up(1, last.X, last.Y);
        Frame();
    };
    // Pixels per tick and, further down, per row, taken from the opened view of 1024 ticks by 24
    // rows, so that the drags can be written in musical units.
    const float tickPixels = (roll->GetEditArea().xMax - roll->GetEditArea().xMin) / 1024.0f;
    // 64 + 150 is 214, which is 22 ticks from 192 and 42 from 256, so the start snaps to 192.
    drag(cPianoRoll::kHandleMove, 150.0f * tickPixels, 0.0f);
    EXPECT_EQ(world.Pattern().head->time, 192) << "64 + 150 snapped to the 1/16 grid";
    // The end is what snaps, not the length: 192 + 64 + 100 is 356, the nearest grid line is 384,
    // and 384 - 192 leaves a length of 192.
    drag(cPianoRoll::kHandleLength, 100.0f * tickPixels, 0.0f);
    EXPECT_EQ(world.Pattern().head->length, 192) << "its end, 356, snapped to 384";
    const float rowPixels = (roll->GetEditArea().yMax - roll->GetEditArea().yMin) / 24.0f;
    // Screen y grows downwards, so a negative distance raises the pitch: three rows up from 60 is
    // 63. The step count below shows that each of the three drags made one step, however many
    // moves it took.
    drag(cPianoRoll::kHandleValue, 0.0f, -3.0f * rowPixels);
    EXPECT_EQ(world.Pattern().head->data1, 63);
    EXPECT_EQ(roll->GetModel().GetStepCount(), 3);
}

// A drawn note stays selected with its length handle just past its end,
// where the row's next note is drawn: while drawing, the handle reaches no
// further than the next grid line (a few pixels without a grid).
TEST_F(PianoRollTest, ADrawJustAfterASelectedNoteDrawsTheNextNote)
{
    struct
    {
        bool grid;
        bool drawTool;
        float pixelsPastTheEnd;
        bool draws; // else the handle stretches the note
    } cases[] = {
        {false, true, 12.0f, true},   {false, true, 20.0f, true},
        {true, true, 40.0f, true},    {true, true, 12.0f, false}, // inside the next 1/16 cell: the handle
        {false, false, 20.0f, false},                             // no drawing: the whole handle
    };
    Open();
    float row = 48.0f;
    for (const auto& c : cases)
    {
        cQuantizeSettings settings;
        settings.on = c.grid ? 1 : 0;
        SetGridQuantizeSettings(settings);
        // A fresh row for each case keeps the notes of earlier cases out of the count below.
        row += 2.0f;
        DrawTool(true);
        TouchAt(256.0f, row);
        // With the grid on, this drag leaves four 1/16 notes, at 256, 320, 384 and 448. Without it
        // there is a single note.
        DragTo(511.0f, row);
        Release(511.0f, row);
        ASSERT_GT(roll->GetModel().GetSelectionCount(), 0) << "a quarter drawn and selected";
        DrawTool(c.drawTool);
        TouchPoint(roll->TickToX(512.0f) + c.pixelsPastTheEnd, Y(row));
        // The press is followed by a real drag, because with Draw on a mere tap on a handle would
        // draw there and could not tell the two outcomes apart.
        DragPoint(last.X + 100.0f, last.Y);
        Up(1, last.X, last.Y);
        Frame();
        std::vector<int32_t> ends;
        for (const cPatternEvent* e = world.Pattern().head; e; e = e->next)
            if (!e->IsController() && e->data1 == int32_t(row))
                ends.push_back(e->time + e->length);
        // A newly drawn note also ends past 512, so a late end means a stretched note only when
        // the number of notes has not grown.
        const bool stretched = !ends.empty() && ends.back() > 512;
        // More notes on the row than the first drag left: four with the grid, one without.
        const bool drawn = ends.size() > (c.grid ? 4u : 1u);
        EXPECT_EQ(drawn, c.draws) << "grid " << c.grid << ", draw tool " << c.drawTool << ", " << c.pixelsPastTheEnd
                                  << " px past the end";
        EXPECT_EQ(stretched && !drawn, !c.draws) << "grid " << c.grid << ", " << c.pixelsPastTheEnd << " px";
    }
}

// The note just drawn stays selected, its handles standing on the rows and
// steps beside it: with Draw on, a tap on one draws there, as a chord's
// next note tapped above the last one does; a drag still takes the handle.
TEST_F(PianoRollTest, WhileDrawingATapOnAHandleDrawsThere)
{
    Open();
    DrawTool(true);
    float row = 50.0f;
    const int32_t handles[] = {cPianoRoll::kHandleValue, cPianoRoll::kHandleMove, cPianoRoll::kHandleLength};
    for (const int32_t handle : handles)
    {
        // Six rows between the rounds keep the notes drawn on the handles away from the row of the
        // next round.
        row += 6.0f;
        // Tick 300 is in the cell at 256, which is why the notes are looked for at 256 further
        // down.
        TapAt(300.0f, row);
        const size_t before = Notes().size();
        ASSERT_TRUE(roll->GetHandle(handle).visible) << handle;
        // Read before the touch, since drawing there selects another note and takes the handles
        // with it.
        const cRect reach = roll->GetHandle(handle).dragged;
        TouchPoint((reach.xMin + reach.xMax) * 0.5f, (reach.yMin + reach.yMax) * 0.5f);
        Up(1, last.X, last.Y);
        Frame();
        EXPECT_EQ(Notes().size(), before + 1) << "handle " << handle;
        EXPECT_EQ(roll->GetState(), cPianoRoll::kIdle);
    }
    // The count alone would not show a note that was shifted as well, so the three original notes
    // are also looked up at their old places.
    const std::vector<std::pair<int32_t, int32_t>> notes = Notes();
    for (const float drawn : {56.0f, 62.0f, 68.0f})
        EXPECT_NE(std::find(notes.begin(), notes.end(), std::make_pair(256, int32_t(drawn))), notes.end())
            << "the note drawn on row " << drawn << " stays where it was";
    // A drag on the value handle still transposes the note drawn last.
    TapAt(700.0f, 50.0f);
    const cRect reach = roll->GetHandle(cPianoRoll::kHandleValue).dragged;
    // Row 51 lies above row 50 and has the smaller y, so this height is positive and subtracting
    // two of them moves up two rows. The note drawn at tick 700, in the cell at 640, goes from row
    // 50 to 52.
    const float rowPixels = roll->ValueToY(50.0f) - roll->ValueToY(51.0f);
    TouchPoint((reach.xMin + reach.xMax) * 0.5f, (reach.yMin + reach.yMax) * 0.5f);
    DragPoint(last.X, last.Y - 2.0f * rowPixels);
    Up(1, last.X, last.Y);
    Frame();
    const std::vector<std::pair<int32_t, int32_t>> moved = Notes();
    EXPECT_NE(std::find(moved.begin(), moved.end(), std::make_pair(640, 52)), moved.end());
}

TEST_F(PianoRollTest, ARulerTapSetsTheSongPositionToTheNearestBeatOfThePart)
{
    {
        cScopedLock lock(world.sequencer.GetLock());
        world.part->start = 4096;
    }
    Open();
    roll->ZoomToTicks(0.0f, 2048.0f, 0.0f, false);
    Frame();
    const cRect ruler = roll->GetRuler();
    // Tick 1000 of the part is nearest to its fourth beat line, 1024. The part starts at 4096, so
    // the song position is 5120, five whole bars of 1024 ticks, shown as bar 6, beat 1.
    TouchPoint(X(1000.0f), (ruler.yMin + ruler.yMax) * 0.5f);
    Up(1, last.X, last.Y);
    Frame();
    // The position is read back after the sequencer has run a block.
    world.sequencer.AdvanceBlock(44100, 128);
    EXPECT_EQ(world.sequencer.GetParamInt(cSequencer::kParamPosition), 5120);
    EXPECT_EQ(host.LastMessage(), "Song position set to 006.01");
}

TEST_F(PianoRollTest, TheRepeatDragChangesOnlySharedPatterns)
{
    Open();
    const cRect ruler = roll->GetRuler();
    const float y = (ruler.yMin + ruler.yMax) * 0.5f;
    roll->ZoomToTicks(0.0f, 8192.0f, 0.0f, false);
    Frame();
    // A private part: only the tap's position.
    TouchPoint(X(1000.0f), y);
    DragPoint(X(3000.0f), y);
    Up(1, last.X, last.Y);
    Frame();
    EXPECT_EQ(world.Pattern().loopLength, 4096);

    cPatternInstance* shared = BindSharedPart();
    // X() depends on the view, so the same 8192 ticks are put on screen again for the newly bound
    // part.
    roll->ZoomToTicks(0.0f, 8192.0f, 0.0f, false);
    Frame();
    TouchPoint(X(1000.0f), y);
    // 2900 + 256 is 3156, a little over three bars of 1024, and rounding down gives 3072.
    DragPoint(X(2900.0f), y);
    EXPECT_EQ(host.hint, "Repeat pattern every 3 bars");
    Up(1, last.X, last.Y);
    Frame();
    EXPECT_EQ(shared->pattern->loopLength, 3072) << "2900 + a quarter bar, in whole bars";
}

TEST_F(PianoRollTest, PinchingNeverShowsMoreThanTheContentOrLessThan256Ticks)
{
    Open();
    const cRect area = roll->GetEditArea();
    const float cy = (area.yMin + area.yMax) * 0.5f;
    const float cx = (area.xMin + area.xMax) * 0.5f;
    // Two fingers 200 pixels apart closing to 40: zoomed far out, held at 1.05 x 4096.
    Down(1, cx - 100.0f, cy);
    Frame();
    Down(2, cx + 100.0f, cy);
    Frame();
    EXPECT_EQ(roll->GetState(), cPianoRoll::kPinching);
    // The gap shrinks to a fifth, which would turn 1024 ticks into 5120. That is past the limit of
    // 4300.8, so the limit is what shows.
    Move(1, cx - 20.0f, cy);
    Move(2, cx + 20.0f, cy);
    Frame(10);
    EXPECT_FLOAT_EQ(roll->GetView().tickSpan, 1.05f * 4096.0f);
    // Spread to the edges: never under 256 ticks.
    Move(1, area.xMin + 1.0f, cy);
    Move(2, area.xMax - 1.0f, cy);
    Frame(10);
    // The finger leaves the edit area to widen the gap further, and the pinch must still respect
    // the lower limit.
    Move(1, area.xMin - 400.0f, cy);
    Frame(10);
    EXPECT_GE(roll->GetView().tickSpan, 256.0f);
    Up(2, area.xMax - 1.0f, cy);
    Frame();
    EXPECT_EQ(roll->GetState(), cPianoRoll::kScrolling) << "the other finger scrolls on";
    Up(1, area.xMin, cy);
    Frame();
}

TEST_F(PianoRollTest, DrawingNearTheEdgeScrollsAndAHeldDrawZoomsIn)
{
    Open();
    DrawTool(true);
    // Starts with 84 rows on screen, so that there is room to zoom in before the minimum span is
    // reached.
    roll->ZoomToValues(24.0f, 84.0f, 0.0f, false);
    Frame();
    const cRect area = roll->GetEditArea();
    TouchAt(600.0f, 60.0f);
    const float spanBefore = roll->GetView().valueSpan;
    // Steps of 1/30 s a frame: 0.75 s is 22.5 frames.
    Frame(21);
    EXPECT_EQ(roll->GetView().valueSpan, spanBefore) << "no zoom before 0.75 s";
    Frame(4);
    EXPECT_LT(roll->GetView().valueSpan, spanBefore);
    Frame(30);
    EXPECT_NEAR(roll->GetView().valueSpan, roll->GetMinimumValueSpan(), 0.01f);
    // Into the right band, past the press: the view scrolls by up to 4.7% a frame.
    DragPoint(area.xMax - 1.0f, last.Y, 2);
    const float first = roll->GetView().firstTick;
    Frame();
    EXPECT_NEAR(roll->GetView().firstTick - first, 1024.0f * 0.046875f * (29.0f / 30.0f), 1.0f);
    Up(1, last.X, last.Y);
    Frame(20);
    EXPECT_NEAR(roll->GetView().valueSpan, spanBefore, 0.01f) << "back after the release";
}

// A draw held long enough to zoom in keeps the pressed row under the finger,
// so the note lands where it was pressed, wherever the press was.
TEST_F(PianoRollTest, AHeldDrawZoomsInAroundThePressedRow)
{
    Open();
    DrawTool(true);
    // One press near the bottom, one in the middle and one near the top of the rows 24 to 107.
    // They are listed in time order so that they can be compared with Notes() directly.
    const std::vector<std::pair<int32_t, int32_t>> presses = {{0, 30}, {256, 72}, {512, 100}};
    for (const auto& [tick, row] : presses)
    {
        roll->ZoomToValues(24.0f, 84.0f, 0.0f, false);
        Frame();
        // Eight ticks into the cell, so that rounding between pixels and ticks cannot slip the
        // press into the cell before.
        TouchAt(float(tick) + 8.0f, float(row));
        // 60 frames are two seconds, enough for the 0.75 s wait and for the zoom to finish.
        Frame(60);
        EXPECT_NEAR(roll->GetView().valueSpan, roll->GetMinimumValueSpan(), 0.01f) << row;
        EXPECT_EQ(int32_t(roll->YToValue(last.Y)), row) << "the pressed row stays under the finger";
        Up(1, last.X, last.Y);
        Frame(20);
    }
    EXPECT_EQ(Notes(), presses) << "each note where it was pressed";
}

// A pad part's rows carry their names ("3. Closed Hat"): its key strip is
// wider than a keyboard's, the notes start at its edge, and a keyboard's
// part opened after it has the keyboard's strip again.
TEST_F(PianoRollTest, APadPartsKeyStripIsWideEnoughForItsRowNames)
{
    cTriggerPadPackage pads;
    cInstrument* kit = pads.CreateInstrument(0);
    // SetSlot hands back the instrument it replaces, which is kept to be put back later.
    cInstrument* keyboard = world.slots.SetSlot(0, kit, false);
    // Open's steps, but for reading what the test instrument heard: slot 0
    // holds the kit.
    roll->BindPart(world.part);
    roll->RebuildForPart(true);
    roll->ResetViewForPart();
    Frame();
    const cRect padStrip = roll->GetKeyStrip();
    const float padNotes = roll->GetEditArea().xMin;
    world.slots.SetSlot(0, keyboard, false);
    Open();
    const cRect keyStrip = roll->GetKeyStrip();
    // The kit may go only now that the slot holds the keyboard again. The rectangles compared
    // below are copies and do not need it.
    pads.DestroyInstrument(kit);
    EXPECT_EQ(padStrip.xMax - padStrip.xMin, 96.0f);
    EXPECT_EQ(padNotes, padStrip.xMax);
    EXPECT_EQ(keyStrip.xMax - keyStrip.xMin, 48.0f);
    EXPECT_EQ(roll->GetEditArea().xMin, keyStrip.xMax);
}

TEST_F(PianoRollTest, AKeyStripDoubleTapZoomsInAndOutAgain)
{
    Open();
    roll->ZoomToValues(24.0f, 84.0f, 0.0f, false);
    Frame();
    const cRect strip = roll->GetKeyStrip();
    const float x = (strip.xMin + strip.xMax) * 0.5f;
    // Two taps at the same point make the double tap. The view closes to 11 rows around the tapped
    // one, and the middle of row 60 is 60.5, half of 11 above the lowest row.
    Tap(1, x, Y(60.0f));
    Tap(1, x, Y(60.0f));
    Frame(30);
    EXPECT_FLOAT_EQ(roll->GetView().valueSpan, 11.0f);
    EXPECT_NEAR(roll->GetView().lowestValue + 5.5f, 60.5f, 0.6f);
    // Zoomed in, a double tap elsewhere on the strip goes back out to 84 rows.
    Tap(1, x, 300.0f);
    Tap(1, x, 300.0f);
    Frame(30);
    EXPECT_FLOAT_EQ(roll->GetView().valueSpan, 84.0f);
}

TEST_F(PianoRollTest, TheVelocityLaneAlwaysShowsItsWholeRange)
{
    world.AddNote(0, 60, 64);
    Open();
    roll->SwitchLane(cPianoRoll::kLaneKeyVelocity);
    Frame();
    // In, out and in again, since neither direction may move the value range away from 0 to 128.
    for (bool in : {true, false, true})
    {
        ClickWidget(roll->GetZoomButton(true, in));
        Frame(30);
        EXPECT_FLOAT_EQ(roll->GetView().lowestValue, 0.0f);
        EXPECT_FLOAT_EQ(roll->GetView().valueSpan, 128.0f);
    }
}

TEST_F(PianoRollTest, ThePagesCallsBindResetAndForget)
{
    // The note ends at 6064, beyond the pattern's 4096 ticks, so the reset view has to follow the
    // content: 6064 and a tenth more.
    world.AddNote(6000, 60, 64);
    Open();
    roll->ResetViewForPart();
    EXPECT_EQ(roll->GetLane(), cPatternEditModel::kLaneNotes);
    EXPECT_FLOAT_EQ(roll->GetView().tickSpan, 6064.0f * 1.1f);
    EXPECT_FLOAT_EQ(roll->GetView().lowestValue, 24.0f);
    EXPECT_FLOAT_EQ(roll->GetView().valueSpan, 84.0f);
    roll->GetModel().SelectAll();
    roll->GetModel().DeleteSelected();
    EXPECT_TRUE(roll->GetModel().CanUndo());
    roll->ForgetHistory();
    EXPECT_FALSE(roll->GetModel().CanUndo());
    // Written straight into the pattern, behind the model's back. It is the one note left after
    // the delete, so a view count of 1 shows that the model was rebuilt.
    world.AddNote(0, 61, 64);
    roll->RefreshFromRecorder();
    roll->RebuildForPart(false);
    EXPECT_EQ(roll->GetModel().GetViewCount(), 1);
}
