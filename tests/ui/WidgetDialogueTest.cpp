/*
 * Checks framed dialogues and the drop-down panels that take over the status bar. The dialogue
 * tests compare anchored positions, the close button, the dim and the title screen with sizes
 * worked out from content and frame, and read dismissals from a list in the test dialogue, which
 * stays up when dismissed. The drop-down tests use a recording host: opening a panel pushes its
 * state there and closing restores the one before, so nested panels close in reverse order. The
 * title-screen hook and the host are set on the classes, so they apply to dialogues and panels
 * made afterwards.
 */
#include <gtest/gtest.h>

#include "ui/DialogueFixture.h"
#include "ui/WidgetButton.h"

namespace
{
constexpr int32_t kEscapeKey = 257;
constexpr int32_t kEscapeScanCode = 0x01;

// Each returns its own number so that HandlerId can tell which handler the host holds; 0 stands
// for none.
intptr_t FirstHandler() { return 1; }
intptr_t SecondHandler() { return 2; }

class WidgetDialogueTest : public DialogueFixture
{
protected:
    // A dialogue of 200 x 100 content attached to an anchor button.
    cTestDialogue* ShowAnchored(const cRect& anchorRect, int32_t side)
    {
        anchor = AddProbe(root, "anchor", anchorRect);
        dialogue = new cTestDialogue(0, 200, 100);
        dialogue->SetAnchor(anchor, side);
        dialogue->Show();
        // Once shown, the dialogue is kept alive without the reference from new, so that one can
        // go; the pointer is good while the dialogue remains shown.
        dialogue->Release();
        Frame();
        return dialogue;
    }

