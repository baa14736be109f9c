/*
 * Draws the editor and its widgets offscreen, saves the pictures and checks a few pixels and
 * rectangles with wide margins rather than comparing whole images. Start builds the screen,
 * scales, package, editor and instrument in that order, and TearDown undoes it. Tests work out
 * touch and sample points from the widgets' own rectangles, then let the screen settle before they
 * save and read it, except for one picture taken in the middle of a glide.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "audio/ScaleTable.h"
#include "base/Clock.h"
#include "instruments/synth/AnalogueSynth.h"
#include "instruments/synth/AnalogueSynthEditor.h"
#include "instruments/synth/AnalogueSynthInstrument.h"
#include "instruments/synth/AnalogueSynthPackage.h"
#include "instruments/synth/ui/AnalogueSynthPanelCheek.h"
#include "instruments/synth/ui/AnalogueSynthPanelKeyboard.h"
#include "instruments/synth/ui/AnalogueSynthUI.h"
#include "instruments/synth/ui/WidgetMusicalScale.h"
#include "instruments/synth/ui/WidgetPianoKeys.h"
#include "instruments/synth/ui/AnalogueSynthFactories.h"
#include "instruments/synth/ui/WidgetADSR.h"
#include "instruments/synth/ui/WidgetBankPreset.h"
#include "support/PixelColour.h"
#include "ui/OffscreenScreenFixture.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetKnob.h"
#include "ui/WidgetLEDCycleButton.h"
#include "ui/WidgetLabel.h"
#include "ui/WidgetSpinButton.h"

// The editor as a user sees it, drawn by the real renderer with the
// generated content and saved as a picture to look at.
class SynthEditorPicture : public OffscreenScreenFixture
{
protected:
    void Start(int width, int height, int32_t deviceClass)
    {
        StartScreen(width, height, deviceClass);
        scales = std::make_unique<cScaleTable>();
        // Installed before GetEditor is called, because the package makes its editor through this
        // factory.
        SetAnalogueSynthEditorFactory(&cAnalogueSynthUI::Create);
        package = std::make_unique<cAnalogueSynthPackage>();
        editor = static_cast<cAnalogueSynthUI*>(package->GetEditor());
        editor->SetAnchors(kAnchorsAbsoluteRect, 0.0f, 0.0f, float(width), float(height));
        manager->GetRoot()->AddChild(editor);
        instrument = package->CreateInstrument(0);
        instrument->SetName("Kest 1");
        instrument->Select();
        Settle();
    }
    void TearDown() override
    {
        // A test that ended before Start made the package has no instrument to destroy. Otherwise
        // the instrument goes first, through the package that created it, and the factory is
        // cleared only once the package is gone.
        if (package)
        {
            package->DestroyInstrument(instrument);
            package.reset();
        }
        SetAnalogueSynthEditorFactory(nullptr);
        scales.reset();
        OffscreenScreenFixture::TearDown();
    }
    void Settle()
    {
        // Forty frames give glides and other movement time to end, so that the pixels read
        // afterwards are stable.
        for (int i = 0; i < 40; ++i)
            DrawFrame();
    }
    std::string Save(const char* name)
    {
        const std::string saved = gl->SaveFrame(name);
        std::printf("synthesizer editor saved as %s\n", saved.c_str());
        return saved;
    }

    std::unique_ptr<cScaleTable> scales;
    std::unique_ptr<cAnalogueSynthPackage> package;
    cAnalogueSynthUI* editor = nullptr;
    cInstrument* instrument = nullptr;
};

// Two fingers on C4 and E4 light their keys; the cheeks frame the pages.
TEST_F(SynthEditorPicture, TheEditorOnADesktopWithKeysHeld)
{
    Start(1024, 768, kDeviceClassDesktop);
    cWidgetPianoKeys* keys = editor->GetPianoKeys();
    const cRect rect = keys->GetRect();
    const float width = keys->GetKeyWidth();
    // Far enough down the keys to hit the fronts of the white ones, below the shorter black keys.
    const float y = rect.yMin + 0.85f * (rect.yMax - rect.yMin);
    const float position = keys->GetPosition();
    // The position counts octaves of seven white keys, and the half aims at the middle of the key.
    // At position 3 with keys 40 wide, C4 lies (2 * 7 + 0.5) * 40 = 580 from the left edge.
    const float c4 = rect.xMin + ((5.0f - position) * 7.0f + 0.5f) * width;
    input->TouchBegan(1, c4, y, GetSeconds());
    // E is two white keys above C, which leaves the D between them untouched as the free key to
    // compare with.
    input->TouchBegan(2, c4 + 2.0f * width, y, GetSeconds());
    Settle();
    Save("synth-editor-1024");
    const std::vector<uint8_t> pixels = gl->ReadPixels();
    const uint32_t held = gl->PixelAt(pixels, int(c4), int(y));
    const uint32_t free = gl->PixelAt(pixels, int(c4 + width), int(y));
    // The absolute difference, so a held key may turn either darker or lighter.
    EXPECT_GT(std::abs(Brightness(held) - Brightness(free)), 30) << std::hex << held << " beside " << free;
    EXPECT_GT(Brightness(free), 450) << "white keys are white";
    const cRect cheek = editor->GetKeyboardCheek()->GetUpArrowRect();
    EXPECT_GT(
        Brightness(gl->PixelAt(pixels, int(0.5f * (cheek.xMin + cheek.xMax)), int(0.5f * (cheek.yMin + cheek.yMax)))),
        60)
        << "the cheek's arrow shows";
    // With no panels yet the one page has nowhere to step: the page cheek
    // greys its arrows, while the keyboard cheek's are lit.
    const cRect back = editor->GetPageCheek()->GetUpArrowRect();
    const cRect forward = editor->GetKeyboardCheek()->GetUpArrowRect();
    // Both arrows are sampled at the same relative point, 0.7 of the way down and centred, so the
    // difference comes from their state and not from their shape.
    const uint32_t grey =
        gl->PixelAt(pixels, int(0.5f * (back.xMin + back.xMax)), int(back.yMin + 0.7f * (back.yMax - back.yMin)));
    const uint32_t lit = gl->PixelAt(pixels, int(0.5f * (forward.xMin + forward.xMax)),
                                     int(forward.yMin + 0.7f * (forward.yMax - forward.yMin)));
    EXPECT_LT(Brightness(grey) + 60, Brightness(lit)) << std::hex << grey << " against " << lit;
    // The fingers lift before the step, so no touch is still down during the glide.
    input->TouchEnded(1, c4, y);
    input->TouchEnded(2, c4 + 2.0f * width, y);

    // One frame into an octave's glide: the keys slide, without labels.
    editor->OnKeyboardCheekStep(1);
    // A single frame instead of Settle, whose forty frames would give the glide time to end.
    DrawFrame();
    EXPECT_NE(editor->GetPianoKeys()->GetGlide(), 0.0f);
    Save("synth-editor-glide");
}

// A phone's editor with the scale chooser open, "Off" highlighted.
TEST_F(SynthEditorPicture, TheScaleChooserOnAPhone)
{
    Start(480, 320, kDeviceClassPhone);
    editor->GetKeyboardPanel()->ShowScaleChooser(true);
    Settle();
    Save("synth-editor-480-scales");
    const std::vector<uint8_t> pixels = gl->ReadPixels();
    const cRect chooser = editor->GetKeyboardPanel()->GetScaleChooser()->GetRect();
    // Both samples share this column, 100 in from the left edge, and differ only in height, 20 and
    // 60 below the top, so they fall in two different rows.
    const int x = int(chooser.xMin + 100.0f);
    const uint32_t first = gl->PixelAt(pixels, x, int(chooser.yMin + 20.0f));
    const uint32_t second = gl->PixelAt(pixels, x, int(chooser.yMin + 60.0f));
    EXPECT_NE(first, second) << "the current scale's row is highlighted";
    // The keys must end where the chooser begins, not run on beneath it.
    EXPECT_LE(editor->GetPianoKeys()->GetRect().xMax, chooser.xMin);
}

// A sheet of the skin: the factories' controls, three envelope graphs and
// the preset chooser in both layouts.
TEST_F(SynthEditorPicture, ASheetOfTheSkinsWidgets)
{
    Start(1024, 768, kDeviceClassDesktop);
    cWidget* root = manager->GetRoot();
    // Taken out of the tree so that only the sheet is drawn, but not released, since it came from
    // the package.
    root->RemoveChild(editor);
    std::vector<cWidget*> sheet;
    // Every widget placed is also remembered in the sheet, which the loop at the end uses to
    // remove and release them.
    const auto place = [&](cWidget* widget, float x, float y, float width, float height) {
        widget->SetAnchors(kAnchorsAbsoluteRect, x, y, width, height);
        root->AddChild(widget);
        sheet.push_back(widget);
    };
    const int32_t styles[3] = {0, 3, 2};
    for (int32_t i = 0; i < 3; ++i)
    {
        cWidgetButton* button = CreateSynthButton(kButtonCycle, styles[i]);
        button->SetName(i == 0 ? "PUSH" : "LAMP");
        button->value = i == 2 ? 1 : 0;
        place(button, 40.0f + 120.0f * float(i), 40.0f, 100.0f, 40.0f);
    }
    cWidgetLEDCycleButton* led = CreateSynthLEDButton(3, 0);
    led->SetName("WAVE");
    led->value = 2;
    place(led, 420.0f, 40.0f, 140.0f, 60.0f);
    cWidgetKnob* knob = CreateSynthKnob();
    knob->SetParameter({"CUTOFF", kKnobContinuous, 0, 0, nullptr, 0, 0});
    knob->SetValue(0.7f);
    place(knob, 600.0f, 30.0f, 80.0f, 90.0f);
    cWidgetSpinButton* spin = CreateSynthSpin(16);
    spin->SetName("OCTAVE");
    spin->SetText("+1");
    place(spin, 720.0f, 40.0f, 120.0f, 50.0f);
    cWidgetLabel* label = CreateSynthValueLabel();
    label->SetName("SAMPLE");
    label->SetText("Ramp.wav");
    place(label, 860.0f, 40.0f, 140.0f, 40.0f);
    // Each row holds the arguments of SetEnvelope in order. The sixth is a flag stored as a float,
    // and only the last row sets it.
    const float shapes[3][6] = {{1.0f, 0.1f, 0.3f, 0.6f, 0.4f, 0.0f},
                                {1.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.0f},
                                {0.8f, 0.5f, 0.5f, 1.0f, 0.5f, 1.0f}};
    std::vector<cWidgetADSR*> graphs;
    for (int32_t i = 0; i < 3; ++i)
    {
        auto* graph = new cWidgetADSR();
        graph->SetEnvelope(shapes[i][0], shapes[i][1], shapes[i][2], shapes[i][3], shapes[i][4], shapes[i][5] != 0.0f);
        // The graphs start at 40, 360 and 680 and are 300 wide, so the last ends at 980 on the
        // 1024 wide screen.
        place(graph, 40.0f + 320.0f * float(i), 160.0f, 300.0f, 160.0f);
        graphs.push_back(graph);
    }
    auto* column = new cWidgetBankPreset();
    column->SetPresetId(0x0005);
    place(column, 40.0f, 380.0f, 200.0f, 200.0f);
    auto* row = new cWidgetBankPreset();
    row->SetSideBySide(true);
    row->SetPresetId(0x0103);
    place(row, 300.0f, 400.0f, 500.0f, 60.0f);
    Settle();
    Save("synth-widgets");
    const std::vector<uint8_t> pixels = gl->ReadPixels();
    const cRect graph = graphs[0]->GetGraphRect();
    // The second point is the top of the attack. The sample is taken one pixel below it, to land
    // on the drawn line rather than just above it.
    const cVector2 peak = graphs[0]->GetPoints()[1];
    EXPECT_GT(Channel(gl->PixelAt(pixels, int(peak.X), int(peak.Y) + 1), 16), 120) << "the cyan curve at its peak";
    EXPECT_GT(row->GetPresetSpin()->GetRect().xMin, row->GetBankSpin()->GetRect().xMax) << "side by side";
    // The one pixel of slack lets the stacked controls touch or overlap by a fraction.
    EXPECT_GT(column->GetPresetSpin()->GetRect().yMin, column->GetBankSpin()->GetRect().yMax - 1.0f) << "stacked";
    EXPECT_LT(graph.xMin, graph.xMax);
    for (cWidget* widget : sheet)
    {
        // Done after the last check, because the graphs, row and column used above point to these
        // same widgets. Each leaves the tree before the test gives up its own reference.
        root->RemoveChild(widget);
        widget->Release();
    }
}
