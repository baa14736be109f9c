/*
 * Turns knobs of every kind by simulated touches and checks the value kept, the reports sent, the
 * text shown and the sprites drawn. A touch goes through the input manager to the knob, which
 * calls delegates that append to recorders; values set by code must leave those recorders empty.
 * The knobs stand at the same place, so one that is no longer wanted has to be removed before the
 * next is measured. Drag mode and sensitivity are settings of the widget manager and apply to
 * whatever knob is touched next.
 */
#include <cmath>

#include "support/ControlKit.h"
#include "support/ControlKitValues.h"
#include "ui/ControlFixture.h"
#include "ui/ValueRecorder.h"
#include "ui/WidgetKnob.h"

namespace
{
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int kPointerSprite = 65;
constexpr int kTickSprite = 66;
constexpr int kGlowSprite = 223;

// Nine waveforms at fixed angles across the sweep.
const cWidgetKnob::cListEntry kWaves[9] = {{0.70f, 100, 0, "Sine"}, {1.31f, 101, 0, "Tri"},   {1.92f, 102, 0, "Saw"},
                                           {2.53f, 103, 0, "Sqr"},  {3.14f, 104, 0, "Pulse"}, {3.75f, 105, 0, "Noise"},
                                           {4.36f, 106, 0, "Ramp"}, {4.97f, 107, 0, "Bell"},  {5.58f, 108, 0, "Organ"}};

class WidgetKnobTest : public ControlFixture
{
protected:
    static constexpr float kCentreX = 250.0f;
    static constexpr float kCentreY = 200.0f;

    // The text delegate is static and shared by all knobs, and it points into this fixture.
    WidgetKnobTest() { cWidgetKnob::SetValueTextDelegate(texts.Delegate()); }
    // The static delegate would otherwise go on pointing at a recorder that is about to be
    // destroyed.
    ~WidgetKnobTest() override { cWidgetKnob::SetValueTextDelegate(cDelegate()); }

    // An effect knob whose 100 x 100 rect is centred on (250, 200).
    cWidgetKnob* MakeKnob(const cWidgetKnob::cParameter& parameter)
    {
        cWidgetKnob* knob = Place(ControlKit::EffectKnob(parameter, ControlKit::kLightLabel), {200, 150, 300, 250});
        // Continuous knobs report through the first delegate, integer and list knobs through the
        // second.
        knob->valueDelegate = values.Delegate();
        knob->stepDelegate = recorder.Delegate();
        // Lays the knob out, so that the touches that follow find it at its place.
        Frame();
        return knob;
    }
    cWidgetKnob* MakeContinuous(const char* name, uint32_t style)
    {
        return MakeKnob({name, kKnobContinuous, 0, 0, nullptr, 0, style});
    }

    // A press at the centre, then moves upwards by each distance in turn.
    void DragUp(std::initializer_list<float> distances, float x = kCentreX)
    {
        // Each distance counts from the last position, so {1, 1, 1} ends 3 pixels up. Screen y
        // grows downwards, hence the subtraction, and a negative distance drags down.
        float y = kCentreY;
        Down(1, x, y);
        for (float distance : distances)
        {
            y -= distance;
            Move(1, x, y);
        }
        Up(1, x, y);
    }

    // Presses a second apart, so that no two make a double tap.
    void Down(int32_t id, float x, float y)
    {
        // The time given to the tracker is made up, 101 for the first press and then 102, so the
        // result does not hang on how fast the test runs. This Down hides the one of the base
        // fixture.
        cTouch* touch = input->GetTouchTracker().BeginTouchAt(id, x, y, mClock += 1.0);
        input->DispatchTouch(kTouchDown, touch);
    }

    cRect PointerRect()
    {
        // The pointer is read from the captured quads, so a frame is drawn first. A knob without a
        // pointer gives an empty rect.
        Frame();
        const auto pointers = QuadsOf(kPointerSprite);
        return pointers.empty() ? cRect{0, 0, 0, 0} : pointers[0].rect;
    }

