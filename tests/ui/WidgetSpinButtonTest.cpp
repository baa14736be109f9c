/*
 * Drives a spin button frame by frame to check its two ways of changing a value: holding a button,
 * which repeats faster and faster, and dragging vertically. A press waits for the next frame to
 * take its first step, or for the release if no frame comes between, so the order of Down, Frame,
 * Move and Up decides each outcome. MakeSpin sets the limits, hooks the recorder and runs a frame,
 * which lays out the images whose centres the tests press. Later tests cover the arrangements, the
 * drawing and the size preferences.
 */
#include "support/ControlKitValues.h"
#include "ui/ControlFixture.h"
#include "ui/ControlHelpers.h"
#include "ui/WidgetSpinButton.h"

#include <limits>

namespace
{
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Sprites passed second to SetSprites and looked for among the drawn quads; the ones passed first
// are 339, 341 and 343.
constexpr int kDownDrawn = 338, kBoxDrawn = 340, kUpDrawn = 342;

class WidgetSpinButtonTest : public ControlFixture
{
protected:
    // The house spin button in a row 150 x 28 at (100, 100): the down button
    // at the left, the up button at the right, the value box between.
    cWidgetSpinButton* MakeSpin(int32_t minimum, int32_t maximum, int32_t value)
    {
        cWidgetSpinButton* spin = Place(ControlKit::SpinButton("Octave"), {100, 100, 250, 128});
        spin->minimum = minimum;
        spin->maximum = maximum;
        spin->SetValue(value);
        spin->valueDelegate = recorder.Delegate();
        Frame();
        return spin;
    }

    // These read rects filled in by layout, so a frame must have run since the button was placed,
    // as MakeSpin does.
    cVector2 UpCentre(cWidgetSpinButton* spin) const { return RectCentre(spin->upImage.layoutRect); }
    cVector2 DownCentre(cWidgetSpinButton* spin) const { return RectCentre(spin->downImage.layoutRect); }
    cVector2 BoxCentre(cWidgetSpinButton* spin) const { return RectCentre(spin->valueBoxImage.layoutRect); }

