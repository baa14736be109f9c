#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ProgramTrial.h"

// The program's window made narrower than its least width, as a tiling
// window manager lays it out and as nothing stops without a window manager
// (the trial's display has none): every control of the bar is still
// reached, as the phone layout reaches it. A screenshot is kept of the bar
// and of the open menu at each width.
namespace NarrowWindowTrial
{
namespace
{
// The desktop layout: the bar's buttons 53 pixels wide and 30 tall, the
// menu button at the left; the menu's SONG and MANAGE at its foot, two grid
// columns wide but never narrower than 96, from 6 pixels in; its first cell
// 6 pixels in and 20 down.
constexpr int kButton = 53, kBarHeight = 30, kWindowHeight = 600;
constexpr int kMenuX = 25, kBarMiddle = 15;
constexpr int kSideMargin = 6, kLeastPageButton = 96, kPageButtonsDown = 142, kPageButtonHeight = 32;
constexpr int kCellTop = 16, kCellDown = 38, kCellHeight = 44;
// The menu's light ground between the grid's two rows.
constexpr int kBetweenRowsDown = 66;
// The right-hand buttons, by their place from the right edge.
enum : int
{
    kRecord,
    kPlay,
    kStop,
    kUndo,
    kQuantize,
    kClick,
    kLoop,
    kTempo,
    kRightButtons
};
const char* const kRightNames[kRightButtons] = {"record", "play", "stop", "UNDO", "QUANTIZE", "CLICK", "LOOP", "BPM"};

bool IsLight(const cRGB& rgb) { return rgb.r > 150 && rgb.g > 150 && rgb.b > 150; }

// A width and what the bar holds there: with the menu open, how many of
// the right-hand buttons its row holds (the rest fill a row under it, in
// the bar's order from the left), and whether SONG and MIXER stay on it.
struct cWidth
{
    int width;
    int firstRow;
    bool songOnBar, mixerOnBar;

    int Rows() const { return firstRow >= kRightButtons ? 1 : 2; }
    int MenuTop() const { return Rows() * kBarHeight; }
    // The middle of a right-hand button while the menu is open.
    int RightX(int place) const
    {
        if (place < firstRow)
            return width - place * kButton - kButton / 2;
        return -1 + (kRightButtons - 1 - place) * kButton + kButton / 2;
    }
    int RightY(int place) const { return place < firstRow ? kBarMiddle : kBarHeight + kBarMiddle; }
    // The menu's SONG (0) and MANAGE (1), MANAGE alone at the left when the
    // bar holds SONG.
    int PageButtonX(int which) const
    {
        const int buttonWidth =
            std::max(int(std::lround((width - 2.0 * kSideMargin) / 8.0 * 2.0 + 1.0)), kLeastPageButton);
        const int left = kSideMargin + (which == 1 && !songOnBar ? buttonWidth - 1 : 0);
        return left + buttonWidth / 2;
    }
    int PageButtonY() const { return MenuTop() + kPageButtonsDown + kPageButtonHeight / 2; }
    int CellWidth() const { return (width - 2 * kSideMargin) / 8; }
    int CellX() const { return kSideMargin + CellWidth() / 2; }
    // The menu button lit, as while the menu is open, over the menu's light
    // ground between the grid's rows.
    bool ShowsMenu(const cScreenshot& shot) const
    {
        return shot.At(kMenuX - 20, 6).IsLitBlue() && IsLight(shot.At(width / 2, MenuTop() + kBetweenRowsDown)) &&
               IsLight(shot.At(width - 10, MenuTop() + kBetweenRowsDown));
    }
};

// 640 and 480 pixels, as a tiling window manager's column often is, and 400,
// too narrow for one row of the tools beside the transport.
const cWidth kWidths[] = {{640, kRightButtons, true, true}, {480, kRightButtons, false, false}, {400, 6, false, false}};

class NarrowWindowTrialTest : public cProgramTrial
{
protected:
    NarrowWindowTrialTest() : cProgramTrial("narrow-trial", "narrow") {}

