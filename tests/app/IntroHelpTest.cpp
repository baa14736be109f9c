/*
 * Shows the help box over the main screen and checks what it shades, how it closes and which input
 * it holds back. The fixture owns one box at a time and counts the calls of its close delegate, so
 * a test can tell one closing from two. Closing and releasing are separate steps: a closed box can
 * still be asked for its state until it is released.
 */
#include <gtest/gtest.h>

#include <functional>

#include "MainScreenFixture.h"
#include "app/WidgetIntroHelp.h"

namespace
{
class IntroHelpTest : public MainScreenFixture
{
public:
    intptr_t OnClosed(cWidgetIntroHelp* closed)
    {
        EXPECT_EQ(closed, help);
        return ++closes;
    }

protected:
    // A box still held at the end of a test is closed before its reference is given up, including
    // one that the test has closed already.
    ~IntroHelpTest() override
    {
        if (help)
        {
            help->Close();
            help->Release();
        }
    }
    // Overwrites the pointer, so a caller that shows a second box must release the first
    // beforehand.
    void ShowHelp()
    {
        help = new cWidgetIntroHelp(bar->GetScreen());
        help->SetName("Quilwright Help");
        help->Show(cDelegate(this, &IntroHelpTest::OnClosed));
        Frame(30);
    }

    cWidgetIntroHelp* help = nullptr;
    int closes = 0;
};

// Below the bar and on both sides of the screen everything is shaded; the
// screen itself, wherever the bar's width puts it, is not.
TEST_F(IntroHelpTest, EverythingButTheScreenIsShadedAtAnyWidth)
{
    for (float width : {1024.0f, 560.0f})
    {
        SCOPED_TRACE(width);
        // The box of the width before was made for that build's screen, so it goes before Build
        // runs again.
        if (help)
        {
            help->Close();
            help->Release();
            help = nullptr;
        }
        Build(kDeviceClassDesktop, width, 768.0f);
        ShowHelp();
        ASSERT_TRUE(help->IsShown());
        const cRect r = help->GetRect();
        EXPECT_FLOAT_EQ(r.xMax - r.xMin, cWidgetIntroHelp::kWidth);
        EXPECT_FLOAT_EQ(r.yMax - r.yMin, cWidgetIntroHelp::kHeight);
        const cRect s = bar->GetScreen()->GetRect();
        const cRect b = bar->GetRect();
        EXPECT_GE(r.yMin, s.yMax - 1.0f) << "below the screen it points at";

        int shades = 0;
        for (const cDrawnQuad& quad : Quads())
        {
            if (quad.colour != cWidgetIntroHelp::kShadeColour)
                continue;
            ++shades;
            // Strict comparisons, so a shade that merely touches the screen's edge would not count
            // as covering it.
            const bool overlapsScreen = quad.rect.xMin < s.xMax && quad.rect.xMax > s.xMin && quad.rect.yMin < s.yMax &&
                                        quad.rect.yMax > s.yMin;
            EXPECT_FALSE(overlapsScreen);
        }
        // One below the bar down to the window's foot, and one on each side, ending a unit short
        // of the screen.
        EXPECT_EQ(shades, 3);
        const cRect* shade = help->GetShades();
        EXPECT_FLOAT_EQ(shade[0].yMin, b.yMax);
        EXPECT_FLOAT_EQ(shade[0].yMax, 768.0f);
        EXPECT_FLOAT_EQ(shade[1].xMax, s.xMin - 1.0f);
        EXPECT_FLOAT_EQ(shade[2].xMin, s.xMax + 1.0f);
        EXPECT_TRUE(FindText(cWidgetIntroHelp::kFirstLine).has_value());
        EXPECT_TRUE(FindText(cWidgetIntroHelp::kSecondLine).has_value());
    }
}

TEST_F(IntroHelpTest, ClosingRunsTheDelegateOnce)
{
    ShowHelp();
    TapAt(Centre(help->GetCloseButton()->GetRect()));
    Frame(5);
    EXPECT_FALSE(help->IsShown());
    EXPECT_EQ(closes, 1);
    // The same spot again: the closed box must not take the tap and report a second closing.
    TapAt(Centre(help->GetCloseButton()->GetRect()));
    Frame(5);
    EXPECT_EQ(closes, 1);
}
// The help keeps the screen to itself until it is gone: a tap anywhere, the
// play button's too, only closes it, and so does Escape; Space, like every
// other key, does nothing while it shows.
TEST_F(IntroHelpTest, ItTakesEveryTapAndKeyUntilItIsClosed)
{
    const auto stopped = [] { return gTransport.state.load() == cTransport::kStopped; };
    const struct
    {
        const char* name;
        std::function<void()> input;
        bool closes;
    } cases[] = {
        {"Space", [&] { Key(kKeySpace); }, false},
        {"a tap on play", [&] { TapButton(cWidgetStatusBar::kPlay); }, true},
        {"Escape", [&] { Key(kKeyEscape); }, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The case before closed its box but kept the reference, so that is given up here.
        if (help)
            help->Release();
        // Reset for each case, since the Close that ends the Space case may have been counted too.
        closes = 0;
        ShowHelp();
        c.input();
        Frame(5);
        EXPECT_EQ(help->IsShown(), !c.closes);
        EXPECT_EQ(closes, c.closes ? 1 : 0);
        EXPECT_TRUE(stopped());
        help->Close();
    }
    // The counterpart to the cases above: it shows that Space does start playback here, so their
    // stopped transport was the box's doing.
    Key(kKeySpace);
    EXPECT_FALSE(stopped()) << "Space plays once the help is gone";
    // The transport state is global, so playback is ended before the next test.
    engine->sequencer->Stop();
}
} // namespace
