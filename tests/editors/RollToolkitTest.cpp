/*
 * Checks three small parts that the roll editors are built from: the geometry batch with its
 * ready-made indices, the easing that zooms in after a pause and back on release, and the factory
 * for roll buttons. The first two need no window and run as plain tests, with time passed in by
 * hand. The button test uses the dialogue fixture, which supplies sprites, layout and taps. Steps
 * drives the easing at a fixed frame time and gathers the ranges it produces, so its timing can be
 * checked as frame counts.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "editors/EditGeometryBatch.h"
#include "editors/RollButton.h"
#include "editors/ZoomEasing.h"
#include "render/AtlasProfiles.h"
#include "render/Font.h"
#include "ui/DialogueFixture.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetButton.h"

namespace
{
constexpr float kFrame = 1.0f / 30.0f;

struct cRange
{
    float origin, span;
};

// Every range a run of steps produced, until one produces nothing after some did.
std::vector<cRange> Steps(cZoomEasing& easing, int steps, int* silentBefore)
{
    std::vector<cRange> ranges;
    *silentBefore = 0;
    // The loop runs its full count. Silent steps after the first range are not counted: of 40
    // steps with 23 silent and 8 ranges, the last 9 leave no trace in the result.
    for (int i = 0; i < steps; ++i)
    {
        cRange r;
        if (easing.Step(kFrame, &r.origin, &r.span))
            ranges.push_back(r);
        else if (ranges.empty())
            ++*silentBefore;
    }
    return ranges;
}

using RollButtonTest = DialogueFixture;
} // namespace

TEST(EditGeometryBatchTest, IndicesAreMadeOnceAndFramesWriteOnlyVertices)
{
    cEditGeometryBatch batch;
    ASSERT_EQ(batch.fillVertices.GetCount(), 5000u);
    ASSERT_EQ(batch.outlineVertices.GetCount(), 5000u);
    ASSERT_EQ(batch.triangleIndices.GetCount(), 6000u);
    ASSERT_EQ(batch.outlineIndices.GetCount(), 8000u);
    // The last quad shows the whole layout: quad 999 starts at vertex 999 * 5 = 4995, so each quad
    // has five vertex slots, and its two triangles use the first four. The highest index stays
    // well inside 16 bits.
    const std::vector<uint16_t> last(batch.triangleIndices.GetData() + 999 * 6, batch.triangleIndices.GetData() + 6000);
    EXPECT_EQ(last, (std::vector<uint16_t>{4995, 4996, 4997, 4998, 4996, 4997}));
    const std::vector<uint16_t> outline(batch.outlineIndices.GetData() + 999 * 8,
                                        batch.outlineIndices.GetData() + 8000);
    // Four separate lines of two indices each, going round the corners 4995, 4996, 4998, 4997 and
    // back to 4995. Corner 4998 lies opposite 4995, which is why the indices do not run in number
    // order.
    EXPECT_EQ(outline, (std::vector<uint16_t>{4995, 4996, 4996, 4998, 4997, 4998, 4997, 4995}));
    for (const cVertexXYZColour& line : batch.lineVertices)
    {
        EXPECT_EQ(line.colour, 0xff464646u);
        EXPECT_EQ(line.z, 0.0f);
    }

    const std::vector<uint16_t> triangles(batch.triangleIndices.GetData(), batch.triangleIndices.GetData() + 6000);
    const std::vector<uint16_t> outlines(batch.outlineIndices.GetData(), batch.outlineIndices.GetData() + 8000);
    // A fixed seed gives the same vertices on every run. Each frame overwrites every vertex slot,
    // so a write that strayed into the index buffers would show against the copies taken above.
    std::mt19937 random(7);
    for (int frame = 0; frame < 60; ++frame)
        for (uint32_t v = 0; v < batch.fillVertices.GetCount(); ++v)
        {
            const int16_t x = int16_t(random()), y = int16_t(random());
            batch.fillVertices[v] = {x, y, uint32_t(random())};
            batch.outlineVertices[v] = {x, y};
        }
    EXPECT_EQ(std::vector<uint16_t>(batch.triangleIndices.GetData(), batch.triangleIndices.GetData() + 6000),
              triangles);
    EXPECT_EQ(std::vector<uint16_t>(batch.outlineIndices.GetData(), batch.outlineIndices.GetData() + 8000), outlines);
}

TEST(ZoomEasingTest, ZoomsInAfterAPauseAndBackOnRelease)
{
    cZoomEasing easing;
    easing.Start(0.0f, 100.0f, 10.0f, 50.0f);
    int silent = 0;
    const std::vector<cRange> in = Steps(easing, 40, &silent);
    // At 30 frames a second 23 silent frames are about 0.77 s, and the eight ranges that follow
    // take about 0.27 s.
    EXPECT_EQ(silent, 23);
    ASSERT_EQ(in.size(), 8u);
    // Each frame covers 4/30 of the way: the span goes from 100 towards 10, giving 100 - 90 *
    // 0.1333 = 88, and the origin from 0 towards 45, giving 6. The eighth frame would pass the end
    // and is held at it.
    EXPECT_NEAR(in.front().origin, 6.0f, 1e-4f);
    EXPECT_NEAR(in.front().span, 88.0f, 1e-4f);
    EXPECT_FLOAT_EQ(in.back().origin, 45.0f) << "the anchor at 50 keeps its place";
    EXPECT_FLOAT_EQ(in.back().span, 10.0f);

    // Starting again while zooming in changes nothing.
    easing.Start(500.0f, 1.0f, 1.0f, 0.0f);
    float origin = 0.0f, span = 0.0f;
    EXPECT_FALSE(easing.Step(kFrame, &origin, &span));

    easing.Release();
    const std::vector<cRange> back = Steps(easing, 20, &silent);
    EXPECT_EQ(silent, 0);
    ASSERT_EQ(back.size(), 4u);
    // The way back is twice as fast, 8/30 a frame: 45 - 45 * 0.2667 = 33 and 10 + 90 * 0.2667 =
    // 34. Ending at 0 and 100 also shows that the second Start did not replace the stored range.
    EXPECT_NEAR(back.front().origin, 33.0f, 1e-4f);
    EXPECT_NEAR(back.front().span, 34.0f, 1e-4f);
    EXPECT_FLOAT_EQ(back.back().origin, 0.0f);
    EXPECT_FLOAT_EQ(back.back().span, 100.0f);
    // The state stays here after the last range.
    EXPECT_EQ(easing.GetState(), cZoomEasing::kZoomingBack);
}

TEST(ZoomEasingTest, AReleaseBeforeThePauseProducesNothing)
{
    cZoomEasing easing;
    float origin = 0.0f, span = 0.0f;
    EXPECT_FALSE(easing.Step(kFrame, &origin, &span)) << "idle";
    easing.Start(0.0f, 100.0f, 10.0f, 50.0f);
    // Ten frames lie inside the 23 silent ones, so the release comes before any range has been
    // produced and there is nothing to zoom back from.
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(easing.Step(kFrame, &origin, &span));
    easing.Release();
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(easing.Step(kFrame, &origin, &span));

    // The next start begins from the start again.
    easing.Reset();
    easing.Start(0.0f, 100.0f, 10.0f, 50.0f);
    int silent = 0;
    EXPECT_EQ(Steps(easing, 40, &silent).size(), 8u);
    EXPECT_EQ(silent, 23);
}

TEST_F(RollButtonTest, ARollButtonCarriesItsIdSkinAndLightLabel)
{
    int clicks = 0;
    struct cCounter
    {
        int* count;
        void Clicked(int32_t, cWidgetButton*) { ++*count; }
    } counter{&clicks};
    cWidgetButton* button = CreateRollButton("Draw", kButtonCycle, 12, cDelegate(&counter, &cCounter::Clicked),
                                             kRollButtonSkin, kRollButtonSkinLit);
    EXPECT_STREQ(button->GetName(), "Draw");
    EXPECT_EQ(button->GetMode(), kButtonCycle);
    EXPECT_EQ(button->GetTag(), 12);
    EXPECT_EQ(button->background.sprite, &Sprite(kRollButtonSkin));
    EXPECT_EQ(button->background.drawSprite, &Sprite(kRollButtonSkin));
    EXPECT_EQ(button->litBackground.sprite, &Sprite(kRollButtonSkinLit));
    EXPECT_EQ(button->litBackground.drawSprite, &Sprite(kRollButtonSkinLit));
    EXPECT_EQ(button->background.alignment, 19);
    EXPECT_EQ(button->litBackground.alignment, 19);
    EXPECT_EQ(button->icon.sprite, nullptr);
    EXPECT_EQ(button->labelStyle.colour, 0xffdcdcdcu);
    EXPECT_EQ(button->labelStyle.font.sizeEntry, button->labelStyle.font.font->ChooseSize(GetStandardTextSize()));
    EXPECT_TRUE(button->GetFlags() & kWidgetLayoutDirty);

    Place(button, {100, 400, 180, 444});
    Frame();
    const cRect& rect = button->GetRect();
    // The tap aims at the middle of the rectangle the button has after a frame. One tap both calls
    // the delegate and moves the cycle value from 0 to 1.
    Tap(1, (rect.xMin + rect.xMax) * 0.5f, (rect.yMin + rect.yMax) * 0.5f);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->value, 1);
    EXPECT_TRUE(FindText("Draw"));

    SetRollButtonIcon(button, 186);
    EXPECT_EQ(button->icon.sprite, &Sprite(186));
    EXPECT_EQ(button->litIcon.drawSprite, &Sprite(186));
    // The icon and the label move in opposite directions to make room for each other, which is why
    // setting an icon also has to ask for a new layout.
    EXPECT_EQ(button->iconOffset.Y, -8.0f);
    EXPECT_EQ(button->labelStyle.offsetY, 11.0f);
    EXPECT_TRUE(button->GetFlags() & kWidgetLayoutDirty);
}