    cProbeWidget* anchor = nullptr;
    cTestDialogue* dialogue = nullptr;
};

TEST_F(WidgetDialogueTest, FrameInsetsAndTitleBarComeFromTheGeneratedSprites)
{
    auto* plain = new cTestDialogue(0, 10, 10);
    const cRect content = plain->GetContentInsets(), frame = plain->GetFrameInsets();
    EXPECT_EQ(content.xMin, 3);
    EXPECT_EQ(content.yMin, 34);
    EXPECT_EQ(content.xMax, 3);
    EXPECT_EQ(content.yMax, 3);
    EXPECT_EQ(frame.xMin, 6);
    EXPECT_EQ(frame.yMin, 36);
    EXPECT_EQ(frame.xMax, 6);
    EXPECT_EQ(frame.yMax, 5);
    EXPECT_EQ(plain->GetTitleHeight(), 30);

    // Size preferences add the frame's insets to the content's.
    cVector2 minimum, preferred;
    plain->GetSizePreferences(&minimum, &preferred);
    // The left and right insets are 6 + 6 = 12, the top and bottom ones 36 + 5 = 41; the same sums
    // turn content into outer sizes for the dialogues below.
    EXPECT_EQ(preferred.X, 10 + 12);
    EXPECT_EQ(preferred.Y, 10 + 41);
    plain->Release();
}

TEST_F(WidgetDialogueTest, AnAnchoredDialogueSitsBelowOrAboveItsAnchorCentredOnTheScreen)
{
    const float arrowBelow = Sprite(281).height, arrowAbove = Sprite(280).height;
    const float width = 200 + 12, height = 100 + 41;
    // The dialogue is 212 x 141. Centred on a width of 640 it spans 214 to 426; for the anchor at
    // the right, whose centre is 630, it moves until its right edge is 650, 20 past that centre.
    // Above an anchor the arrow overlaps the frame by 2 pixels, hence the + 2.
    struct cCase
    {
        const char* name;
        cRect anchor;
        int32_t side;
        cRect expected;
    } cases[] = {
        {"below",
         {300, 100, 340, 130},
         kAttachBelow,
         {(640 - width) / 2, 130 + arrowBelow, (640 + width) / 2, 130 + arrowBelow + height}},
        {"above",
         {300, 400, 340, 430},
         kAttachAbove,
         {(640 - width) / 2, 400 - arrowAbove + 2 - height, (640 + width) / 2, 400 - arrowAbove + 2}},
        // The anchor's centre at x 10 keeps 20 pixels inside the left edge.
        {"near the left edge",
         {0, 100, 20, 130},
         kAttachBelow,
         {-10, 130 + arrowBelow, -10 + width, 130 + arrowBelow + height}},
        {"near the right edge",
         {620, 100, 640, 130},
         kAttachBelow,
         {650 - width, 130 + arrowBelow, 650, 130 + arrowBelow + height}},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* probe = AddProbe(root, "anchor", c.anchor);
        auto* shown = new cTestDialogue(0, 200, 100);
        shown->SetAnchor(probe, c.side);
        shown->Show();
        Frame();
        const cRect& rect = shown->GetRect();
        // The expected edges are rounded half up to whole pixels, because the arrow heights come
        // from sprites and need not be whole.
        EXPECT_FLOAT_EQ(rect.xMin, std::floor(c.expected.xMin + 0.5f));
        EXPECT_FLOAT_EQ(rect.yMin, std::floor(c.expected.yMin + 0.5f));
        EXPECT_FLOAT_EQ(rect.xMax, std::floor(c.expected.xMax + 0.5f));
        EXPECT_FLOAT_EQ(rect.yMax, std::floor(c.expected.yMax + 0.5f));
        // The arrow points at the anchor's centre from the facing edge.
        const cRect& arrow = shown->GetArrowImage().layoutRect;
        EXPECT_FLOAT_EQ((arrow.xMin + arrow.xMax) / 2, (c.anchor.xMin + c.anchor.xMax) / 2);
        if (c.side == kAttachBelow)
            EXPECT_FLOAT_EQ(arrow.yMax, rect.yMin);
        else
            EXPECT_FLOAT_EQ(arrow.yMin, rect.yMax - 2);
        root->Pop(shown);
        root->RemoveChild(probe);
        shown->Release();
    }
}

TEST_F(WidgetDialogueTest, ADownOutsideAnAnchoredDialogueDismissesItAndIsSwallowed)
{
    cProbeWidget* behind = AddProbe(root, "behind", {0, 0, 640, 480});
    ShowAnchored({300, 100, 340, 130}, kAttachBelow);
    const cRect rect = dialogue->GetRect();

    // The point is far from the dialogue, and the probe behind covers the whole screen, so a touch
    // let through would be recorded there. A press outside is noted as 0, where the close button
    // gives 1.
    Down(1, 20, 460);
    EXPECT_EQ(dialogue->dismissals, std::vector<int32_t>{0});
    Move(1, 30, 460);
    Up(1, 30, 460);
    EXPECT_EQ(dialogue->dismissals.size(), 1u) << "moves and releases outside are not handled";

    // A down inside on the bare frame is swallowed too, without a dismissal.
    Tap(2, rect.xMin + 4, rect.yMax - 2);
    // 4 from the left and 2 from the bottom lie within the frame's insets of 6 and 5, so the tap
    // misses the content.
    EXPECT_EQ(dialogue->dismissals.size(), 1u);
    EXPECT_TRUE(behind->touches.empty()) << "nothing reaches the page behind";
}

TEST_F(WidgetDialogueTest, EscapeReachesTheCloseButtonAndDismissesOnTheRelease)
{
    auto* closable = new cTestDialogue(kDialogueCloseButton, 200, 100);
    // The last two numbers are a width and a height: 200 + 12 and 100 + 41.
    closable->SetAnchors(kAnchorsAbsoluteRect, 100, 100, 212, 141);
    closable->Show();
    closable->Release();
    Frame();

    input->OnKey(1, kEscapeScanCode, kEscapeKey);
    EXPECT_TRUE(closable->dismissals.empty()) << "nothing on the press";
    input->OnKey(0, kEscapeScanCode, kEscapeKey);
    EXPECT_EQ(closable->dismissals, std::vector<int32_t>{1});

    // The close button is a square at the left end of the title bar, and the
    // title text starts after it.
    const cRect button = closable->GetCloseButton()->GetRect();
    EXPECT_EQ(button.xMin, 100);
    EXPECT_EQ(button.yMin, 100);
    EXPECT_EQ(button.xMax - button.xMin, 30);
    EXPECT_EQ(button.yMax - button.yMin, 30);
    EXPECT_EQ(closable->GetTitleTextRect().xMin, button.xMax);
    // A tap on it dismisses as well.
    Tap(3, 115, 115);
    EXPECT_EQ(closable->dismissals, (std::vector<int32_t>{1, 1}));
}

TEST_F(WidgetDialogueTest, TheDimFadesInOverASecondUnlessTheDialogueStartsFadedIn)
{
    auto* dimmed = new cTestDialogue(kDialogueDim, 200, 100);
    dimmed->SetAnchors(kAnchorsAbsoluteRect, 100, 100, 212, 141);
    dimmed->Show();
    dimmed->Release();
    Frame();
    // 180 over 60 frames is 3 a frame, so 1 + 29 frames give 90, and 31 more pass the end, where
    // the value stops at 180.
    EXPECT_EQ(DimAlpha(), 3);
    Frame(29);
    EXPECT_NEAR(DimAlpha(), 90, 1);
    Frame(31);
    EXPECT_EQ(DimAlpha(), 180);
    // Removed first, so that its dim cannot be mistaken for that of the next dialogue.
    root->Pop(dimmed);

    auto* atOnce = new cTestDialogue(kDialogueDim | kDialogueFadedIn, 200, 100);
    atOnce->Show();
    atOnce->Release();
    Frame();
    EXPECT_EQ(DimAlpha(), 180);
}

TEST_F(WidgetDialogueTest, WithoutATitleScreenHookStyle0x10MakesNoScreenAndDrawsNoTitleText)
{
    auto* titled = new cTestDialogue(kDialogueTitleScreen | kDialogueSongPositionTitle, 100, 50);
    EXPECT_EQ(titled->GetTitleScreen(), nullptr);
    titled->SetTitleScreenText("1:1:000");
    titled->Release();
}

// The song-position screen as the main UI will make it: a probe that keeps
// its option and the last text it was given.
class cTitleScreenHook : public cDialogueTitleScreenHook
{
public:
    cWidget* CreateTitleScreen(bool songPositionOption) override
    {
        // Recorded while the dialogue is being constructed, which is why the test can compare
        // options before showing either one.
        options.push_back(songPositionOption);
        return cProbeWidget::Make("title screen");
    }
    void SetTitleScreenText(cWidget*, const char* text, uint32_t colour) override
    {
        lastText = text;
        lastColour = colour;
    }
    std::vector<bool> options;
    std::string lastText;
    uint32_t lastColour = 0;
};

TEST_F(WidgetDialogueTest, AHookedTitleScreenSitsInTheTitleBarBesideARowWideCloseButton)
{
    cTitleScreenHook hook;
    // Set before the dialogues are built, as they ask for their screen in the constructor. It is
    // taken back below because hook is a local and the class would be left pointing at it.
    cWidgetDialogue::SetTitleScreenHook(&hook);
    auto* titled = new cTestDialogue(kDialogueTitleScreen | kDialogueSongPositionTitle | kDialogueCloseButton, 300, 60);
    auto* plain = new cTestDialogue(kDialogueTitleScreen, 300, 60);
    EXPECT_EQ(hook.options, (std::vector<bool>{true, false}));
    titled->SetName("Rename");
    titled->SetAnchors(kAnchorsAbsoluteRect, 100, 100, 312, 101);
    titled->Show();
    Frame();
    const cRect screen = titled->GetTitleScreen()->GetRect();
    // The button is 53 wide here instead of 30. The screen starts 1 pixel inside its right edge
    // and stops 2 short of the dialogue's own, 100 + 312 = 412.
    EXPECT_EQ(screen.xMin, 100 + 53 - 1);
    EXPECT_EQ(screen.xMax, 412 - 2);
    EXPECT_EQ(screen.yMin, 100);
    EXPECT_EQ(screen.yMax, 130);
    EXPECT_EQ(titled->GetCloseButton()->GetRect().xMax, 100 + 53) << "as wide as a row";
    EXPECT_FALSE(FindText("Rename")) << "no title text over the screen";
    titled->SetTitleScreenText("12:3:000");
    EXPECT_EQ(hook.lastText, "12:3:000");
    EXPECT_EQ(hook.lastColour, 0xffe5b000u);
    cWidgetDialogue::SetTitleScreenHook(nullptr);
    root->Pop(titled);
    titled->Release();
    plain->Release();
}

class WidgetDropDownTest : public DialogueFixture
{
protected:
    WidgetDropDownTest() { cWidgetDialogueDropDown::SetHost(&host); }

