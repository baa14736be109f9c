/*
 * Checks a scroll bar both through direct calls and through simulated touches. MakeBar places a
 * bar, hooks its two delegates to recorders and runs a frame; the tests then drag, page or zoom
 * and compare the window, the thumb rect and the recorded values. Drag and zoom numbers rest on
 * one ratio, 1000 units over 200 pixels, or five units a pixel. Window starts go to one recorder
 * and window sizes to the other, so a test can show that one of them stayed silent.
 */
#include "support/ControlKitValues.h"
#include "ui/ControlFixture.h"
#include "ui/ValueRecorder.h"
#include "ui/WidgetScrollBar.h"

namespace
{
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A thumb sprite 30 pixels long and 10 across.
const cAtlasSprite kLongThumb = {0, 0, 0.1f, 0.3f, 0, 0, 10, 30, 10, 30, 5, 15};

class WidgetScrollBarTest : public ControlFixture
{
protected:
    // A bare vertical bar 20 x 200 at (300, 100), over the range 0..1000.
    cWidgetScrollBar* MakeBar(float start, float end)
    {
        cWidgetScrollBar* bar = Place(new cWidgetScrollBar(true), {300, 100, 320, 300});
        bar->SetRange(0.0f, 1000.0f);
        bar->SetWindow(start, end);
        bar->windowMovedDelegate = moved.Delegate();
        bar->windowResizedDelegate = resized.Delegate();
        Frame();
        return bar;
    }