    // A bar button's lit look, near its top left.
    static bool LitIn(const cScreenshot& shot, int x, int y)
    {
        return Pixel(shot, x - 20, y - kBarMiddle + 6).IsLitBlue();
    }
    // A tap on a bar button, then the wait until it is lit or dark as asked.
    [[nodiscard]] bool TapUntilLit(int x, int y, bool lit)
    {
        return TapUntil(x, y, [&] { return LitIn(Shot("probe"), x, y) == lit; });
    }
    bool MenuShown(const cWidth& w) { return w.ShowsMenu(Shot("probe")); }
    [[nodiscard]] bool OpenMenu(const cWidth& w)
    {
        return MenuShown(w) || TapUntil(kMenuX, kBarMiddle, [&] { return MenuShown(w); });
    }
    [[nodiscard]] bool CloseMenu(const cWidth& w)
    {
        return !MenuShown(w) || TapUntil(kMenuX, kBarMiddle, [&] { return !MenuShown(w); });
    }
    void Resize(const cWidth& w)
    {
        Send("xdotool windowsize --sync " + mWindow + " " + std::to_string(w.width) + " " +
             std::to_string(kWindowHeight));
        ASSERT_TRUE(WaitUntil([&] {
            Settle();
            return Shot("probe").Width() == w.width;
        })) << "the window never took "
            << w.width << " pixels";
    }
};

TEST_F(NarrowWindowTrialTest, EveryControlOfTheBarIsReachedInAWindowNarrowerThanItsLeastWidth)
{
    const std::unique_ptr<cProgram> program = StartProgram();
    ASSERT_TRUE(program->Started());
    ASSERT_FALSE(mWindow.empty()) << program->ErrorOutput();
    const cScreenshot wide = StillShot("probe");
    const std::string menuButton = wide.Region(0, 0, kButton - 1, kBarHeight);
    const std::string undo = wide.Region(wide.Width() - (kUndo + 1) * kButton, 0, kButton, kBarHeight);

    for (const cWidth& w : kWidths)
    {
        const std::string at = std::to_string(w.width);
        SCOPED_TRACE("at " + at + " pixels");
        ASSERT_NO_FATAL_FAILURE(Resize(w));
        EXPECT_TRUE(StillShot(at + "-bar").Region(0, 0, kButton - 1, kBarHeight) == menuButton)
            << "the menu button is not whole at the bar's left";
        ASSERT_TRUE(OpenMenu(w)) << "the menu button opens no menu";
        StillShot(at + "-menu");

        // The tools on the bar, or on its row under it, while the menu is open.
        for (int tool : {kLoop, kTempo, kQuantize})
        {
            const int x = w.RightX(tool), y = w.RightY(tool);
            const bool lit = LitIn(StillShot("probe"), x, y);
            EXPECT_TRUE(TapUntilLit(x, y, !lit)) << kRightNames[tool] << " does not change";
            EXPECT_TRUE(TapUntilLit(x, y, lit)) << kRightNames[tool] << " does not change back";
        }
        // CLICK steps off, always, while recording: it is lit but when off.
        for (int step = 0; step < 3; ++step)
        {
            const int x = w.RightX(kClick), y = w.RightY(kClick);
            const std::string before = Region(x - 20, y - 10, 40, 20);
            EXPECT_TRUE(TapUntil(x, y, [&] { return Region(x - 20, y - 10, 40, 20) != before; }))
                << "CLICK does not step";
        }
        // UNDO, which asks only after a recording, looks as it does in the
        // wide window.
        EXPECT_TRUE(StillShot("probe").Region(w.width - (kUndo + 1) * kButton, 0, kButton, kBarHeight) == undo)
            << "UNDO is not whole beside QUANTIZE";
        EXPECT_TRUE(TapUntilLit(w.RightX(kPlay), kBarMiddle, true)) << "play";
        EXPECT_TRUE(TapUntilLit(w.RightX(kStop), kBarMiddle, true)) << "stop";

        // The pages: MIXER on the bar or the menu's first cell, SONG on the
        // bar or at the menu's foot, MANAGE at the menu's foot.
        if (w.mixerOnBar)
        {
            ASSERT_TRUE(CloseMenu(w));
            EXPECT_TRUE(TapUntilLit(kMenuX + 2 * kButton, kBarMiddle, true)) << "MIXER";
        }
        else
        {
            // Chosen, the cell is framed.
            const auto cell = [&](const cScreenshot& shot) {
                return shot.Region(kSideMargin, w.MenuTop() + kCellTop, w.CellWidth(), kCellHeight);
            };
            const std::string unchosen = cell(StillShot("probe"));
            Tap(w.CellX(), w.MenuTop() + kCellDown);
            EXPECT_TRUE(WaitUntil([&] { return !MenuShown(w); })) << "the menu's first cell";
            ASSERT_TRUE(OpenMenu(w));
            EXPECT_NE(cell(StillShot(at + "-mixer")), unchosen) << "the menu's first cell did not choose the mixer";
        }
        ASSERT_TRUE(OpenMenu(w));
        if (w.songOnBar)
        {
            ASSERT_TRUE(CloseMenu(w));
            EXPECT_TRUE(TapUntilLit(kMenuX + kButton, kBarMiddle, true)) << "SONG";
            ASSERT_TRUE(OpenMenu(w));
        }
        for (int which = w.songOnBar ? 1 : 0; which < 2; ++which)
        {
            Tap(w.PageButtonX(which), w.PageButtonY());
            EXPECT_TRUE(WaitUntil([&] { return !MenuShown(w); })) << "the menu's page button " << which;
            ASSERT_TRUE(OpenMenu(w));
            EXPECT_TRUE(
                Pixel(StillShot(at + "-page-" + std::to_string(which)), w.PageButtonX(which) - 30, w.PageButtonY())
                    .IsLitBlue())
                << "the menu's page button " << which << " does not show its page chosen";
        }
        ASSERT_TRUE(CloseMenu(w));
    }
    Close(*program);
}
} // namespace
} // namespace NarrowWindowTrial
