/*
 * Runs one shared table of touch-gesture cases against two editors, the piano roll and the song
 * roll. Each fixture sets up a song and a known zoom, then acts as a cGestureEditor: one group of
 * its overrides sends fingers and frames to the roll, the other reads back its area, visible range
 * and current gesture. CheckCase takes a case index and the fixture itself, and reaches the roll
 * through that interface. Both suites ask for their cases with CaseIndices(true), so a new case in
 * that table reaches both rolls.
 */
#include <gtest/gtest.h>

#include "PianoRollFixture.h"
#include "SongRollFixture.h"
#include "TimelineGestureCases.h"

namespace
{
using TimelineGestures::CaseIndices;
using TimelineGestures::CaseName;
using TimelineGestures::CheckCase;

// The piano roll on a bar of ticks from the part's second bar by two octaves
// of notes; a drag draws.
class PianoRollGestureTest : public PianoRollFixture,
                             public cGestureEditor,
                             public ::testing::WithParamInterface<int32_t>
{
protected:
    PianoRollGestureTest()
    {
        Open();
        roll->ZoomToTicks(1024.0f, 1024.0f, 0.0f, false);
        Frame();
    }

    cRect GetArea() const override { return roll->GetEditArea(); }
    // Drags run along the height of value 60, found through the current view, so the zoom set in
    // the constructor has to keep that value on screen.
    float GetDragY() const override { return Y(60.0f); }
    bool HasDownAxis() const override { return true; }
    float GetStart(int32_t axis) const override
    {
        // Axis 0 is time, measured in ticks; the other axis is the roll's value scale. GetStart,
        // GetSpan and UnitsAt must agree on this order.
        return axis == 0 ? roll->GetView().firstTick : roll->GetView().lowestValue;
    }
    float GetSpan(int32_t axis) const override
    {
        return axis == 0 ? roll->GetView().tickSpan : roll->GetView().valueSpan;
    }
    float UnitsAt(int32_t axis, float pixel) const override
    {
        return axis == 0 ? roll->XToTick(pixel) : roll->YToValue(pixel);
    }
    float GetStepQuantum() const override { return 0.0f; }
    // The song roll's fixture answers true here, so the shared cases learn from this which of the
    // two behaviours to expect of a pinch.
    bool KeepsThePointBetweenTheFingers() const override { return false; }
    eGesture GetGesture() const override
    {
        switch (roll->GetState())
        {
        case cPianoRoll::kIdle:
            return kIdle;
        case cPianoRoll::kScrolling:
            return kScrolling;
        case cPianoRoll::kPinching:
            return kPinching;
        // Drawing and the other states besides these three fall together as kOther, so a case can
        // tell that a drag did not scroll but not which tool took it.
        default:
            return kOther;
        }
    }
    void UseScrollMode() override { roll->GetScrollModeToggle()->value = 1; }
    void UseDragMode() override { DrawTool(true); }
    void FingerDown(int32_t id, float x, float y) override { Down(id, x, y); }
    void FingerMove(int32_t id, float x, float y) override { Move(id, x, y); }
    void FingerUp(int32_t id, float x, float y) override { Up(id, x, y); }
    void NextFrame(int32_t count) override { Frame(count); }
};

TEST_P(PianoRollGestureTest, Case) { CheckCase(GetParam(), *this); }

INSTANTIATE_TEST_SUITE_P(TimelineGestures, PianoRollGestureTest, ::testing::ValuesIn(CaseIndices(true)), CaseName);

// The song roll on forty bars from the eighth by twelve of sixteen tracks
// of a song of 48 bars; a drag draws a part.
class SongRollGestureTest : public cSongRollTest, public cGestureEditor, public ::testing::WithParamInterface<int32_t>
{
protected:
    SongRollGestureTest()
    {
        for (int i = 0; i < 16; ++i)
            world.AddTrack(0);
        // The part lies on row 15, below the twelve rows shown, so a part drawn in the view meets
        // no other. Its 48 bars end where the zoomed range does, at 8 + 40.
        world.AddPrivatePart(world.Track(15), 0, 48 * kBar);
        Build();
        roll->ZoomToRange(8.0f * kBar, 40.0f * kBar, 0.0f, false);
        roll->ZoomRows(0.0f, 12.0f, 0.0f, false);
        Frame();
    }

    cRect GetArea() const override { return roll->GetRollArea(); }
    // The middle of the second row, clear of the lines between rows.
    float GetDragY() const override { return roll->RowToY(1.5f); }
    bool HasDownAxis() const override { return true; }
    float GetStart(int32_t axis) const override { return axis == 0 ? roll->GetView().left : roll->GetView().top; }
    float GetSpan(int32_t axis) const override { return axis == 0 ? roll->GetView().width : roll->GetView().rows; }
    float UnitsAt(int32_t axis, float pixel) const override
    {
        const cRect area = roll->GetRollArea();
        const cSongRoll::cView view = roll->GetView();
        // Rows are worked out here as a fraction of the area's height: with twelve rows from row
        // 0, a pixel a quarter of the way down gives 0 + 0.25 * 12 = 3.
        return axis == 0 ? roll->XToTick(pixel) : view.top + (pixel - area.yMin) / (area.yMax - area.yMin) * view.rows;
    }
    float GetStepQuantum() const override { return 0.0f; }
    bool KeepsThePointBetweenTheFingers() const override { return true; }
    eGesture GetGesture() const override
    {
        switch (roll->GetTouchMode())
        {
        case cSongRoll::kIdle:
            return kIdle;
        case cSongRoll::kScrolling:
            return kScrolling;
        case cSongRoll::kPinching:
            return kPinching;
        default:
            return kOther;
        }
    }
    void UseScrollMode() override { roll->GetScrollModeToggle()->value = 1; }
    // Setting the value picks the tool without a tap, so no finger events come before those of the
    // case.
    void UseDragMode() override { roll->GetTool(cSongRoll::kToolDraw)->value = 1; }
    void FingerDown(int32_t id, float x, float y) override { Down(id, x, y); }
    void FingerMove(int32_t id, float x, float y) override { Move(id, x, y); }
    void FingerUp(int32_t id, float x, float y) override { Up(id, x, y); }
    void NextFrame(int32_t count) override { Frame(count); }
};

TEST_P(SongRollGestureTest, Case) { CheckCase(GetParam(), *this); }

INSTANTIATE_TEST_SUITE_P(TimelineGestures, SongRollGestureTest, ::testing::ValuesIn(CaseIndices(true)), CaseName);
} // namespace
