#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "EditorPages.h"
#include "ProgramTrial.h"

// What the synthesizer's preset trials share: a start from an empty data
// folder, as on a new machine; where the desktop layout of a 1024 x 768
// window puts the help, the main menu and its instrument cells, the preset
// band and the write dialogue, and where their spins show their values; a
// finger's tap; the start-up help closed and an instrument's editor opened
// from the menu.
class cSynthTrial : public cProgramTrial
{
protected:
    static constexpr int kHelpX = 620, kHelpY = 145, kHelpCloseX = 377, kHelpCloseY = 57;
    static constexpr int kBarMiddle = 15, kMenuX = 25, kCellY = 68;
    static constexpr int kBandY = 56, kWriteX = 117, kBankUpX = 522, kPresetUpX = 971;
    static constexpr int kDialogueUpX = 648, kDialogueBankY = 253, kDialoguePresetY = 337;
    static constexpr int kDialogueButtonX = 691, kRenameY = 253, kDialogueWriteY = 297;
    static inline const cTrialRegion kBankValue = {"the band's bank", 190, 47, 310, 19};
    static inline const cTrialRegion kPresetValue = {"the band's preset", 640, 47, 310, 19};
    static inline const cTrialRegion kDialogueBankValue = {"the destination bank", 348, 242, 284, 22};
    static inline const cTrialRegion kDialoguePresetValue = {"the destination preset", 348, 326, 284, 22};

    using cProgramTrial::cProgramTrial;

    void SetUp() override
    {
        cProgramTrial::SetUp();
        std::filesystem::remove_all(mData + "/Quilwright");
    }

    // A button's tap, held over a few frames. A spin's arrow, which a press
    // held past its repeat steps again, is stepped with StepArrow.
    void Press(int x, int y) { Input(MoveTo(x, y) + " sleep 0.05 mousedown 1 sleep 0.08 mouseup 1"); }
    // Text typed on the keyboard as a user would, then confirmed.
    void TypeAndConfirm(const std::string& text)
    {
        Input("type --window " + mWindow + " --delay 80 '" + text + "'");
        Input("key --window " + mWindow + " Return");
    }
    // Whether the screenshot shows a light box or question at the point: a
    // light neutral grey, which no pad tile is.
    static bool IsLightAt(const cScreenshot& shot, int x, int y)
    {
        const cRGB rgb = Pixel(shot, x, y);
        return rgb.r > 180 && std::abs(rgb.r - rgb.g) < 10 && std::abs(rgb.r - rgb.b) < 10;
    }
    // Screenshots until the box at the point shows (or, with shown false,
    // has gone) or the time runs out; whether it did.
    [[nodiscard]] bool WaitForLightBox(const std::string& name, int x, int y, bool shown = true, double seconds = 30.0)
    {
        return WaitUntil([&] { return IsLightAt(Shot(name), x, y) == shown; }, seconds);
    }
    // The start-up help closed, then the editor of the instrument whose menu
    // cell is at x opened. A first start shows the help once the installer
    // is done, a later one only while it has not been closed; the help takes
    // no taps while the first start is still busy, so its close button is
    // pressed again while it shows (a tap after it has gone would play a pad).
    // The editor is waited for: a press on a cell that a stalled sender
    // holds past a long press opens the cell's properties instead.
    void OpenInstrument(int cellX, bool firstStart = true)
    {
        const bool help = firstStart ? WaitForLightBox("0-help", kHelpX, kHelpY, true, kFirstStartSeconds)
                                     : IsLightAt(StillShot("probe"), kHelpX, kHelpY);
        EXPECT_TRUE(help || !firstStart) << "waited " << kFirstStartSeconds << " s for a first start's help";
        bool closed = !help;
        for (int attempt = 0; attempt < 5 && !closed; ++attempt)
        {
            StillShot("probe");
            Press(kHelpCloseX, kHelpCloseY);
            closed = WaitForLightBox("0-help", kHelpX, kHelpY, false, 5.0);
        }
        EXPECT_TRUE(closed) << "the start-up help still shown after five presses of its close button";
        Press(kMenuX, kBarMiddle);
        StillShot("probe");
        Press(cellX, kCellY);
        ASSERT_TRUE(WaitForPage(SynthEditorPage()));
    }
};