    cWidgetDialogueDropDown* MakePanel(float width, float height)
    {
        auto* panel = new cWidgetDialogueDropDown();
        const cVector2 size = {width, height};
        // Sizes and places the panel and writes the rect for its content to lastContent, which
        // thus belongs to the panel made last.
        panel->FitToContent(&size, &lastContent);
        return panel;
    }

    cRecordingDropDownHost host;
    cRect lastContent = {0, 0, 0, 0};
};

TEST_F(WidgetDropDownTest, ThePanelHangsCentredFromTheTopAroundItsContent)
{
    cWidgetDialogueDropDown* panel = MakePanel(300, 200);
    const cRect& rect = panel->GetRect();
    // The panel adds 6 on each side, so 300 becomes 312 and half of that, 156, lies left of the
    // centre at 320. Its height of 218 is 12 above the content, 200, and 6 below.
    EXPECT_EQ(rect.xMin, 320 - 156);
    EXPECT_EQ(rect.yMin, 0);
    EXPECT_EQ(rect.xMax - rect.xMin, 312);
    EXPECT_EQ(rect.yMax - rect.yMin, 218);
    EXPECT_EQ(lastContent.xMin, rect.xMin + 6);
    EXPECT_EQ(lastContent.yMin, 12);
    EXPECT_EQ(lastContent.xMax - lastContent.xMin, 300);
    EXPECT_EQ(lastContent.yMax - lastContent.yMin, 200);
    panel->Release();
}

TEST_F(WidgetDropDownTest, PanelsClosedInReverseOrderLeaveTheStatusBarAsItWas)
{
    cWidgetDialogueDropDown* first = MakePanel(300, 200);
    cWidgetDialogueDropDown* second = MakePanel(200, 100);
    first->Open(cDelegate(&FirstHandler));
    EXPECT_EQ(host.current.mode, 2);
    EXPECT_EQ(host.current.HandlerId(), 1);
    second->Open(cDelegate(&SecondHandler));
    EXPECT_EQ(host.current.HandlerId(), 2);
    EXPECT_EQ(root->GetLayerCount(), 2);
    EXPECT_EQ(root->GetLayer(0).transition, kTransitionDown);
    EXPECT_EQ(root->GetLayer(0).dimMode, kDimBeneath);

    // Closing the second panel brings back the first one's handler; the last close brings back the
    // state from before either opened, handler 0 and mode 0.
    second->Close();
    EXPECT_EQ(host.current.HandlerId(), 1);
    EXPECT_EQ(host.current.mode, 2);
    first->Close();
    EXPECT_EQ(host.current.HandlerId(), 0);
    EXPECT_EQ(host.current.mode, 0);
    EXPECT_TRUE(host.stack.empty());
    EXPECT_EQ(root->GetLayerCount(), 0);
    // Opening pushes the panel, then its state. Closing undoes the two in reverse order and then
    // clears the message.
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"push panel", "push state", "push panel", "push state", "restore state",
                                        "pop panel", "clear message", "restore state", "pop panel", "clear message"}));
    first->Release();
    second->Release();
}