    cFloatRecorder moved;
    cFloatRecorder resized;
};

TEST_F(WidgetScrollBarTest, TheWindowIsFittedIntoTheRangeKeepingItsSizeWhereItCan)
{
    struct cCase
    {
        float minimum, maximum, start, end;
        float fittedStart, fittedEnd;
    };
    const cCase cases[] = {
        {0, 100, 90, 110, 80, 100}, {0, 100, -10, 200, 0, 100}, // wider than the range: the whole range
        {0, 100, -20, 10, 0, 30},   {0, 100, 20, 30, 20, 30},
        {0, 100, 50, 40, 50, 50}, // reversed: empty at its start
        {10, 10, 0, 5, 10, 10},
    };
    for (const cCase& c : cases)
    {
        auto* bar = new cWidgetScrollBar(false);
        bar->SetRange(-1000, 1000);
        // The window is set while the range is still wide, so the SetRange after it does the
        // fitting: 90..110 keeps its size of 20 and slides back to 80..100, while -10..200 shrinks
        // to 0..100.
        bar->SetWindow(c.start, c.end);
        bar->SetRange(c.minimum, c.maximum);
        EXPECT_FLOAT_EQ(bar->GetWindowStart(), c.fittedStart) << c.start << ".." << c.end;
        EXPECT_FLOAT_EQ(bar->GetWindowEnd(), c.fittedEnd) << c.start << ".." << c.end;
        bar->Release();
    }
}

TEST_F(WidgetScrollBarTest, DraggingTheBarMovesTheWindowByTheRangesShareOfEachPixel)
{
    cWidgetScrollBar* bar = MakeBar(0, 100);
    Down(1, 310, 110);
    Move(1, 310, 130); // 20 of 200 pixels over a range of 1000
    EXPECT_FLOAT_EQ(bar->GetWindowStart(), 100.0f);
    EXPECT_FLOAT_EQ(bar->GetWindowEnd(), 200.0f);
    EXPECT_THAT(moved.values, ElementsAre(100.0f));
    Move(1, 310, 400); // far past the end
    EXPECT_FLOAT_EQ(bar->GetWindowEnd(), 1000.0f);
    moved.values.clear();
    Move(1, 310, 420);
    Move(1, 310, 440);
    EXPECT_THAT(moved.values, IsEmpty()) << "at the end, further drags report nothing";
    // Moves count from the finger's last position, not from the press: 440 to 430 is 10 pixels, or
    // 50 units, back from the start of 900 held at the end.
    Move(1, 310, 430);
    EXPECT_THAT(moved.values, ElementsAre(850.0f));
    Up(1, 310, 430);
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(manager->GetCaptureCount(), 0);
    EXPECT_THAT(resized.values, IsEmpty());
}

TEST_F(WidgetScrollBarTest, TouchesAreTakenWithinTheMarginsAndWindowsSetByCodeReportNothing)
{
    cWidgetScrollBar* bar = MakeBar(0, 100);
    bar->touchMargins[0] = 15.0f;
    // The left edge is at 300, so a margin of 15 reaches to 285: 284 misses and 286 hits.
    Down(1, 284, 150);
    EXPECT_FALSE(bar->IsDragging());
    Up(1, 284, 150);
    Down(1, 286, 150);
    EXPECT_TRUE(bar->IsDragging()) << "15 pixels to the left still counts";
    Up(1, 286, 150);
    bar->SetWindowStart(500);
    bar->SetWindowSize(200);
    EXPECT_FLOAT_EQ(bar->GetWindowEnd(), 700.0f);
    EXPECT_THAT(moved.values, IsEmpty());
}

TEST_F(WidgetScrollBarTest, TheThumbShowsTheWindowAndAShortOneKeepsItsSpriteLengthWithinTheTrack)
{
    cWidgetScrollBar* bar = MakeBar(250, 500);
    bar->thumbEndInset = 2.0f;
    bar->thumbSideInset = 3.0f;
    // The insets are plain fields, so the thumb is recomputed by hand. They leave 200 - 2 x 2 =
    // 196 pixels of track; the window 250..500 starts a quarter of the way down and is a quarter
    // long, 49 pixels each.
    bar->UpdateThumb();
    cRect thumb = bar->GetThumbRect();
    EXPECT_FLOAT_EQ(thumb.yMin, 100.0f + 2.0f + 0.25f * 196.0f);
    EXPECT_FLOAT_EQ(thumb.yMax - thumb.yMin, 0.25f * 196.0f);
    EXPECT_FLOAT_EQ(thumb.xMin, 303.0f);
    EXPECT_FLOAT_EQ(thumb.xMax, 317.0f);

    bar->thumbSprite = &kLongThumb;
    // One unit of 1000 would make a thumb of 0.196 pixels, so the sprite's 30 are kept and the
    // thumb is held above the track's lower end, 300 - 2.
    bar->SetWindow(999, 1000);
    thumb = bar->GetThumbRect();
    EXPECT_FLOAT_EQ(thumb.yMax - thumb.yMin, 30.0f);
    EXPECT_FLOAT_EQ(thumb.yMax, 298.0f) << "ending at the end of the travel";

    bar->SetRange(5, 5);
    EXPECT_FLOAT_EQ(bar->GetThumbRect().yMax, 0.0f) << "no thumb without a range";
}

TEST_F(WidgetScrollBarTest, PagesMoveByTheWindowsSizeUntilTheEnds)
{
    cWidgetScrollBar* bar = MakeBar(0, 400);
    EXPECT_FALSE(bar->PageUp());
    EXPECT_TRUE(bar->PageDown());
    // A full page from 400 would show 800..1200, which is fitted to 600..1000.
    EXPECT_TRUE(bar->PageDown());
    EXPECT_FLOAT_EQ(bar->GetWindowStart(), 600.0f) << "the second page stops at the end";
    EXPECT_FALSE(bar->PageDown());
    EXPECT_TRUE(bar->PageUp());
    EXPECT_THAT(moved.values, ElementsAre(400.0f, 600.0f, 200.0f));
}

// A widget 200 pixels long over 1000: five units a pixel.
TEST_F(WidgetScrollBarTest, ZoomingSetsAWindowAroundTheCentreAndReportsItsSize)
{
    cWidgetScrollBar* bar = MakeBar(0, 100);
    // Both arguments are pixels: centre 100 becomes 500 and length 40 becomes 200, giving
    // 400..600. Around 190 the window would be 850..1050 and slides to 800..1000; a negative
    // length counts as zero.
    bar->ZoomWindow(100.0f, 40.0f);
    EXPECT_FLOAT_EQ(bar->GetWindowStart(), 400.0f);
    EXPECT_FLOAT_EQ(bar->GetWindowEnd(), 600.0f);
    bar->ZoomWindow(190.0f, 40.0f);
    EXPECT_FLOAT_EQ(bar->GetWindowStart(), 800.0f) << "fitted into the range";
    bar->ZoomWindow(50.0f, -3.0f);
    EXPECT_FLOAT_EQ(bar->GetWindowStart(), 250.0f);
    EXPECT_FLOAT_EQ(bar->GetWindowEnd(), 250.0f);
    EXPECT_THAT(resized.values, ElementsAre(200.0f, 200.0f, 0.0f));
    EXPECT_THAT(moved.values, IsEmpty());
}

TEST_F(WidgetScrollBarTest, AStateChangeOrACancelEndsTheDrag)
{
    for (bool cancel : {false, true})
    {
        cWidgetScrollBar* bar = MakeBar(0, 100);
        Down(1, 310, 110);
        if (cancel)
            root->HandleCancel(0, 0);
        else
        {
            bar->ModifyFlags(kWidgetStateDirty, 0, false);
            Frame();
        }
        Move(1, 310, 150);
        Up(1, 310, 150);
        EXPECT_THAT(moved.values, IsEmpty()) << cancel;
        EXPECT_EQ(manager->GetCaptureCount(), 0);
        // The next bar takes the same place, so this one is removed to keep it from receiving
        // those touches.
        root->RemoveChild(bar);
    }
}

TEST_F(WidgetScrollBarTest, HouseBarsDrawTrackThumbAndGripWhenTheThumbHasRoom)
{
    cWidgetScrollBar* bar = Place(ControlKit::ScrollBar(false, true), {100, 300, 400, 324});
    bar->SetRange(0, 10);
    bar->SetWindow(2, 6);
    Frame();
    EXPECT_EQ(QuadsOf(332).size(), 1u) << "the grip";
    const cRect grip = QuadsOf(332)[0].rect;
    const cRect thumb = bar->GetThumbRect();
    EXPECT_NEAR((grip.xMin + grip.xMax) * 0.5f, (thumb.xMin + thumb.xMax) * 0.5f, 0.5f);
    // With its sprite the thumb could be held at the sprite's length. Without it, 0.3 of a range
    // of 10 is 3% of the travel, and 8.7 pixels is 3% of 290.
    bar->thumbSprite = nullptr;
    bar->SetWindow(2, 2.3f);
    Frame();
    EXPECT_TRUE(QuadsOf(332).empty()) << "a thumb of 8.7 pixels has no room for the grip";
}
} // namespace
