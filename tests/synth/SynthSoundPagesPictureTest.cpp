/*
 * Renders the synth editor's pages off screen at a desktop and a phone size, saves frames as
 * pictures and checks chosen pixels, rectangles and captions. Start builds the package, its editor
 * and one instrument, so a test calls it before anything else. From there Set writes a value into
 * the synth, Show picks a panel and draws until it has settled, and Save stores the last frame.
 * The checks read the same frame that the saved picture shows.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "audio/ScaleTable.h"
#include "instruments/synth/AnalogueSynth.h"
#include "instruments/synth/AnalogueSynthEditor.h"
#include "instruments/synth/AnalogueSynthInstrument.h"
#include "instruments/synth/AnalogueSynthPackage.h"
#include "instruments/synth/SynthParamId.h"
#include "instruments/synth/ui/AnalogueSynthPanelModMatrix.h"
#include "instruments/synth/ui/AnalogueSynthPanelOsc.h"
#include "instruments/synth/ui/AnalogueSynthPanelSampler.h"
#include "ui/WidgetLabel.h"
#include "ui/WidgetPanelScroller.h"
#include "instruments/synth/ui/AnalogueSynthUI.h"
#include "mixer/Effect.h"
#include "mixer/EffectUnits.h"
#include "mixer/ui/EffectEditors.h"
#include "support/PixelColour.h"
#include "ui/OffscreenScreenFixture.h"

namespace
{
// Climbs the parent chain from the widget itself, so a widget counts as within itself. A null
// widget gives false, and so does a null ancestor, since the loop ends before it could compare
// equal.
bool IsWithin(const cWidget* widget, const cWidget* ancestor)
{
    for (; widget; widget = widget->GetParent())
        if (widget == ancestor)
            return true;
    return false;
}
} // namespace

// The sound pages as a new user sees them, drawn by the real renderer with
// the generated content and saved as pictures to look at.
class SynthSoundPagesPicture : public OffscreenScreenFixture
{
protected:
    // Takes the place of a SetUp because the screen size and device class differ from test to
    // test.
    void Start(int width, int height, int32_t deviceClass)
    {
        StartScreen(width, height, deviceClass);
        scales = std::make_unique<cScaleTable>();
        InstallEffectEditorFactory();
        RegisterEffectPackages();
        // This has to come before GetEditor: the cast below is unchecked and holds because this
        // factory makes a cAnalogueSynthUI.
        SetAnalogueSynthEditorFactory(&cAnalogueSynthUI::Create);
        package = std::make_unique<cAnalogueSynthPackage>();
        editor = static_cast<cAnalogueSynthUI*>(package->GetEditor());
        // The editor covers the whole screen from 0, 0, which lets the tests use widget rectangles
        // directly as pixel positions.
        editor->SetAnchors(kAnchorsAbsoluteRect, 0.0f, 0.0f, float(width), float(height));
        manager->GetRoot()->AddChild(editor);
        instrument = static_cast<cAnalogueSynthInstrument*>(package->CreateInstrument(0));
        instrument->SetName("Kest 1");
        instrument->Select();
        Settle();
    }
    // The instrument goes back to the package that created it before the package itself goes, and
    // the factories are cleared after both. The package is null if a test never reached Start.
    void TearDown() override
    {
        if (package)
        {
            package->DestroyInstrument(instrument);
            package.reset();
        }
        SetAnalogueSynthEditorFactory(nullptr);
        DeleteEffectPackages();
        SetEffectEditorFactory(nullptr);
        scales.reset();
        OffscreenScreenFixture::TearDown();
    }
    void Settle()
    {
        // Events are drained before each frame so that the frame draws values the synth has
        // already taken. The count is fixed: 30 frames are drawn even if the page came to rest
        // sooner.
        for (int i = 0; i < 30; ++i)
        {
            instrument->GetSynth()->DrainEvents();
            DrawFrame();
        }
    }
    // Sets a value as the module takes it, then lets the pages read it back.
    void Set(uint32_t id, int32_t value)
    {
        instrument->GetSynth()->SetParamInt(id, value);
        // Nothing is drawn here; the new value appears at the next Show or Settle.
        editor->ModifyFlags(kWidgetStateDirty, 0, true);
    }
    void Show(const char* panel)
    {
        editor->ShowPanel(panel);
        Settle();
    }
    void Save(const char* name)
    {
        const std::string saved = gl->SaveFrame(name);
        std::printf("sound page saved as %s\n", saved.c_str());
    }

    std::unique_ptr<cScaleTable> scales;
    std::unique_ptr<cAnalogueSynthPackage> package;
    // Both pointers come from the package and are not deleted here; they are null until Start has
    // run.
    cAnalogueSynthUI* editor = nullptr;
    cAnalogueSynthInstrument* instrument = nullptr;
};

// The 2 x 2 page, then the page with the patchbay beside the effects, the
// table scrolled with a row selected, an LFO at BEAT and an inverted envelope.
TEST_F(SynthSoundPagesPicture, BothPagesOnADesktop)
{
    Start(1024, 768, kDeviceClassDesktop);
    // Index 5 means different things in the two groups: for an LFO it is the sync, where 2 is
    // BEAT, and for an envelope it is the invert switch.
    Set(MakeSynthParamId(kSynthParamSingle, kSingleGroupLFO1, 5), 2);
    Set(MakeSynthParamId(kSynthParamSingle, kSingleGroupAmpEnv, 5), 1);
    Show("Osc");
    Save("synth-sound-page-1024");
    // Osc was asked for, yet Amp must be visible too, because on the desktop the two share a page.
    EXPECT_TRUE(editor->GetPanel(cAnalogueSynthUI::kPanelAmp)->IsVisible());
    // The "FILTER" caption's box shows over the panel: no strip covers it.
    const cRect filter = editor->GetPanel(cAnalogueSynthUI::kPanelFilter)->GetRect();
    // The sample point lies 9 pixels right of and 5 below the panel's corner. The mask below drops
    // the top byte, so just the three colour channels are compared.
    const uint32_t box = gl->PixelAt(gl->ReadPixels(), int(filter.xMin + 9.0f), int(filter.yMin + 5.0f));
    EXPECT_EQ(box & 0xffffffu, 0x000073u) << std::hex << box;
    EXPECT_EQ(ScreenFaults(), "") << "the beat rate's divisions keep clear of the captions beside them";
    // The row and scroll position live in the instrument; the patchbay reads them back when its
    // state is marked dirty.
    instrument->patchbayRow = 8;
    instrument->patchbayPosition = 4.0f;
    editor->ModifyFlags(kWidgetStateDirty, 0, true);
    Show("Patchbay");
    Save("synth-patchbay-page-1024");
    EXPECT_TRUE(editor->GetPanel(cAnalogueSynthUI::kPanelEffects)->IsVisible());
}

// One panel per page on a phone: the panel shown fills the screen above the
// keyboard, its plate drawn to its corners, and no other panel shows beside
// it; the oscillators in MIX and in SAMPLE mode.
TEST_F(SynthSoundPagesPicture, OnePanelPerPageOnAPhone)
{
    Start(480, 320, kDeviceClassPhone);
    const struct
    {
        const char* name;
        int32_t index;
    } panels[] = {{"Osc", cAnalogueSynthUI::kPanelOsc},           {"Filter", cAnalogueSynthUI::kPanelFilter},
                  {"Amp", cAnalogueSynthUI::kPanelAmp},           {"LFO/Env", cAnalogueSynthUI::kPanelAux},
                  {"Patchbay", cAnalogueSynthUI::kPanelPatchbay}, {"Effects", cAnalogueSynthUI::kPanelEffects}};
    for (const auto& panel : panels)
    {
        Show(panel.name);
        std::string name = std::string("synth-480-") + panel.name;
        // The panel name becomes part of a file name, where a slash would mean a folder: "LFO/Env"
        // is saved as "synth-480-LFO-Env".
        for (char& c : name)
            if (c == '/')
                c = '-';
        Save(name.c_str());
        const std::vector<uint8_t> pixels = gl->ReadPixels();
        const cRect shown = editor->GetPanel(panel.index)->GetRect();
        EXPECT_TRUE(shown.xMin >= 0.0f && shown.yMin >= 0.0f && shown.xMax <= 480.0f && shown.yMax <= 320.0f)
            << panel.name << " lies off the screen";
        // Each point lies 8 pixels inside its corner, so a plate that stops short on one side
        // leaves a dark pixel there and fails.
        for (const cVector2& corner :
             {cVector2{shown.xMin + 8.0f, shown.yMin + 8.0f}, cVector2{shown.xMax - 8.0f, shown.yMin + 8.0f},
              cVector2{shown.xMin + 8.0f, shown.yMax - 8.0f}, cVector2{shown.xMax - 8.0f, shown.yMax - 8.0f}})
            EXPECT_GT(Brightness(gl->PixelAt(pixels, int(corner.X), int(corner.Y))), 60)
                << panel.name << "'s plate at " << corner.X << ", " << corner.Y;
        // The scroller draws its current page alone: the panel's, and no other.
        const cWidget* page = editor->GetScroller()->GetCurrentPanel();
        // The inner loop includes the panel itself, so this checks both that it is on the current
        // page and that the other five are not.
        for (const auto& other : panels)
            EXPECT_EQ(IsWithin(editor->GetPanel(other.index), page), other.index == panel.index)
                << other.name << " on the page of " << panel.name;
    }
    // Index 2 of the oscillator group is the mode, and 4 is SAMPLE.
    Set(MakeSynthParamId(kSynthParamSingle, kSingleGroupOsc, 2), 4);
    Show("Osc");
    Save("synth-480-Osc-sample");
    auto* osc = static_cast<cAnalogueSynthPanelOsc*>(editor->GetPanel(cAnalogueSynthUI::kPanelOsc));
    EXPECT_TRUE(osc->GetSampler()->IsVisible()) << "the sample layer in SAMPLE mode";
}

// The sample's name is its bare file name, cut with ".." to the label.
TEST_F(SynthSoundPagesPicture, TheSampleLabelShowsTheBareFileName)
{
    Start(1024, 768, kDeviceClassDesktop);
    Set(MakeSynthParamId(kSynthParamSingle, kSingleGroupOsc, 2), 4);
    Show("Osc");
    auto* osc = static_cast<cAnalogueSynthPanelOsc*>(editor->GetPanel(cAnalogueSynthUI::kPanelOsc));
    cWidgetLabel* label = osc->GetSampler()->GetNameLabel();
    struct cCase
    {
        const char* path;
        const char* shown;
    };
    // Both kinds of slash must end the folder part, and the extension is dropped as well.
    const cCase cases[] = {{"User/Samples/Drums/Kick 01.wav", "Kick 01"}, {"User\\Samples\\Snare.wav", "Snare"}};
    for (const cCase& c : cases)
    {
        instrument->GetSynth()->SetSamplePath(cGenStringFixed<260>(c.path));
        editor->ModifyFlags(kWidgetStateDirty, 0, true);
        Settle();
        EXPECT_STREQ(label->GetText(), c.shown);
    }
    // Without folder and extension this name has 58 characters. Adding ".." without cutting would
    // make 60, which the limit below refuses.
    const std::string longName = "User/Samples/A very long sample name that cannot fit beside the buttons.wav";
    instrument->GetSynth()->SetSamplePath(cGenStringFixed<260>(longName.c_str()));
    editor->ModifyFlags(kWidgetStateDirty, 0, true);
    Settle();
    const std::string shown = label->GetText();
    // With fewer than two characters the subtraction below would wrap round and substr would
    // throw, so the test stops here instead.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 2), "..");
    EXPECT_LT(shown.size(), 60u);
    const cRect rect = label->GetRect();
    // The text must fit in the label's width less 25 pixels, measured with the label's own font.
    EXPECT_LE(label->textStyle.font.GetTextWidth(shown.c_str()), rect.xMax - rect.xMin - 25.0f);
    Save("synth-1024-sample-name");
    EXPECT_EQ(ScreenFaults(), "") << "the sample layer's captions read on the face plate";
}
