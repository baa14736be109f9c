/*
 * Drives the status bar's screen through the main screen fixture and checks the texts it holds,
 * the taps and holds it reports and the loop bar it draws. The tests write the global transport
 * directly, run a frame so the screen takes the values over, then read the result back. Because
 * that transport outlives a test, values such as the position and the clock are set back to 0 at
 * the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "MainScreenFixture.h"

namespace
{
class StatusBarScreenTest : public MainScreenFixture
{
public:
    intptr_t OnHold(cWidgetStatusBarScreen*) { return ++holds; }
    intptr_t OnTap(cWidgetStatusBarScreen*) { return ++taps; }

protected:
    // The fixture's own constructor has run by now, so bar can be used here.
    StatusBarScreenTest()
    {
        screen = bar->GetScreen();
        // The bar's own hold opens the manual; this test counts holds instead.
        screen->holdDelegate = cDelegate(this, &StatusBarScreenTest::OnHold);
        screen->tapDelegate = cDelegate(this, &StatusBarScreenTest::OnTap);
    }
    cVector2 TextPart() const { return {screen->GetRect().xMin + 40.0f, Middle()}; }
    // Read anew at each call, so the point follows the position text wherever it currently starts.
    cVector2 PositionPart() const { return {screen->GetPositionTextLeft() + 10.0f, Middle()}; }
    float Middle() const { return (screen->GetRect().yMin + screen->GetRect().yMax) * 0.5f; }
    void HoldFor(int frames, const cVector2& point)
    {
        Press(point);
        Frame(frames);
        Up(1, point.X, point.Y);
        Frame();
    }

    cWidgetStatusBarScreen* screen = nullptr;
    int holds = 0;
    int taps = 0;
};

TEST_F(StatusBarScreenTest, PositionsReadAsBarAndBeatOrTimeAndCountInsBackwards)
{
    const struct
    {
        int32_t state;
        int32_t ticks;
        const char* text;
    } cases[] = {
        {cTransport::kStopped, 0, "001:01"},        {cTransport::kStopped, 1024, "002:01"},
        {cTransport::kStopped, 1280, "002:02"},     {cTransport::kRecordCountIn, -1024, "-01:01"},
        {cTransport::kRecordCountIn, -1, "-01:04"}, {cTransport::kPlayCountIn, -256, "-01:04"},
    };
    // A bar is 1024 ticks and a beat 256, both counted from 1: 1280 is one bar and one beat in, so
    // 002:02. A count-in has negative ticks, set on the clock instead of the position; -256 to -1
    // is its last beat, -01:04.
    for (const auto& c : cases)
    {
        gTransport.state = c.state;
        (c.ticks < 0 ? gTransport.clock : gTransport.position) = c.ticks;
        Frame();
        EXPECT_STREQ(screen->GetPositionText(), c.text) << c.ticks;
    }
    gTransport.state = cTransport::kStopped;
    gTransport.clock = 0;
}

TEST_F(StatusBarScreenTest, ATapOnThePositionSwitchesToTimeAndOneOnTheTextDoesNot)
{
    gTransport.position = 1024;
    Frame();
    TapAt(TextPart());
    EXPECT_FALSE(screen->ShowsTime());
    EXPECT_STREQ(screen->GetPositionText(), "002:01");
    // Rebuilt at the tap, before the next frame.
    Press(PositionPart());
    // The form switches on the press, not on the release. 1024 ticks are four beats, which take 2
    // seconds at the default tempo of 120.
    EXPECT_TRUE(screen->ShowsTime());
    EXPECT_STREQ(screen->GetPositionText(), "00:02s");
    Up(1, PositionPart().X, PositionPart().Y);
    TapAt(PositionPart());
    EXPECT_STREQ(screen->GetPositionText(), "002:01");
    gTransport.position = 0;
}

// Let go within the second, a press on the text is a tap; on the position
// it only switches the position's form.
TEST_F(StatusBarScreenTest, AHoldRunsItsDelegateOnceAfterASecondAndAShorterPressOnTheTextIsATap)
{
    HoldFor(59, TextPart());
    EXPECT_EQ(holds, 0);
    EXPECT_EQ(taps, 1);
    // Sixty frames make the second, one more than the press above. The release after a hold adds
    // no tap, so taps stays at 1 to the end.
    HoldFor(60, TextPart());
    EXPECT_EQ(holds, 1);
    HoldFor(300, TextPart());
    EXPECT_EQ(holds, 2);
    // Two presses, so the position ends in the form it began with.
    HoldFor(2, PositionPart());
    HoldFor(2, PositionPart());
    EXPECT_EQ(taps, 1);
}

TEST_F(StatusBarScreenTest, TextsAreKeptTo254CharactersWithoutSplittingOne)
{
    const std::string long300(300, 'x');
    screen->SetText(long300.c_str(), 0xff112233u);
    EXPECT_EQ(std::string(screen->GetText()), std::string(254, 'x'));
    EXPECT_EQ(screen->GetTextColour(), 0xff112233u);
    // A two-byte character across the limit is dropped whole.
    const std::string accents = std::string(253, 'a') + "\xc3\xa9" + "b";
    screen->SetText(accents.c_str(), 0xffffffffu);
    // 253 bytes and the two of the accent make 255, one too many. The b after it is not moved up
    // into the free byte.
    EXPECT_EQ(std::string(screen->GetText()), std::string(253, 'a'));
}

TEST_F(StatusBarScreenTest, TheLoopBarFillsToThePositionsShareOfTheLoop)
{
    const cRect bar = screen->GetLoopBarRect();
    const struct
    {
        // The share is (position - start) / (end - start): 1024 of 4096 gives 0.25. The second
        // case would give 3 and is held at 1; an empty loop or one switched off has no fill.
        int32_t loopOn, start, end, position;
        float fraction; // negative: ground only
    } cases[] = {
        {1, 0, 4096, 1024, 0.25f},
        {1, 1024, 2048, 4096, 1.0f},
        {1, 2048, 2048, 2048, -1.0f},
        {0, 0, 4096, 1024, -1.0f},
    };
    for (const auto& c : cases)
    {
        gTransport.loopOn = c.loopOn;
        gTransport.loopStart = c.start;
        gTransport.loopEnd = c.end;
        gTransport.position = c.position;
        Frame();
        int fills = 0;
        // The right edge is left out of the match because it is what the fill varies. The ground
        // is drawn first, so the second match is the fill.
        for (const cDrawnQuad& quad : Quads())
            if (quad.rect.yMin == bar.yMin && quad.rect.yMax == bar.yMax && quad.rect.xMin == bar.xMin)
            {
                ++fills;
                if (fills == 2)
                {
                    EXPECT_NEAR(quad.rect.xMax - quad.rect.xMin, (bar.xMax - bar.xMin) * c.fraction, 0.01f);
                }
            }
        EXPECT_EQ(fills, c.fraction < 0.0f ? 1 : 2) << c.start << ".." << c.end;
    }
    gTransport.position = 0;
}
} // namespace