    // The frames (1 for the first after the press) at which the value changed.
    std::vector<int> StepFrames(int frames)
    {
        std::vector<int> steps;
        for (int frame = 1; frame <= frames; ++frame)
        {
            // A frame is listed once however far the value moved in it, so the list's length
            // counts frames with a change, not steps.
            const size_t before = recorder.calls.size();
            Frame();
            if (recorder.calls.size() != before)
                steps.push_back(frame);
        }
        return steps;
    }
};

TEST_F(WidgetSpinButtonTest, AHeldButtonStepsAtOnceAgainTwelveFramesLaterThenEverFaster)
{
    cWidgetSpinButton* spin = MakeSpin(0, 127, 0);
    const cVector2 up = UpCentre(spin);
    Down(1, up.X, up.Y);
    // The first gaps are 12, 8 and 8 frames. Twelve frames for 0.2 s means 60 a second, so 120
    // frames are the two seconds spoken of below.
    const std::vector<int> steps = StepFrames(120);
    ASSERT_GE(steps.size(), 10u);
    EXPECT_THAT(std::vector<int>(steps.begin(), steps.begin() + 4), ElementsAre(1, 13, 21, 29))
        << "at once, about 0.2 s later, then quicker";
    EXPECT_EQ(steps.back() - steps[steps.size() - 2], 2) << "by two seconds every tick steps";
    Up(1, up.X, up.Y);
    // 37 frames changed the value, yet it rose by 44: seven of those steps came as the second of a
    // pair.
    EXPECT_EQ(spin->GetValue(), 44) << "and late ticks take two steps at once";
    EXPECT_EQ(steps.size(), 37u);

    recorder.calls.clear();
    spin->SetValue(126);
    Down(1, up.X, up.Y);
    // Thirty frames cover the repeats at 13, 21 and 29 as well, but the first step already reaches
    // 127 and the rest must report nothing. SetValue is silent too, so 126 is not recorded.
    StepFrames(30);
    Up(1, up.X, up.Y);
    EXPECT_THAT(recorder.Values(), ElementsAre(127)) << "nothing more at the maximum";
    EXPECT_EQ(spin->GetValue(), 127);
}

TEST_F(WidgetSpinButtonTest, TheDownButtonStepsDownToTheMinimum)
{
    cWidgetSpinButton* spin = MakeSpin(-2, 5, 0);
    const cVector2 down = DownCentre(spin);
    Down(1, down.X, down.Y);
    // Steps fall at frames 1 and 13. The repeats due after that find the value at -2 and stay
    // silent.
    StepFrames(40);
    Up(1, down.X, down.Y);
    EXPECT_THAT(recorder.Values(), ElementsAre(-1, -2));
    EXPECT_EQ(spin->GetPressedZone(), 0);
}

// A busy machine may hold off the frame until a quick tap's press and release
// have both been read: the tap still steps, once, and not again after.
TEST_F(WidgetSpinButtonTest, ATapReadWithinOneFrameStepsOnce)
{
    cWidgetSpinButton* spin = MakeSpin(0, 127, 50);
    const cVector2 up = UpCentre(spin), down = DownCentre(spin);
    Down(1, up.X, up.Y);
    // No frame has run since the press, so the release itself must take the step. The 30 frames
    // that follow show that no second step was left waiting.
    Up(1, up.X, up.Y);
    EXPECT_THAT(recorder.Values(), ElementsAre(51));
    StepFrames(30);
    EXPECT_THAT(recorder.Values(), ElementsAre(51));

    recorder.calls.clear();
    Down(1, down.X, down.Y);
    Frame();
    Up(1, down.X, down.Y);
    StepFrames(30);
    EXPECT_THAT(recorder.Values(), ElementsAre(50)) << "a tap over a frame steps at that frame only";

    recorder.calls.clear();
    Down(1, up.X, up.Y);
    // The first step is still waiting when the finger leaves the up button. The slide drops it,
    // and the release over the down button must not make up for it.
    Move(1, down.X, down.Y);
    Up(1, down.X, down.Y);
    StepFrames(30);
    EXPECT_THAT(recorder.Values(), IsEmpty()) << "a slide to the other button builds its repeat up again";
}

TEST_F(WidgetSpinButtonTest, SlidingToTheOtherButtonRestartsTheRepeatWithoutAStep)
{
    cWidgetSpinButton* spin = MakeSpin(0, 127, 50);
    const cVector2 up = UpCentre(spin), down = DownCentre(spin);
    Down(1, up.X, up.Y);
    Frame();
    EXPECT_THAT(recorder.Values(), ElementsAre(51));
    Move(1, down.X, down.Y);
    // GetPressedZone gives 1 for the up button, 2 for the down button and 0 for neither.
    EXPECT_EQ(spin->GetPressedZone(), 2);
    // The frames count from the slide. A fresh press would step at frames 1 and 13; after a slide
    // the first of these is left out, so 14 frames hold a single step.
    const std::vector<int> steps = StepFrames(14);
    EXPECT_THAT(steps, ElementsAre(13)) << "no step at once: the repeat builds up again";
    EXPECT_THAT(recorder.Values(), ElementsAre(51, 50));
}

TEST_F(WidgetSpinButtonTest, VerticalDragsStepByTheRangeAndTheSensitivity)
{
    struct cCase
    {
        int32_t minimum, maximum, start;
        int32_t sensitivity;
        float pixels; // upwards, after the 11 that start the drag
        int32_t expected;
    };
    // At sensitivity 1 a pixel is worth half a percent of the range: 0.05 for a range of 10, so 40
    // pixels make 2 steps, and 5 for a range of 1000. Sensitivity 0 scales this by 0.7 and 2
    // scales it by 1.3, which turns the 50 steps of 10 pixels into 35 and 65. In the last case 9 +
    // 5 is held at 10.
    const cCase cases[] = {
        {0, 10, 5, 1, 40.0f, 7},                                // 0.05 a pixel: the floor for small ranges
        {0, 10, 5, 1, -40.0f, 3},   {0, 1000, 0, 1, 10.0f, 50}, // 5 a pixel
        {0, 1000, 0, 0, 10.0f, 35}, {0, 1000, 0, 2, 10.0f, 65}, {0, 10, 9, 1, 100.0f, 10}, // clamped
    };
    for (const cCase& c : cases)
    {
        manager->sensitivity = c.sensitivity;
        cWidgetSpinButton* spin = MakeSpin(c.minimum, c.maximum, c.start);
        recorder.calls.clear();
        const cVector2 box = BoxCentre(spin);
        Down(1, box.X, box.Y);
        Move(1, box.X, box.Y - 11);
        EXPECT_THAT(recorder.calls, IsEmpty()) << "the move that starts the drag steps nothing";
        Move(1, box.X, box.Y - 11 - c.pixels);
        Up(1, box.X, box.Y - 11 - c.pixels);
        EXPECT_EQ(spin->GetValue(), c.expected) << c.maximum << " " << c.pixels;
        // One move that covers many steps reports once, with the final value.
        EXPECT_THAT(recorder.Values(), ElementsAre(c.expected));
        root->RemoveChild(spin);
    }
}

TEST_F(WidgetSpinButtonTest, TheWidestRangesStepAndDragWithoutOverflow)
{
    // The width of this range is 2^32 - 1, which does not fit in an int32_t, so the range, the
    // steps and the sums need a wider type or a check before adding.
    constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
    constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();
    cWidgetSpinButton* spin = MakeSpin(kLowest, kHighest, kHighest - 1);
    const cVector2 up = UpCentre(spin), down = DownCentre(spin);
    Down(1, up.X, up.Y);
    // Long enough for the repeat to reach full speed, when it may add two steps at once. Starting
    // one below the maximum, an unchecked addition would wrap round to the lowest value.
    Frame(400);
    Up(1, up.X, up.Y);
    EXPECT_THAT(recorder.Values(), ElementsAre(kHighest));

    spin->SetValue(kLowest + 5);
    Down(1, down.X, down.Y);
    Frame(400);
    Up(1, down.X, down.Y);
    EXPECT_EQ(spin->GetValue(), kLowest);

    // Half a percent of the range a pixel: about half of it in 100 pixels.
    const cVector2 box = BoxCentre(spin);
    for (int32_t drag = 0; drag < 2; ++drag)
    {
        Down(1, box.X, box.Y);
        Move(1, box.X, box.Y - 11);
        // The box's centre is near y 114, so this move covers about 103 pixels, or some 51% of the
        // range. That alone is more than an int32_t can hold: the first drag ends a little above
        // zero, and the second must stop exactly at the maximum.
        Move(1, box.X, 0);
        Up(1, box.X, 0);
        EXPECT_GT(spin->GetValue(), drag == 0 ? 0 : kHighest - 1) << drag;
    }
}

TEST_F(WidgetSpinButtonTest, DragsKeepTheFractionOfAStepForTheNextMove)
{
    cWidgetSpinButton* spin = MakeSpin(0, 10, 5);
    const cVector2 up = UpCentre(spin);
    // No frame runs between this press and the start of the drag, so the press adds no step of its
    // own and the 6 below comes from the drag.
    Down(1, up.X, up.Y);
    Move(1, up.X, up.Y - 11); // from a button too
    // Each move adds at most 3 pixels, or 0.15 of a step, which would round to nothing if the
    // fraction were dropped. The value changes at the moves to pixels 10, 31 and 52, the first to
    // reach 10, 30 and 50.
    for (int pixel = 1; pixel <= 60; pixel += 3)
        Move(1, up.X, up.Y - 11 - float(pixel));
    // 61 pixels at 0.05: three steps, at 10 (rounding 0.5 up), 30 and 50.
    EXPECT_THAT(recorder.Values(), ElementsAre(6, 7, 8));
    EXPECT_EQ(spin->GetPressedZone(), 1) << "the up button looks pressed while dragging up";
    // Longer than the 12 frames a held button waits, so a repeat still running would show.
    Frame(20);
    EXPECT_EQ(spin->GetValue(), 8) << "no repeat while dragging";
    Up(1, up.X, up.Y - 71);
}

TEST_F(WidgetSpinButtonTest, APressOutsideTheButtonsDragsOnlyWithTheDragAnywhereStyle)
{
    for (uint32_t style : {0u, uint32_t(kSpinDragAnywhere)})
    {
        // Built directly instead of through ControlKit, whose spin button already drags from its
        // box, so that the style flag is the one thing that differs between the passes.
        auto* spin = new cWidgetSpinButton(style);
        spin->upImage.SetSprites(&Sprite(343), &Sprite(kUpDrawn), nullptr);
        spin->downImage.SetSprites(&Sprite(339), &Sprite(kDownDrawn), nullptr);
        spin->valueBoxImage.SetSprites(&Sprite(341), &Sprite(kBoxDrawn), nullptr);
        spin->maximum = 100;
        spin->SetValue(50);
        spin->valueDelegate = recorder.Delegate();
        Place(spin, {100, 100, 250, 128});
        Frame();
        recorder.calls.clear();
        const cVector2 box = BoxCentre(spin);
        Down(1, box.X, box.Y);
        Move(1, box.X, box.Y - 11);
        // 40 pixels at half a step each, taken in one move and so reported once.
        Move(1, box.X, box.Y - 51);
        Up(1, box.X, box.Y - 51);
        EXPECT_EQ(recorder.calls.size(), style ? 1u : 0u) << style;
        root->RemoveChild(spin);
    }
}

TEST_F(WidgetSpinButtonTest, ArrangementsPlaceTheButtonsAroundTheBoxWithZonesThatNeverOverlap)
{
    struct cCase
    {
        uint32_t arrangement;
        cRect rect;
    };
    const cCase cases[] = {
        {kSpinRow, {100, 100, 250, 128}},
        {kSpinBoxAbove, {100, 100, 200, 170}},
        {kSpinColumn, {100, 100, 140, 200}},
    };
    for (const cCase& c : cases)
    {
        auto* spin = new cWidgetSpinButton(c.arrangement);
        spin->upImage.SetSprites(&Sprite(343), &Sprite(kUpDrawn), nullptr);
        spin->upImagePressed = spin->upImage;
        spin->downImage.SetSprites(&Sprite(339), &Sprite(kDownDrawn), nullptr);
        spin->downImagePressed = spin->downImage;
        spin->valueBoxImage.SetSprites(&Sprite(341), &Sprite(kBoxDrawn), nullptr);
        // The row and box-above cases check that these 4 pixels really separate the box from the
        // buttons.
        spin->gap = 4.0f;
        Place(spin, c.rect);
        Frame();
        const cRect up = spin->upImage.layoutRect, down = spin->downImage.layoutRect;
        const cRect box = spin->valueBoxImage.layoutRect;
        const cRect upZone = spin->GetUpZone(), downZone = spin->GetDownZone();
        switch (c.arrangement)
        {
        case kSpinRow:
            EXPECT_LE(down.xMax + 4.0f, box.xMin);
            EXPECT_LE(box.xMax + 4.0f, up.xMin);
            // A zone reaches 10 pixels past the button's outer edge, to be easier to hit.
            EXPECT_FLOAT_EQ(upZone.xMin, up.xMin - 10.0f);
            break;
        case kSpinBoxAbove:
            EXPECT_LE(box.yMax + 4.0f, down.yMin + 0.5f);
            EXPECT_LT(down.xMax, up.xMin);
            EXPECT_FLOAT_EQ(up.yMin, down.yMin);
            break;
        default:
            EXPECT_LE(up.yMax, box.yMin);
            EXPECT_LE(box.yMax, down.yMin);
            // In a column the box lies between the buttons, so a zone grows away from it but not
            // towards it. Growing both ways could make the zones cover the box or each other.
            EXPECT_FLOAT_EQ(upZone.yMax, up.yMax) << "the facing edges stay";
            EXPECT_FLOAT_EQ(downZone.yMin, down.yMin);
            EXPECT_FLOAT_EQ(upZone.yMin, up.yMin - 10.0f);
            break;
        }
        // The widget's own touch rect has to cover the widened zones, or presses in that extra
        // margin would not reach the button.
        EXPECT_TRUE(spin->GetTouchRect().Contains({upZone.xMin, upZone.yMin}));
        root->RemoveChild(spin);
    }
}

TEST_F(WidgetSpinButtonTest, DrawsTheValueTextAndCaptionOnlyWithAValueBoxAndDimsWhenDisabled)
{
    cWidgetSpinButton* spin = MakeSpin(0, 10, 3);
    spin->SetText("3");
    Frame();
    ASSERT_TRUE(FindText("3"));
    EXPECT_EQ(FindText("3")->colour, ControlKit::kValueText);
    ASSERT_TRUE(FindText("Octave"));
    EXPECT_LT(FindText("Octave")->y, 100.0f) << "the caption sits above";

    spin->SetEnabled(false);
    Frame();
    EXPECT_EQ(FindText("3")->colour, HalveColour(ControlKit::kValueText));
    // Halving turns each colour channel from ff into 7f and leaves the alpha at ff.
    EXPECT_EQ(QuadsOf(kUpDrawn)[0].colour, 0xff7f7f7fu);

    spin->valueBoxImage.SetSprites(nullptr, nullptr, nullptr);
    spin->SetEnabled(true);
    // The sprites were changed on the image, not through the widget, so the test asks for a new
    // layout itself.
    spin->ModifyFlags(kWidgetLayoutDirty, 0, false);
    Frame();
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(QuadsOf(kUpDrawn).size(), 1u);
    EXPECT_EQ(QuadsOf(kDownDrawn).size(), 1u);
    EXPECT_TRUE(QuadsOf(kBoxDrawn).empty());
}

TEST_F(WidgetSpinButtonTest, CancelStopsTheRepeatSilently)
{
    cWidgetSpinButton* spin = MakeSpin(0, 127, 10);
    const cVector2 up = UpCentre(spin);
    Down(1, up.X, up.Y);
    Frame();
    root->HandleCancel(0, 0);
    // Enough frames for the repeats at 13, 21 and 29, none of which may come after the cancel. The
    // late release must not step either.
    Frame(30);
    Up(1, up.X, up.Y);
    EXPECT_THAT(recorder.Values(), ElementsAre(11));
    EXPECT_EQ(spin->GetPressedZone(), 0);
}

TEST_F(WidgetSpinButtonTest, SizePreferencesFollowTheArrangement)
{
    auto* spin = Place(ControlKit::SpinButton("Note"), {100, 100, 250, 128});
    const char* labels[] = {"C", "C#3", "Off"};
    // The label width is that of the widest label. It adds to the preferred width but not to the
    // minimum, so a tight layout may leave less room than the text needs.
    spin->SetLabelWidth(labels, 3);
    EXPECT_FLOAT_EQ(spin->labelWidth, spin->valueTextStyle.font.GetTextWidth("C#3"));
    cVector2 minimum, preferred;
    spin->GetSizePreferences(&minimum, &preferred);
    const float button = Sprite(339).width, box = Sprite(341).width;
    EXPECT_FLOAT_EQ(minimum.X, 2 * button + box);
    EXPECT_FLOAT_EQ(preferred.X, 2 * button + box + spin->labelWidth);
    EXPECT_FLOAT_EQ(preferred.Y, std::fmax(Sprite(341).height, Sprite(339).height));
}
} // namespace
