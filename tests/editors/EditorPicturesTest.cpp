/*
 * Draws the quantize dialogue and a row of toolbar buttons into an offscreen screen of 1024 x 768
 * and judges them by the colours that come out. A test builds its widgets, lets some frames pass,
 * saves a picture to look at, then reads the pixels back once and samples them. The sample points
 * come from the widgets' own rectangles, which are asked for after the frames so that they match
 * what was drawn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "editors/QuantizeDialogue.h"
#include "editors/QuantizeSettingsUI.h"
#include "editors/RollButton.h"
#include "support/PixelColour.h"
#include "ui/OffscreenScreenFixture.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetMultiButton.h"
#include "ui/WidgetSpinButton.h"

namespace
{
cVector2 Centre(const cRect& r) { return {(r.xMin + r.xMax) * 0.5f, (r.yMin + r.yMax) * 0.5f}; }

// The editors' dialogues and toolbar drawn through the real renderer with
// the generated content, as a user meets them.
class EditorPicturesTest : public OffscreenScreenFixture
{
protected:
    // The dialogue goes before the screen it was shown on. It is still null in a test that never
    // calls Open. The metrics live outside the fixture, so the desktop class is put back last for
    // the tests that follow.
    void TearDown() override
    {
        if (dialogue)
        {
            dialogue->Hide();
            dialogue->Release();
        }
        OffscreenScreenFixture::TearDown();
        SetDisplayMetricsForClass(kDeviceClassDesktop);
        SetupUIMetrics();
    }

    void Open(int32_t style, const char* title, const cQuantizeSettings& settings)
    {
        StartScreen(1024, 768);
        SetupUIMetrics();
        cWidgetButton* button = CreateButton("QUANTIZE", kButtonCycle, 0);
        button->SetAnchors(kAnchorsAbsoluteRect, 700, 0, 96, 32);
        manager->GetRoot()->AddChild(button);
        // The test's own reference ends here, yet SetAnchor uses the button below: from now on the
        // root's reference has to keep it alive.
        button->Release();
        dialogue = new cQuantizeDialogue(style);
        dialogue->SetName(title);
        dialogue->SetAnchor(button, kAttachBelow);
        dialogue->GetSettingsUI()->SetSettings(settings);
        dialogue->Show();
        for (int i = 0; i < 30; ++i)
            DrawFrame();
    }

    // The darkest pixel of the middle half of a rectangle, as a brightness.
    int DarkestInTheMiddle(const std::vector<uint8_t>& pixels, const cRect& r) const
    {
        // A quarter is cut from each side, which keeps borders out of the search. A control at
        // (700, 0) of 96 x 32 is searched from x 724 to 771 and y 8 to 23.
        const float w = r.xMax - r.xMin, h = r.yMax - r.yMin;
        int darkest = 3 * 255;
        for (int y = int(r.yMin + h * 0.25f); y < int(r.yMax - h * 0.25f); ++y)
            for (int x = int(r.xMin + w * 0.25f); x < int(r.xMax - w * 0.25f); ++x)
                darkest = std::min(darkest, Brightness(gl->PixelAt(pixels, x, y)));
        return darkest;
    }

    cQuantizeDialogue* dialogue = nullptr;
};
} // namespace

TEST_F(EditorPicturesTest, RecordQuantize)
{
    Open(cQuantizeSettingsUI::kShowOff, "Record Quantize", {1, 4, 2, 0.0f});
    std::printf("saved as %s\n", gl->SaveFrame("record-quantize").c_str());
    const std::vector<uint8_t> pixels = gl->ReadPixels();
    const cQuantizeSettingsUI* ui = dialogue->GetSettingsUI();
    const cVector2 eighth = Centre(ui->GetIntervalSelector()->items[4].normalImage.layoutRect);
    const cVector2 half = Centre(ui->GetIntervalSelector()->items[2].normalImage.layoutRect);
    // Both samples lie 8 pixels left of their item's centre, so the same spot of two items is
    // compared. The second setting, 4, is the index of the chosen item.
    EXPECT_NE(gl->PixelAt(pixels, int(eighth.X) - 8, int(eighth.Y)), gl->PixelAt(pixels, int(half.X) - 8, int(half.Y)))
        << "the chosen interval is lit";
}

// The piano roll's style: no "OFF", 1/16 lit, and below the intervals the
// type spin, beside them the "Quantize" button, both drawn on the dialogue.
TEST_F(EditorPicturesTest, PianoRollQuantize)
{
    Open(cQuantizeSettingsUI::kQuantizeButton | cQuantizeSettingsUI::kTypeSpin, "Quantize", {2, 5, 0, 0.5f});
    std::printf("saved as %s\n", gl->SaveFrame("piano-roll-quantize").c_str());
    const std::vector<uint8_t> pixels = gl->ReadPixels();
    const cQuantizeSettingsUI* ui = dialogue->GetSettingsUI();
    const auto pixel = [&](const cVector2& at) { return gl->PixelAt(pixels, int(at.X) - 8, int(at.Y)); };
    // The hidden "OFF" keeps its place among the items: 1/16 is item 5.
    const uint32_t sixteenth = pixel(Centre(ui->GetIntervalSelector()->items[5].normalImage.layoutRect));
    const uint32_t thirtySecond = pixel(Centre(ui->GetIntervalSelector()->items[6].normalImage.layoutRect));
    EXPECT_GT(Blueness(sixteenth), Blueness(thirtySecond) + 40) << std::hex << sixteenth << " beside " << thirtySecond;
    EXPECT_STREQ(ui->GetTypeSpin()->GetText(), "Note Length");
    EXPECT_STREQ(ui->GetSwingSpin()->GetText(), "50%");
    // Drawn, the controls' faces stand dark on the dialogue's light ground.
    cWidget* const controls[] = {ui->GetTypeSpin(), ui->GetQuantizeButton()};
    const cRect& type = controls[0]->GetRect();
    // One sample, 4 pixels left of the type spin at half its height, serves as the ground for both
    // controls.
    const uint32_t ground = gl->PixelAt(pixels, int(type.xMin) - 4, int((type.yMin + type.yMax) * 0.5f));
    for (cWidget* control : controls)
    {
        const int darkest = DarkestInTheMiddle(pixels, control->GetRect());
        // The margin is 150 steps of brightness: on a ground of 600 the darkest pixel may be 449
        // at most.
        EXPECT_LT(darkest + 150, Brightness(ground)) << control->GetName() << " on " << std::hex << ground;
    }
    EXPECT_EQ(ScreenFaults(), "");
}

// The piano roll's bottom bar as its toolbar buttons make it: nine columns,
// neighbours sharing a pixel, "Draw" lit.
TEST_F(EditorPicturesTest, RollToolbar)
{
    StartScreen(1024, 768);
    SetupUIMetrics();
    const char* names[] = {"Tools", "History", "Zoom", "Select", "Draw", "Delete", "Copy", "Qtz", "Done"};
    // A column is 113.78 wide. Cut to whole pixels the buttons start at 0, 113, 227 and so on to
    // 910, each 114 wide, so no gap opens between neighbours and the last one ends exactly at
    // 1024.
    const float width = 1024.0f / 9.0f;
    cWidgetButton* draw = nullptr;
    for (int i = 0; i < 9; ++i)
    {
        cWidgetButton* button =
            CreateRollButton(names[i], kButtonCycle, i, cDelegate(), kRollButtonSkin, kRollButtonSkinLit);
        button->SetAnchors(kAnchorsAbsoluteRect, float(int(i * width)), 700.0f, float(int(width)) + 1.0f, 44.0f);
        manager->GetRoot()->AddChild(button);
        button->Release();
        if (i == 4)
            draw = button;
    }
    draw->value = 1;
    for (int i = 0; i < 3; ++i)
        DrawFrame();
    std::printf("saved as %s\n", gl->SaveFrame("roll-toolbar").c_str());
    const std::vector<uint8_t> pixels = gl->ReadPixels();
    const cRect& lit = draw->GetRect();
    const uint32_t litPixel = gl->PixelAt(pixels, int(lit.xMin) + 6, int(lit.yMin) + 30);
    // The same spot one column to the right, 6 pixels into "Delete", which is not lit.
    const uint32_t plainPixel = gl->PixelAt(pixels, int(lit.xMin + width) + 6, int(lit.yMin) + 30);
    // Bits 16 to 23 of a pixel hold its blue.
    EXPECT_GT((litPixel >> 16) & 0xff, (plainPixel >> 16) & 0xff) << "the lit face is bluer";
}