    cFloatRecorder values;
    cTextRecorder texts;

private:
    double mClock = 100.0;
};

// At sensitivity 1 a pixel is worth 0.01, at 0 it is 0.007 and at 2 it is 0.013. A move of d
// pixels, up to 4, counts as d x d x 0.25 pixels; at 4 that is 4 again, so the slow and the plain
// rate meet without a jump.
TEST_F(WidgetKnobTest, VerticalDragsMoveByTheSensitivityAndSlowMovesOfUpToFourPixels)
{
    struct cCase
    {
        int32_t sensitivity;
        std::initializer_list<float> moves;
        // The change after all the moves together, not after each.
        float change;
    };
    const cCase cases[] = {
        {1, {2.0f}, 0.01f}, // 2 x 2 x 0.25 pixels' worth
        {1, {10.0f}, 0.1f},
        {1, {4.0f}, 0.04f},               // still slowed: 4 x 4 x 0.25
        {1, {1.0f, 1.0f, 1.0f}, 0.0075f}, // each slowed to a quarter
        {1, {-10.0f}, -0.1f},
        {0, {10.0f}, 0.07f},
        {2, {10.0f}, 0.13f},
    };
    cWidgetKnob* knob = MakeContinuous("Cutoff", 0);
    for (const cCase& c : cases)
    {
        manager->sensitivity = c.sensitivity;
        // Starting half-way leaves room in both directions, so no case runs into an end of the
        // range.
        knob->SetValue(0.5f);
        // The recorder still holds the reports of the case before.
        values.values.clear();
        DragUp(c.moves);
        EXPECT_NEAR(knob->GetValue(), 0.5f + c.change, 1e-5f) << c.sensitivity << " " << c.change;
        ASSERT_FALSE(values.values.empty());
        EXPECT_FLOAT_EQ(values.values.back(), knob->GetValue());
    }
}

TEST_F(WidgetKnobTest, BipolarKnobHoldsItsCentreUntilTheDragLeavesTheDetent)
{
    // The detent is 0.04 wide on the side tested here: 0.5225 is still inside and shows as 0.5,
    // while 0.545 - 0.04 gives 0.505 and 0.5675 - 0.04 gives 0.5275.
    cWidgetKnob* knob = MakeContinuous("Pan", kKnobBipolar);
    knob->SetValue(0.5f);
    // 3-pixel moves are slowed to 0.0225 each: the drag value goes 0.5225,
    // 0.545, 0.5675.
    Down(1, kCentreX, kCentreY);
    Move(1, kCentreX, kCentreY - 3);
    EXPECT_FLOAT_EQ(knob->GetValue(), 0.5f);
    EXPECT_THAT(values.values, IsEmpty());
    Move(1, kCentreX, kCentreY - 6);
    EXPECT_NEAR(knob->GetValue(), 0.505f, 1e-5f) << "out of the detent, less its width";
    Move(1, kCentreX, kCentreY - 9);
    EXPECT_NEAR(knob->GetValue(), 0.5275f, 1e-5f);
    Up(1, kCentreX, kCentreY - 9);
    // Three moves but two reports: the one held in the detent and the release say nothing.
    ASSERT_EQ(values.values.size(), 2u);
    EXPECT_NEAR(values.values[0], 0.505f, 1e-5f);
}

TEST_F(WidgetKnobTest, ADoubleTapResetsOnlyABipolarKnobAndReportsTheCentre)
{
    for (uint32_t style : {uint32_t(kKnobBipolar), 0u})
    {
        cWidgetKnob* knob = MakeContinuous("Pan", style);
        knob->SetValue(0.8f);
        values.values.clear();
        texts.texts.clear();
        // The presses are 0.1 seconds apart, which the fixture's own Down would never give, so the
        // touches are started by hand.
        for (double time : {10.0, 10.1})
        {
            cTouch* touch = input->GetTouchTracker().BeginTouchAt(1, kCentreX, kCentreY, time);
            input->DispatchTouch(kTouchDown, touch);
            Up(1, kCentreX, kCentreY);
        }
        if (style == kKnobBipolar)
        {
            // One report for two presses: the first press alone changes nothing.
            EXPECT_THAT(values.values, ElementsAre(0.5f));
            EXPECT_FLOAT_EQ(knob->GetValue(), 0.5f);
            // A bipolar knob shows 2 x value - 1 with its sign, so the centre reads +0.00.
            EXPECT_EQ(texts.texts.back(), "Pan = +0.00");
        }
        else
        {
            EXPECT_THAT(values.values, IsEmpty());
            EXPECT_FLOAT_EQ(knob->GetValue(), 0.8f);
        }
        // The next knob takes the same place and must be the only one there to get the touch.
        root->RemoveChild(knob);
    }
}

// Angles grow clockwise from straight down: a finger below the centre is
// at 0, left of it at a quarter turn, above it at a half turn.
TEST_F(WidgetKnobTest, RotaryDragsFollowTheFingerButNeverJumpThroughTheBottomGap)
{
    // With knobControl at 1 the finger's angle around the centre sets the value, not the distance
    // it has moved.
    manager->knobControl = 1;
    cWidgetKnob* knob = MakeContinuous("Drive", 0);
    Down(1, kCentreX - 30, kCentreY + 30); // lower left, below the start of the sweep
    Move(1, kCentreX, kCentreY + 40);      // straight down: clamped to the start
    // The angle is now near the far end of the sweep. Following it would throw the value from 0 to
    // 1, so it has to stay at 0 without a report.
    Move(1, kCentreX + 30, kCentreY + 30); // lower right: through the gap
    EXPECT_THAT(values.values, IsEmpty());
    EXPECT_FLOAT_EQ(knob->GetValue(), 0.0f);
    // From here the finger is back on the sweep, and the value follows it at once.
    Move(1, kCentreX, kCentreY - 40); // the top: half-way
    ASSERT_EQ(values.values.size(), 1u);
    EXPECT_NEAR(values.values[0], 0.5f, 1e-4f);
    Up(1, kCentreX, kCentreY - 40);

    // The same gap in the other direction, from 1 towards 0.
    knob->SetValue(1.0f);
    values.values.clear();
    Down(1, kCentreX + 30, kCentreY + 30);
    Move(1, kCentreX - 30, kCentreY + 30);
    Up(1, kCentreX - 30, kCentreY + 30);
    EXPECT_THAT(values.values, IsEmpty()) << "from the maximum back through the gap";
    EXPECT_FLOAT_EQ(knob->GetValue(), 1.0f);
}

TEST_F(WidgetKnobTest, ValueListKnobReachesItsNextEntryAfterSixPixelsThenEveryElevenOrSo)
{
    cWidgetKnob* knob = MakeKnob({"Wave", kKnobValueList, 0, 0, kWaves, 9, 0});
    std::vector<int> stepPixels;
    Down(1, kCentreX, kCentreY);
    // The moves are one pixel each, so the test sees the exact pixel at which an entry changes.
    for (int pixel = 1; pixel <= 40; ++pixel)
    {
        const size_t before = recorder.calls.size();
        Move(1, kCentreX, kCentreY - float(pixel));
        if (recorder.calls.size() != before)
            stepPixels.push_back(pixel);
    }
    Up(1, kCentreX, kCentreY - 40);
    // This fits 0.09 of an entry a pixel, nine entries at 0.01, rounded at the half: 6 x 0.09 +
    // 0.5 = 1.04 and 17 x 0.09 + 0.5 = 2.03. Slow moves are not held back here; at a quarter of
    // the rate 40 pixels would not reach a second step.
    EXPECT_THAT(stepPixels, ElementsAre(6, 17, 28, 39));
    EXPECT_THAT(recorder.Values(), ElementsAre(101, 102, 103, 104));
    EXPECT_EQ(knob->GetIntValue(), 104);
    EXPECT_EQ(texts.texts.back(), "Wave = Pulse");

    manager->knobControl = 1;
    recorder.calls.clear();
    // A move of no distance is enough, as only the angle counts. A quarter turn is 1.57, which is
    // 0.26 from Tri and 0.35 from Saw at 1.92.
    DragUp({0.0f}, kCentreX - 30); // left: a quarter turn, nearest Tri at 1.31
    EXPECT_THAT(recorder.Values(), ElementsAre(101));
}

TEST_F(WidgetKnobTest, IntegerKnobsDragInWholeStepsAndRotateByFraction)
{
    cWidgetKnob* knob = MakeKnob({"Voices", kKnobInteger, 1, 8, nullptr, 0, 0});
    knob->SetIntValue(1);
    // After 10 pixels 0.1 x 7 + 0.5 = 1.2 gives one step, value 2. After 20 it is 1.9, still one
    // step and no report; after 30 it is 2.6, two steps, value 3.
    DragUp({10.0f, 10.0f, 10.0f}); // 0.3 of 7 steps: 2.1 + 0.5
    EXPECT_THAT(recorder.Values(), ElementsAre(2, 3));
    EXPECT_EQ(texts.texts.back(), "Voices = 3");
    knob->SetIntValue(20);
    EXPECT_EQ(knob->GetIntValue(), 8) << "clamped into the range";
}

TEST_F(WidgetKnobTest, ValueTextsNameTheKnobAndItsValueAndCodeReportsNothing)
{
    // Static, so the entries outlive the knobs, which may last until the fixture is torn down.
    static const cWidgetKnob::cListEntry kShapes[2] = {{1.0f, 7, 0, "Saw"}, {2.0f, 9, 0, "Square"}};
    struct cCase
    {
        cWidgetKnob::cParameter parameter;
        float value;
        // For a list knob this is an entry's value and not its index: 9 picks the second shape.
        int32_t intValue;
        const char* text;
    };
    const cCase cases[] = {
        {{"Pan", kKnobContinuous, 0, 0, nullptr, 0, kKnobBipolar}, 0.75f, 0, "Pan = +0.50"},
        {{"Pan", kKnobContinuous, 0, 0, nullptr, 0, kKnobBipolar}, 0.25f, 0, "Pan = -0.50"},
        {{"Cutoff", kKnobContinuous, 0, 0, nullptr, 0, 0}, 0.25f, 0, "Cutoff = 0.25"},
        {{"Steps", kKnobInteger, 0, 16, nullptr, 0, 0}, 0.0f, 5, "Steps = 5"},
        {{"Shape", kKnobValueList, 0, 0, kShapes, 2, 0}, 0.0f, 9, "Shape = Square"},
    };
    for (const cCase& c : cases)
    {
        cWidgetKnob* knob = MakeKnob(c.parameter);
        if (c.parameter.kind == kKnobContinuous)
            knob->SetValue(c.value);
        else
            knob->SetIntValue(c.intValue);
        // So far only code has set the value, and that must call none of the delegates.
        EXPECT_THAT(values.values, IsEmpty()) << c.text;
        EXPECT_THAT(recorder.calls, IsEmpty()) << c.text;
        EXPECT_THAT(texts.texts, IsEmpty()) << c.text;
        // A press and release without a move is enough to bring up the text.
        Down(1, kCentreX, kCentreY);
        Up(1, kCentreX, kCentreY);
        ASSERT_FALSE(texts.texts.empty()) << c.text;
        EXPECT_EQ(texts.texts.back(), c.text);
        texts.texts.clear();
        root->RemoveChild(knob);
    }

    cWidgetKnob* quiet = MakeContinuous("Quiet", kKnobNoValueText);
    std::vector<int32_t> touches;
    struct cTouchReader
    {
        // The state is 1 when the touch starts and 0 when it ends.
        void OnTouch(int32_t state, cWidget*) { log->push_back(state); }
        std::vector<int32_t>* log;
    } reader{&touches};
    quiet->touchDelegate = cDelegate(&reader, &cTouchReader::OnTouch);
    DragUp({10.0f});
    EXPECT_THAT(texts.texts, IsEmpty()) << "no value text with style 0x10";
    EXPECT_EQ(values.values.size(), 1u) << "but the delegates are called";
    EXPECT_THAT(touches, ElementsAre(1, 0));
}

// The pointer of a knob at the start of its sweep, drawn at the same place,
// is what a knob without a range or entries must show.
TEST_F(WidgetKnobTest, KnobsWithoutARangeOrEntriesRestAtTheStartAndReportNothingBroken)
{
    // The reference is measured and then removed, or its pointer would be the first one found in
    // later frames.
    cWidgetKnob* reference = MakeContinuous("Ref", 0);
    const cRect startRect = PointerRect();
    root->RemoveChild(reference);

    // Minimum and maximum are equal, so the range is 0 and no fraction of it can be formed; the
    // pointer has to rest at the start.
    cWidgetKnob* single = MakeKnob({"One", kKnobInteger, 5, 5, nullptr, 0, 0});
    const cRect singleRect = PointerRect();
    EXPECT_FLOAT_EQ(singleRect.xMin, startRect.xMin);
    EXPECT_FLOAT_EQ(singleRect.yMax, startRect.yMax);
    DragUp({10.0f, 10.0f});
    EXPECT_THAT(recorder.Values(), ElementsAre(5)) << "always the minimum";
    manager->knobControl = 1;
    DragUp({0.0f}, kCentreX - 30);
    // The recorder was not cleared, so the rotary drag added no second report.
    EXPECT_THAT(recorder.Values(), ElementsAre(5));
    manager->knobControl = 0;
    root->RemoveChild(single);

    static const cWidgetKnob::cListEntry kUnnamed[2] = {{1.0f, 3, 0, nullptr}, {2.0f, 4, 0, "B"}};
    // Both ways of being empty: no array at all, and an array with a count of 0 whose entries must
    // not be read.
    for (const cWidgetKnob::cListEntry* entries : {static_cast<const cWidgetKnob::cListEntry*>(nullptr), kUnnamed})
    {
        recorder.calls.clear();
        texts.texts.clear();
        cWidgetKnob* list = MakeKnob({"Empty", kKnobValueList, 0, 0, entries, 0, 0});
        EXPECT_FLOAT_EQ(PointerRect().xMin, startRect.xMin);
        EXPECT_EQ(list->GetIntValue(), 0);
        DragUp({10.0f, 10.0f});
        manager->knobControl = 1;
        DragUp({0.0f}, kCentreX - 30);
        manager->knobControl = 0;
        EXPECT_THAT(recorder.calls, IsEmpty());
        EXPECT_EQ(texts.texts.back(), "Empty = ");
        root->RemoveChild(list);
    }

    cWidgetKnob* unnamed = MakeKnob({"Wave", kKnobValueList, 0, 0, kUnnamed, 2, 0});
    Frame();
    DragUp({0.0f});
    // The first entry's label is a null pointer, and the text must still be built.
    EXPECT_EQ(texts.texts.back(), "Wave = ") << "a null label reads as empty";
    EXPECT_EQ(unnamed->GetIntValue(), 3);

    // This selects index 1. The shorter list has only index 0, so the knob falls back to value 3.
    unnamed->SetIntValue(4);
    unnamed->SetValueList(kUnnamed, 1);
    EXPECT_EQ(unnamed->GetIntValue(), 3) << "an index past a shorter list is brought into it";
}

TEST_F(WidgetKnobTest, TheGlowFadesInOverThreeFramesAndOutOverSix)
{
    MakeContinuous("Glow", 0);
    // The alpha is the top byte of the quad's colour. A frame without a glow quad counts as 0.
    auto glowAlpha = [&] {
        Frame();
        const auto glows = QuadsOf(kGlowSprite);
        return glows.empty() ? 0u : glows[0].colour >> 24;
    };
    Down(1, kCentreX, kCentreY);
    std::vector<uint32_t> alphas;
    for (int frame = 0; frame < 4; ++frame)
        alphas.push_back(glowAlpha());
    Up(1, kCentreX, kCentreY);
    for (int frame = 0; frame < 7; ++frame)
        alphas.push_back(glowAlpha());
    // Full level 200 (0xc8): up by 66 a frame, down by 33.
    EXPECT_THAT(alphas, ElementsAre(66, 132, 198, 200, 167, 134, 101, 68, 35, 2, 0));
    // Once faded out, the glow is not drawn at all rather than drawn with alpha 0.
    EXPECT_EQ(QuadsOf(kGlowSprite).size(), 0u);
}

TEST_F(WidgetKnobTest, BipolarKnobsMarkTheTopAndListKnobsEveryEntry)
{
    MakeContinuous("Pan", kKnobBipolar | kKnobLettersLR);
    Frame();
    ASSERT_EQ(QuadsOf(kTickSprite).size(), 1u);
    const cRect tick = QuadsOf(kTickSprite)[0].rect;
    EXPECT_FLOAT_EQ((tick.xMin + tick.xMax) * 0.5f, kCentreX);
    EXPECT_LT(tick.yMax, kCentreY - 24.0f) << "above the body";
    ASSERT_TRUE(FindText("L"));
    ASSERT_TRUE(FindText("R"));
    EXPECT_LT(FindText("L")->x, kCentreX);
    EXPECT_GT(FindText("R")->x, kCentreX);
    ASSERT_TRUE(FindText("Pan"));
    EXPECT_LT(FindText("Pan")->y, 176.0f) << "the caption sits above the body";

    // Without this the tick of the first knob would be counted with the nine of the list.
    root->RemoveAllChildren();
    MakeKnob({"Wave", kKnobValueList, 0, 0, kWaves, 9, 0});
    Frame();
    EXPECT_EQ(QuadsOf(kTickSprite).size(), 9u);
    for (const cWidgetKnob::cListEntry& entry : kWaves)
        EXPECT_TRUE(FindText(entry.label)) << entry.label;
}

// Owners keep room beside a list knob for its labels before it is laid
// out: the reach they are told is where the outermost labels are drawn.
TEST_F(WidgetKnobTest, AListKnobsLabelReachIsWhereItsOutermostLabelsAreDrawn)
{
    cWidgetKnob* knob = MakeKnob({"Wave", kKnobValueList, 0, 0, kWaves, 9, 0});
    float left = 0.0f, right = 0.0f;
    // The reach is measured outwards from the two sides of the knob's image, not from its centre.
    knob->GetListLabelReach(&left, &right);
    // Both start at the centre, so any label further out replaces them.
    float leftmost = kCentreX, rightmost = kCentreX;
    for (const cWidgetKnob::cListEntry& entry : kWaves)
    {
        const auto drawn = FindText(entry.label);
        ASSERT_TRUE(drawn) << entry.label;
        leftmost = std::fmin(leftmost, drawn->x);
        rightmost = std::fmax(rightmost, drawn->x + knob->labelFont.GetTextWidth(entry.label));
    }
    const cRect& image = knob->knobImage.layoutRect;
    EXPECT_NEAR(image.xMin - left, leftmost, 1.0f);
    EXPECT_NEAR(image.xMax + right, rightmost, 1.0f);

    knob = MakeContinuous("Pan", kKnobBipolar);
    // Both variables still hold the reach of the list knob, so reading 0 proves that they were
    // written.
    knob->GetListLabelReach(&left, &right);
    EXPECT_EQ(left, 0.0f) << "no list, no labels";
    EXPECT_EQ(right, 0.0f);
}

TEST_F(WidgetKnobTest, CancellingEndsTheTouchWithoutChangingTheValue)
{
    cWidgetKnob* knob = MakeContinuous("Cutoff", 0);
    std::vector<int32_t> touches;
    struct cTouchReader
    {
        void OnTouch(int32_t state, cWidget*) { log->push_back(state); }
        std::vector<int32_t>* log;
    } reader{&touches};
    knob->touchDelegate = cDelegate(&reader, &cTouchReader::OnTouch);
    Down(1, kCentreX, kCentreY);
    // Ten pixels are above the slow range and count in full: 10 x 0.01 = 0.1.
    Move(1, kCentreX, kCentreY - 10);
    // The touch ends here as far as the knob is concerned, though the finger is still down.
    root->HandleCancel(0, 0);
    EXPECT_FALSE(knob->IsTouching());
    EXPECT_EQ(manager->GetCaptureCount(), 0);
    // A further 20 pixels that must be ignored: the value stays at 0.1.
    Move(1, kCentreX, kCentreY - 30);
    Up(1, kCentreX, kCentreY - 30);
    // The cancel sent the 0, and the later release must not send another.
    EXPECT_THAT(touches, ElementsAre(1, 0));
    EXPECT_NEAR(knob->GetValue(), 0.1f, 1e-5f);
}
} // namespace
