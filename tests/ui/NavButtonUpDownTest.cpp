/*
 * Drives an up and down button with simulated touches and checks which steps it reports and when.
 * Touches are sent between frames, and the button answers through two delegates, one for repeated
 * steps and one for steps made by dragging. The fixture stores each answer with the number of the
 * frame it came in, so timing is checked by counting frames. Tests that run several gestures clear
 * the records between them and lift the finger before the next press.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ui/NavButtonSprites.h"
#include "ui/WidgetNavButtonUpDown.h"
#include "ui/ControlFixture.h"

namespace
{
// The button 40 x 80 at (100, 100): the up arrow sits on y 100, the down
// arrow's bottom on y 180, and the regions meet at y 140.
class NavButtonUpDownTest : public ControlFixture
{
public:
    // Both handlers only record the step, together with the frame being run, and leave the
    // judgement to the test.
    intptr_t OnRepeat(bool up, cWidgetNavButtonUpDown*)
    {
        repeats.push_back({frame, up});
        return 0;
    }
    intptr_t OnSwipe(bool up, cWidgetNavButtonUpDown*)
    {
        swipes.push_back({frame, up});
        return 0;
    }

protected:
    // One reported step: the fixture's frame count when it arrived, and its direction.
    struct cStep
    {
        int frame;
        bool up;
    };

    NavButtonUpDownTest()
    {
        button = Place(new cWidgetNavButtonUpDown(), {100.0f, 100.0f, 140.0f, 180.0f});
        button->repeatDelegate = cDelegate(this, &NavButtonUpDownTest::OnRepeat);
        button->swipeDelegate = cDelegate(this, &NavButtonUpDownTest::OnSwipe);
        // One frame runs before any test sends a touch, so the button has been through a frame and
        // the count starts at 1.
        Frames(1);
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // Counted before the frame runs, so a step reported during it carries that frame's
            // number. The first frame after a press is therefore offset 1 in RepeatFrames.
            ++frame;
            Frame();
        }
    }

    // Gives the frames of the repeated steps relative to a starting frame, usually the count noted
    // at the press; steps made by dragging are not included.
    std::vector<int> RepeatFrames(int since) const
    {
        std::vector<int> frames;
        for (const cStep& step : repeats)
            frames.push_back(step.frame - since);
        return frames;
    }

    cWidgetNavButtonUpDown* button = nullptr;
    int frame = 0;
    std::vector<cStep> repeats;
    std::vector<cStep> swipes;
};

// A busy machine may hold off the frame until a quick tap's press and release
// have both been read: the tap still steps, once, and not again after.
TEST_F(NavButtonUpDownTest, ATapReadWithinOneFrameStepsOnce)
{
    Down(1, 120.0f, 110.0f);
    Up(1, 120.0f, 110.0f);
    // A held arrow would step again after 22 frames, so running 30 is enough to expose a press
    // that was not released.
    Frames(30);
    ASSERT_EQ(repeats.size(), 1u);
    EXPECT_TRUE(repeats[0].up);

    repeats.clear();
    Down(1, 120.0f, 170.0f);
    Frames(1);
    Up(1, 120.0f, 170.0f);
    Frames(30);
    ASSERT_EQ(repeats.size(), 1u) << "a tap over a frame steps at that frame only";
    EXPECT_FALSE(repeats[0].up);

    repeats.clear();
    // The finger crosses y 140, where the regions meet, and lifts before any frame runs, so
    // neither arrow reports a step.
    Down(1, 120.0f, 135.0f);
    Move(1, 120.0f, 145.0f);
    Up(1, 120.0f, 145.0f);
    Frames(30);
    EXPECT_TRUE(repeats.empty()) << "a slide to the other arrow builds its repeat up again";
}

TEST_F(NavButtonUpDownTest, AHeldArrowStepsAtOnceThenAfter22FramesThenEveryThreeOrFourTicks)
{
    const int pressed = frame;
    Down(1, 120.0f, 100.0f);
    Frames(160);
    const std::vector<int> frames = RepeatFrames(pressed);
    // Must stop the test when there are too few steps: the loop over the last six gaps subtracts 6
    // from an unsigned size, which would wrap around for a shorter list.
    ASSERT_GE(frames.size(), 8u);
    EXPECT_EQ(frames[0], 1);
    // The first step comes in the frame after the press and the second 22 frames later, hence 23.
    EXPECT_EQ(frames[1], 23);
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_LT(frames[i - 1], frames[i]);
    // At the rate cap a step comes every 3 or 4 ticks of two frames.
    for (size_t i = frames.size() - 6; i < frames.size(); ++i)
    {
        const int gap = frames[i] - frames[i - 1];
        EXPECT_TRUE(gap == 6 || gap == 8) << gap;
    }
    for (const cStep& step : repeats)
        EXPECT_TRUE(step.up);

    // The count is taken before the release, so the 60 frames that follow show whether the repeat
    // has really stopped.
    const size_t held = repeats.size();
    Up(1, 120.0f, 100.0f);
    Frames(60);
    EXPECT_EQ(repeats.size(), held);
    EXPECT_TRUE(swipes.empty());
}

TEST_F(NavButtonUpDownTest, SlidingOntoTheOtherArrowRestartsItsRepeatWithoutAStep)
{
    // The slide from 125 to 145 covers 20 units, less than the 25 that make a drag step, so the
    // only effect is the change of arrow.
    Down(1, 120.0f, 125.0f);
    Frames(1);
    ASSERT_EQ(repeats.size(), 1u);
    const int slid = frame;
    Move(1, 120.0f, 145.0f);
    // The held part changes with the move itself; no frame has to run in between.
    EXPECT_EQ(button->GetHeldPart(), cWidgetNavButtonUpDown::kPartDown);
    Frames(60);
    ASSERT_GE(repeats.size(), 2u);
    EXPECT_FALSE(repeats[1].up);
    // The accumulator starts from nothing, so the first down step waits.
    EXPECT_GT(repeats[1].frame - slid, 10);
    EXPECT_TRUE(swipes.empty());
}

TEST_F(NavButtonUpDownTest, ADragStepsOncePerTwentyFiveUnitsAndStopsTheRepeat)
{
    const struct
    {
        float direction;
        bool up;
    } drags[] = {{2.0f, false}, {-2.0f, true}};
    for (const auto& drag : drags)
    {
        SCOPED_TRACE(drag.up ? "up" : "down");
        repeats.clear();
        swipes.clear();
        // Each drag starts at the end it moves away from, which leaves room for the full 80 units
        // of travel across the button.
        const float start = drag.up ? 180.0f : 100.0f;
        Down(1, 120.0f, start);
        Frames(1);
        // Forty moves of 2 units make 80, and 80 / 25 leaves three whole steps.
        for (int step = 1; step <= 40; ++step)
            Move(1, 120.0f, start + drag.direction * float(step));
        // Long enough for a held arrow to repeat, so a single entry in repeats shows that the drag
        // has switched the repeat off.
        Frames(60);
        ASSERT_EQ(swipes.size(), 3u);
        for (const cStep& swipe : swipes)
            EXPECT_EQ(swipe.up, drag.up);
        // Only the press's own step on the first frame.
        EXPECT_EQ(repeats.size(), 1u);
        // The finger is lifted and a frame run, so that the second drag begins as a new press.
        Up(1, 120.0f, start + drag.direction * 40.0f);
        Frames(1);
    }
}

// The touch area reaches beyond the button above and below: 14 units outside still count, 20 and
// 30 do not. To the side, 5 units outside are already too far. At the border y 140 belongs to the
// up arrow and 141 to the down arrow.
TEST_F(NavButtonUpDownTest, PressesAreTakenOnlyNearTheArrows)
{
    const struct
    {
        cVector2 point;
        int32_t part;
    } cases[] = {
        {{120.0f, 100.0f}, cWidgetNavButtonUpDown::kPartUp},   {{120.0f, 86.0f}, cWidgetNavButtonUpDown::kPartUp},
        {{120.0f, 140.0f}, cWidgetNavButtonUpDown::kPartUp},   {{120.0f, 141.0f}, cWidgetNavButtonUpDown::kPartDown},
        {{120.0f, 194.0f}, cWidgetNavButtonUpDown::kPartDown}, {{120.0f, 70.0f}, cWidgetNavButtonUpDown::kPartNone},
        {{120.0f, 200.0f}, cWidgetNavButtonUpDown::kPartNone}, {{95.0f, 120.0f}, cWidgetNavButtonUpDown::kPartNone},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.X << ", " << c.point.Y);
        EXPECT_EQ(button->HitPart(c.point), c.part);
        repeats.clear();
        Down(1, c.point.X, c.point.Y);
        // Three frames are enough for the press's own step but too few for a repeat, so a hit
        // gives exactly one.
        Frames(3);
        EXPECT_EQ(repeats.size(), c.part == cWidgetNavButtonUpDown::kPartNone ? 0u : 1u);
        Up(1, c.point.X, c.point.Y);
        Frames(1);
    }

    // Hidden, the button takes nothing.
    repeats.clear();
    // The press below lands on a point that worked in the table above, so being hidden is the only
    // reason for it to be ignored.
    button->SetVisible(false);
    Down(1, 120.0f, 100.0f);
    Frames(3);
    Up(1, 120.0f, 100.0f);
    EXPECT_TRUE(repeats.empty());
}

TEST_F(NavButtonUpDownTest, ActivatingFadesInOnceAndTheArrowsShowTheirState)
{
    // The fade moves by 16 a frame and stops at 255, so 20 frames are enough to reach the end from
    // any value.
    Frames(20);
    EXPECT_EQ(button->GetFade(), 255);
    button->SetActive(false);
    Frames(2);
    EXPECT_EQ(button->GetFade(), 255 - 2 * 16);
    button->SetActive(true);
    // Activating an inactive button starts the fade again from 0 and not from the value it had
    // reached.
    EXPECT_EQ(button->GetFade(), 0);
    Frames(1);
    // Activating an already active button must not restart the fade: the two frames add up to 32,
    // where a restart would leave 16.
    button->SetActive(true);
    Frames(1);
    EXPECT_EQ(button->GetFade(), 32);

    // The fade is run to its end first, so that the colours below are seen at full opacity.
    Frames(20);
    button->downEnabled = false;
    Down(1, 120.0f, 100.0f);
    Frames(1);
    const std::vector<cDrawnQuad> up = QuadsOf(NavButtonSprite::kUpArrow);
    const std::vector<cDrawnQuad> down = QuadsOf(NavButtonSprite::kDownArrow);
    ASSERT_EQ(up.size(), 1u);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(up[0].colour, 0xff7f7f7fu); // white, pressed
    EXPECT_EQ(down[0].colour, 0xff808080u);
    // The sum of the edges is twice the centre, so 200 means that the up arrow is centred on y
    // 100.
    EXPECT_FLOAT_EQ(up[0].rect.yMin + up[0].rect.yMax, 200.0f);
    EXPECT_FLOAT_EQ(down[0].rect.yMax, 180.0f);
    EXPECT_EQ(QuadsOf(NavButtonSprite::kBackground).size(), 1u);
}
} // namespace