TEST_F(WidgetDropDownTest, ASecondCloseOrOpenChangesNothing)
{
    // The outer panel makes a repeated close visible: an extra restore would take away its state
    // instead of merely running off the bottom of the stack.
    cWidgetDialogueDropDown* outer = MakePanel(300, 200);
    cWidgetDialogueDropDown* panel = MakePanel(300, 200);
    outer->Open(cDelegate(&FirstHandler));
    panel->Open(cDelegate(&SecondHandler));
    panel->Open(cDelegate(&SecondHandler));
    EXPECT_EQ(host.stack.size(), 2u);
    EXPECT_EQ(root->GetLayerCount(), 2);

    panel->Close();
    const std::vector<std::string> logged = host.log;
    panel->Close();
    EXPECT_EQ(host.log, logged);
    EXPECT_EQ(host.current.HandlerId(), 1) << "the outer panel's state stays";
    EXPECT_EQ(host.restoresBelowBottom, 0);
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_TRUE(outer->IsOpen());

    // Without a host a panel cannot open.
    cWidgetDialogueDropDown::SetHost(nullptr);
    panel->Open(cDelegate(&SecondHandler));
    EXPECT_FALSE(panel->IsOpen());
    // The host goes back before the outer panel closes, so that its state is restored there.
    cWidgetDialogueDropDown::SetHost(&host);
    outer->Close();
    outer->Release();
    panel->Release();
}
} // namespace
