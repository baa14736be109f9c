/*
 * Checks a level meter from gain to pixels: a gain is turned into decibels, then into a level
 * within the meter's range, and a bar draws that level as whole segments cut from a sprite. Bars
 * are drawn through a canvas widget whose paint callback runs inside a frame, and the tests
 * inspect the quads that frame produced. A bar has to be initialised with its strip, segment size
 * and flags, then placed, before it is drawn. The peak hold carries state from one frame to the
 * next, so those frames must run in order on the same bar.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/FrameRequest.h"
#include "ui/DialogueFixture.h"
#include "ui/LevelMeter.h"

namespace
{
// A strip of the test's own: 10 x 100 pixels over texture 0..1 both ways.
constexpr cAtlasSprite kStrip = {0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 10.0f, 100.0f, 10.0f, 100.0f, 5.0f, 50.0f};

// The bar under test is not a widget, so the canvas gives it a draw list within a real frame.
class LevelMeterTest : public DialogueFixture
{
protected:
    LevelMeterTest() { canvas = Place(new cCanvasWidget(), {0, 0, 640, 480}); }

    // The quads one frame of the bar draws at that level.
    std::vector<cDrawnQuad> DrawBar(cMeterBar& bar, float level)
    {
        // The callback refers to this call's bar and level, so it is meant for the frame right
        // below; a test that draws something else installs its own callback first.
        canvas->paint = [&](cDrawList& list) { bar.Draw(list, kLit, kUnlit, level); };
        Frame();
        return Quads();
    }

    static constexpr uint32_t kLit = 0xff00ff00, kUnlit = 0xff000080;
    cCanvasWidget* canvas = nullptr;
};

// The mantissa is used as a straight line between powers of two. 0.75 is 1.5 * 2^-1, so the result
// is (-1 + 0.5) * 6.0206 = -3.0103, where the exact logarithm would give about -2.5. Powers of two
// come out right, and zero, negative and tiny gains stop at -90.
TEST_F(LevelMeterTest, DecibelsComeFromTheFloatsExponentAndMantissa)
{
    EXPECT_FLOAT_EQ(FastGainToDecibels(1.0f), 0.0f);
    EXPECT_NEAR(FastGainToDecibels(0.5f), -6.0206f, 1e-4f);
    EXPECT_NEAR(FastGainToDecibels(0.75f), -3.0103f, 1e-4f);
    EXPECT_NEAR(FastGainToDecibels(2.0f), 6.0206f, 1e-4f);
    EXPECT_EQ(FastGainToDecibels(3.1622763e-5f), -90.0f);
    EXPECT_EQ(FastGainToDecibels(0.0f), -90.0f);
    EXPECT_EQ(FastGainToDecibels(-1.0f), -90.0f);

    cLevelMeter meter;
    // The initial range is -26 to 0 decibels, so a gain of 0.5 gives (-6.0206 + 26) / 26 = 0.7684.
    EXPECT_NEAR(meter.LevelOfGain(0.5f), 0.7684f, 1e-4f);
    EXPECT_NEAR(meter.LevelOfGain(1.0f), 1.0f, 1e-6f);
}

TEST_F(LevelMeterTest, GainsLightWholeSegments)
{
    cMeterBar bar;
    bar.Init(&kStrip, 2, kMeterVertical);
    // A length of 40 with segments of 2 makes 20 segments, and the bar stands between y 50 and 90,
    // filling from the bottom.
    bar.SetPlace(100, 50, 40);
    ASSERT_EQ(bar.segmentCount, 20);
    cLevelMeter meter;
    // A gain of 0.5 gives 0.7684 * 20 = 15.4, cut to 15 segments. 0.04 lies below the range's -26
    // decibels and lights none, and 4.0 stops at the full 20.
    struct cCase
    {
        float gain;
        int litSegments;
    } cases[] = {
        {1.0f, 20}, {0.5f, 15}, {4.0f, 20}, {3.1622763e-5f, 0}, {0.04f, 0}, {0.0f, 0}, {NAN, 0},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.gain);
        const std::vector<cDrawnQuad> quads = DrawBar(bar, meter.LevelOfGain(c.gain));
        ASSERT_FALSE(quads.empty());
        // Even a bar with nothing lit yields one quad; its height is then 0.
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_FLOAT_EQ(quads[0].rect.yMax, 90);
        EXPECT_FLOAT_EQ(quads[0].rect.yMax - quads[0].rect.yMin, c.litSegments * 2.0f);
    }
    // A level that is not a number lights nothing.
    const std::vector<cDrawnQuad> quads = DrawBar(bar, NAN);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].rect.yMin, quads[0].rect.yMax);
}

TEST_F(LevelMeterTest, ABarIsCutToTheStripAndToWholeSegments)
{
    // The requested length is first limited to the strip's 100 and then cut to a multiple of 2:
    // 121 becomes 100, 61 becomes 60, and 1 leaves no segment at all.
    struct cCase
    {
        float requested;
        int segments;
        float length;
    } cases[] = {{121, 50, 100}, {61, 30, 60}, {100, 50, 100}, {1, 0, 0}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.requested);
        cMeterBar bar;
        bar.Init(&kStrip, 2, kMeterVertical);
        bar.SetPlace(0, 0, c.requested);
        EXPECT_EQ(bar.segmentCount, c.segments);
        EXPECT_EQ(bar.length, c.length);
        // The texture is cut in the same proportion as the bar, so a shorter bar shows part of the
        // strip and does not squeeze it.
        EXPECT_FLOAT_EQ(bar.textureEnd[1], c.length / 100.0f);
    }
    // A bar without a whole segment draws nothing, whatever its flags.
    cMeterBar stub;
    stub.Init(&kStrip, 2, kMeterVertical | kMeterBackground | kMeterPeakHold);
    stub.SetPlace(0, 0, 1);
    EXPECT_TRUE(DrawBar(stub, 0.7f).empty());
}

// While it holds, each frame asks for the next, in which the hold counts
// on; the frame that shows it fallen asks for none.
TEST_F(LevelMeterTest, APeakHoldsASecondAndThenFallsToTheLevel)
{
    cMeterBar bar;
    bar.Init(&kStrip, 2, kMeterVertical | kMeterPeakHold);
    bar.SetPlace(100, 0, 100);
    DrawBar(bar, 0.8f);
    for (int frame = 1; frame <= 58; ++frame)
    {
        // Clears any request left from before, so that the check after drawing sees only what this
        // frame asked for.
        TakeFrameRequest();
        // The level has fallen to 0.3 while the peak stays at 0.8: the first quad is the lit part,
        // the second the peak's segment at 100 - 80 = 20.
        const std::vector<cDrawnQuad> quads = DrawBar(bar, 0.3f);
        EXPECT_TRUE(TakeFrameRequest()) << "frame " << frame;
        ASSERT_EQ(quads.size(), 2u) << "frame " << frame;
        // One segment just below the 0.8 line.
        EXPECT_FLOAT_EQ(quads[1].rect.yMin, 20);
        EXPECT_FLOAT_EQ(quads[1].rect.yMax, 22);
    }
    // These two frames are drawn without checks, which leaves the exact frame of the fall open
    // around the end of the second.
    DrawBar(bar, 0.3f);
    DrawBar(bar, 0.3f);
    TakeFrameRequest();
    EXPECT_EQ(DrawBar(bar, 0.3f).size(), 1u) << "the peak has fallen to the level";
    EXPECT_FALSE(TakeFrameRequest());
    // The stored peak follows the level down, so a later rise starts a new hold from there.
    EXPECT_FLOAT_EQ(bar.peak, 0.3f);
}

// An inverted bar lights the part that the level leaves over: a vertical one at 0.25 lights 75 of
// its 100 units, starting from the top. The horizontal bars ask for 100 too but are cut to the
// strip's width of 10, so 0.5 ends at 5.
TEST_F(LevelMeterTest, FlagsChooseTheLitPart)
{
    struct cCase
    {
        const char* name;
        uint32_t flags;
        float level;
        cRect lit;
    } cases[] = {
        {"vertical", kMeterVertical, 0.25f, {0, 75, 10, 100}},
        {"inverted vertical", kMeterVertical | kMeterInverted | kMeterPeakHold, 0.25f, {0, 0, 10, 75}},
        {"horizontal", 0, 0.5f, {0, 0, 5, 100}},
        {"inverted horizontal", kMeterInverted, 0.5f, {5, 0, 10, 100}},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        cMeterBar bar;
        bar.Init(&kStrip, 1, c.flags);
        bar.SetPlace(0, 0, 100);
        // A peak is planted well above the level, so that any bar that did show one would produce
        // a second quad.
        bar.peak = 0.9f;
        bar.peakTime = 0.5f;
        const std::vector<cDrawnQuad> quads = DrawBar(bar, c.level);
        ASSERT_EQ(quads.size(), 1u) << "inverted bars show no peak";
        EXPECT_FLOAT_EQ(quads[0].rect.xMin, c.lit.xMin);
        EXPECT_FLOAT_EQ(quads[0].rect.yMin, c.lit.yMin);
        EXPECT_FLOAT_EQ(quads[0].rect.xMax, c.lit.xMax);
        EXPECT_FLOAT_EQ(quads[0].rect.yMax, c.lit.yMax);
        EXPECT_EQ(quads[0].colour, kLit);
    }
}

TEST_F(LevelMeterTest, TheStereoMeterPlacesItsBarsAndRefusesAnEmptyRange)
{
    cLevelMeter meter;
    meter.SetRect({10, 20, 41, 120});
    EXPECT_FLOAT_EQ(meter.bars[0].x0, 10);
    // The second bar starts at half the width, 10 + 31 / 2, and is not rounded to a whole pixel.
    EXPECT_FLOAT_EQ(meter.bars[1].x0, 25.5f);
    EXPECT_FLOAT_EQ(meter.bars[0].y0, 20);
    EXPECT_LE(meter.bars[0].length, 100);

    // A range whose top is not above its bottom is refused, and the range already set stays in
    // force, as the scale and floor below confirm.
    EXPECT_FALSE(meter.SetRange(0.0f, 0.0f));
    EXPECT_FALSE(meter.SetRange(-10.0f, -20.0f));
    EXPECT_FLOAT_EQ(meter.scale, 1.0f / 26.0f);
    EXPECT_FLOAT_EQ(meter.floor, -26.0f);
    EXPECT_TRUE(meter.SetRange(-48.0f, 6.0f));
    EXPECT_FLOAT_EQ(meter.floor, -48.0f);
    // With the range from -48 to 6, a gain of 1 is 0 decibels and lies 48 of 54 units up, so it no
    // longer fills the bar.
    EXPECT_NEAR(meter.LevelOfGain(1.0f), 48.0f / 54.0f, 1e-5f);
}

TEST_F(LevelMeterTest, ClipLEDsShowOnlyWithTheirFlag)
{
    cLevelMeter meter;
    meter.SetBackground(&Sprite(426), 2, 3);
    meter.SetClipLEDs(&Sprite(427), &Sprite(428), &Sprite(429), &Sprite(430), 0);
    meter.SetRect({100, 100, 124, 300});
    // The callback reads the meter anew in each frame, so the flag changed below takes effect
    // without placing the meter again.
    canvas->paint = [&](cDrawList& list) { meter.Draw(2.0f, 0.1f, list, true, false, 255); };
    Frame();
    EXPECT_TRUE(QuadsOf(430).empty());
    EXPECT_FALSE(QuadsInside(426).empty());

    meter.flags |= kMeterClipLEDs;
    Frame();
    ASSERT_EQ(QuadsOf(427).size(), 1u);
    ASSERT_EQ(QuadsOf(430).size(), 1u) << "only the left clips";
    const cRect housing = QuadsOf(427)[0].rect;
    EXPECT_FLOAT_EQ(housing.yMax, 100);
    EXPECT_FLOAT_EQ(housing.xMin, 100);
    const cRect led = QuadsOf(430)[0].rect;
    // The LED's centre is known in the sprites' own coordinates; subtracting the housing sprite's
    // left edge and adding the drawn housing's moves it to the screen.
    const float centre = Sprite(428).centreX - Sprite(427).x0 + housing.xMin;
    EXPECT_NEAR((led.xMin + led.xMax) / 2, centre, 0.5f);
    // The left bar is full in the value colour, the right one dark.
    bool litInValueColour = false;
    for (const cDrawnQuad& quad : Quads())
        litInValueColour = litInValueColour || quad.colour == 0xffe5b000u;
    EXPECT_TRUE(litInValueColour);
}
} // namespace
