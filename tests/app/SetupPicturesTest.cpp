/*
 * Draws the setup screen, its panels and a tabbed dialogue into an offscreen frame, saves
 * pictures, and checks pixels, rectangles and the title the status bar host was given. The fixture
 * builds an engine with known ports for each test; Show puts a widget on the root, Tap drives it
 * by touch, and Save hands back the pixels to probe. The settings and the status bar host are
 * global state, so they are put back when a test ends. Rectangles on the screen are read after a
 * frame has been drawn, which Show, Tap and Save each do.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "SetupFixture.h"
#include "app/SetupPanelDebug.h"
#include "app/SetupPanelDockline.h"
#include "app/SetupPanelGlobal.h"
#include "app/SetupPanelMIDI.h"
#include "app/SetupPanelMIDIDevicePage.h"
#include "app/SetupPanelMIDIMappingPage.h"
#include "app/SetupUI.h"
#include "project/ui/SetupPanelProject.h"
#include "base/Clock.h"
#include "midi/MIDIPortSettings.h"
#include "ui/OffscreenScreenFixture.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetLabel.h"
#include "ui/WidgetMultiButton.h"
#include "ui/WidgetTabView.h"
#include "ui/WidgetTabbedProperties.h"

// Every setup page drawn through the real renderer with the generated
// atlases and font, saved as pictures in the build's test-output folder and
// probed where a fault would show.
namespace
{
// A tool panel of four pages, as the sequencer editors' panels are made.
class cSampleProperties : public cWidgetTabbedProperties
{
public:
    cSampleProperties() : cWidgetTabbedProperties(4)
    {
        const char* const titles[] = {"Notes", "Velocity", "Length", "Swing"};
        for (int32_t i = 0; i < 4; ++i)
        {
            cWidget* page = new cWidget();
            cWidgetLabel* label = CreateLabel(titles[i]);
            label->SetText(titles[i]);
            label->SetAnchors(kAnchorsFillParent, 20.0f, 20.0f, 20.0f, 260.0f);
            // The page keeps its own reference to the label, so the one held since creation is
            // given up straight after. The tab and the page are handed to the tab view in the same
            // way.
            page->AddChild(label);
            label->Release();
            cWidgetButton* tab = CreateTabButton(false);
            GetTabView()->AddPage(i, titles[i], page, tab);
            tab->Release();
            page->Release();
        }
        SetName("Part Properties");
    }
};

class SetupPicturesTest : public OffscreenScreenFixture
{
protected:
    void SetUp() override { Begin(kDeviceClassDesktop); }
    // Kept apart from SetUp so that a test can start again at another device class. Whatever
    // TearDown lets go has to be made again here.
    void Begin(int32_t deviceClass)
    {
        StartScreen(1024, 768, deviceClass);
        SetupUIMetrics();
        gSettings.Reset();
        SetStatusBarHost(&host);
        engine = std::make_unique<cSetupEngine>();
        engine->OpenProject();
        engine->SetInputs({"Keystation 49", "Pad Controller"});
        // Known from the settings, unplugged now.
        engine->SetInputs({"Keystation 49", "Pad Controller", "Old Synth"});
        engine->SetInputs({"Keystation 49", "Pad Controller"});
        cMIDIPortSettings* keys = engine->midi->FindPortByName("Keystation 49");
        keys->SetEnableFlags(cMIDIPortSettings::kEnableBit);
        // The low eight bits are set and the others clear, so this port has both chosen and
        // unchosen channels, while the other port listens in omni.
        keys->SetChannels(0x00FF);
        engine->midi->FindPortByName("Pad Controller")->SetOmni(true);
    }
    void TearDown() override
    {
        // The widgets go first, while the manager, the engine and the status bar host they may use
        // are still there. The host is a member of this fixture, so its global pointer is cleared
        // before the fixture itself goes.
        manager->GetRoot()->RemoveAllChildren();
        manager.reset();
        engine.reset();
        SetStatusBarHost(nullptr);
        gSettings.Reset();
        OffscreenScreenFixture::TearDown();
    }

    // Replaces whatever the root held and takes over the caller's reference. The returned pointer
    // is only borrowed: it is good until the root's children are next removed, as by another Show.
    // The rectangle is given by its edges, while the anchors take a position and a size, hence the
    // subtractions.
    template <class T>
    T* Show(T* widget, const cRect& rect = {0.0f, 0.0f, 1024.0f, 768.0f})
    {
        manager->GetRoot()->RemoveAllChildren();
        widget->SetAnchors(kAnchorsAbsoluteRect, rect.xMin, rect.yMin, rect.xMax - rect.xMin, rect.yMax - rect.yMin);
        manager->GetRoot()->AddChild(widget);
        widget->Release();
        DrawFrame();
        return widget;
    }
    // A press and release at the centre with no frame between them. The frame drawn afterwards
    // lets the tapped widget's change take effect before the test reads any layout.
    void Tap(const cRect& rect)
    {
        const float x = (rect.xMin + rect.xMax) * 0.5f, y = (rect.yMin + rect.yMax) * 0.5f;
        input->TouchBegan(1, x, y, GetSeconds());
        input->TouchEnded(1, x, y);
        DrawFrame();
    }
    // The picture, and its pixels to probe.
    std::vector<uint8_t> Save(const char* name)
    {
        // One more frame, so that a change made since the last one, such as a MIDI message sent
        // straight to the engine, is in the picture.
        DrawFrame();
        const std::string path = gl->SaveFrame(name);
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
        return gl->ReadPixels();
    }
    // Drops the top byte, the alpha, so that two colours compare by red, green and blue alone.
    static uint32_t Rgb(uint32_t abgr) { return abgr & 0x00ffffffu; }

    cRecordingStatusBar host;
    std::unique_ptr<cSetupEngine> engine;
    ProjectTest::cRecordingBrowserHost browserHost;
};

TEST_F(SetupPicturesTest, EverySetupPage)
{
    cSetupUI* screen = Show(new cSetupUI(browserHost));
    Save("setup-project");

    Tap(screen->GetTabView()->GetTab(cSetupUI::kSettingsTab)->GetRect());
    auto* settings = static_cast<cSetupPanelGlobal*>(screen->GetTabView()->GetPage(cSetupUI::kSettingsTab));
    std::vector<uint8_t> pixels = Save("setup-settings");
    const cRect gap = settings->GetDividerGapRect();
    // The gap's middle, rounded to a whole pixel: edges at 300 and 307 give 303.5, and so pixel
    // 304. The divider's colour has to be there and be gone three pixels to the right, which also
    // catches a line drawn too wide.
    const int x = int(std::floor((gap.xMin + gap.xMax) * 0.5f + 0.5f));
    EXPECT_EQ(Rgb(gl->PixelAt(pixels, x, int(gap.yMin + gap.yMax) / 2)), Rgb(cSetupPanelGlobal::kDividerColour));
    EXPECT_NE(Rgb(gl->PixelAt(pixels, x + 3, int(gap.yMin + gap.yMax) / 2)), Rgb(cSetupPanelGlobal::kDividerColour));

    Tap(screen->GetTabView()->GetTab(cSetupUI::kHelpTab)->GetRect());
    Save("setup-help");
    EXPECT_EQ(host.title, "Quilwright Help");

    Tap(screen->GetTabView()->GetTab(cSetupUI::kMIDITab)->GetRect());
    auto* midi = static_cast<cSetupPanelMIDI*>(screen->GetTabView()->GetPage(cSetupUI::kMIDITab));
    // 0x91 is a note on for channel 2, here note 60 at velocity 100, stamped in seconds. It has to
    // arrive before the decay below, which then dims the light it lit.
    engine->system->FindOpen("Keystation 49")->Send({0x91, 60, 100}, GetMilliseconds() * 0.001);
    engine->midi->DecayActivity(0.25f);
    pixels = Save("setup-midi-inputs");
    EXPECT_EQ(host.title, "MIDI Devices");
    // Channel 2's light, half lit over the dark frame.
    const cRect& grid = midi->GetDevicePage()->GetChannelGrid()->GetRect();
    // Eight cells share the grid's width, so channel 2 is the second cell of the top row. With a
    // grid 400 wide starting at 100, 200, a cell is 50 wide and the probe lands on pixel 155, 205,
    // a little inside the light's corner.
    const float cell = (grid.xMax - grid.xMin) / 8.0f;
    const int lightX = int(std::floor(grid.xMin + 2.0f + cell + 0.5f)) + 3;
    const int lightY = int(std::floor(grid.yMin + 2.5f)) + 3;
    const uint32_t light = gl->PixelAt(pixels, lightX, lightY);
    // Red is the lowest byte and blue the third. More red than blue tells the light from the
    // frame, and the floor of 0x40 below keeps a nearly black pixel from passing.
    EXPECT_GT(light & 0xff, light >> 16 & 0xff) << "the activity colour over the dark frame";
    EXPECT_GT(light & 0xff, 0x40u);

    Tap(midi->GetMappingsButton()->GetTouchRect());
    Save("setup-midi-mappings");
    EXPECT_EQ(host.title, "MIDI Mappings");

    // This removes the setup screen from the root, so its pointers from above must not be used any
    // more.
    Show(new cSetupPanelDebug());
    Save("setup-debug");
    EXPECT_EQ(host.title, "Debug Settings");

    Show(new cSetupPanelDockline());
    Save("setup-companion");
    EXPECT_EQ(host.title, "Dockline Server");
}

// With no MIDI port at all the list says so in its middle instead of
// standing empty.
TEST_F(SetupPicturesTest, TheInputsPageWithoutDevices)
{
    // Reset first, because a plain assignment would build the new engine while the old one still
    // lived. This engine is never given any inputs, so the list stays empty.
    engine.reset();
    engine = std::make_unique<cSetupEngine>();
    engine->OpenProject();
    cSetupUI* screen = Show(new cSetupUI(browserHost));
    Tap(screen->GetTabView()->GetTab(cSetupUI::kMIDITab)->GetRect());
    auto* midi = static_cast<cSetupPanelMIDI*>(screen->GetTabView()->GetPage(cSetupUI::kMIDITab));
    const std::vector<uint8_t> pixels = Save("setup-midi-inputs-none");
    const cRect& list = midi->GetDevicePage()->GetList()->GetRect();
    const int middle = int(list.yMin + list.yMax) / 2;
    // Counts bright pixels by their red byte in the thirteen rows around the list's middle. More
    // than 40 of them means text, not a stray edge.
    int light = 0;
    for (int y = middle - 6; y <= middle + 6; ++y)
        for (int x = int(list.xMin); x < int(list.xMax); ++x)
            light += (gl->PixelAt(pixels, x, y) & 0xff) > 150 ? 1 : 0;
    EXPECT_GT(light, 40) << "light text across the middle of the list";
}

// The project page's icons sit on their buttons' faces, above the labels, at
// the desktop and tablet sizes; the page's texts read and nothing overlaps.
TEST_F(SetupPicturesTest, TheProjectPagesIconsStayOnTheirButtons)
{
    for (const int32_t deviceClass : {kDeviceClassDesktop, kDeviceClassTablet})
    {
        if (deviceClass != kDeviceClassDesktop)
        {
            // SetUp has already started the desktop screen, so only the tablet pass needs a
            // restart. The framework's own TearDown then clears away the second start.
            TearDown();
            Begin(deviceClass);
        }
        cSetupUI* screen = Show(new cSetupUI(browserHost));
        Save(deviceClass == kDeviceClassDesktop ? "setup-project-icons" : "setup-project-icons-tablet");
        auto* page = static_cast<cSetupPanelProject*>(screen->GetTabView()->GetPage(cSetupUI::kProjectTab));
        for (int32_t id = 0; id < cSetupPanelProject::kButtonCount; ++id)
        {
            cWidgetButton* button = page->GetButton(id);
            // A hidden button has no drawn icon to compare with its face.
            if (!button->IsVisible())
                continue;
            const cRect& face = button->GetRect();
            const cRect& icon = button->icon.drawRect;
            EXPECT_TRUE(icon.yMin >= face.yMin && icon.yMax <= face.yMax && icon.xMin >= face.xMin &&
                        icon.xMax <= face.xMax)
                << button->GetName() << ": icon " << icon.yMin << ".." << icon.yMax << " on " << face.yMin << ".."
                << face.yMax;
        }
        if (deviceClass == kDeviceClassDesktop)
        {
            EXPECT_EQ(ScreenFaults(), "");
        }
    }
}

TEST_F(SetupPicturesTest, ATabbedDialogueOfFourPages)
{
    Show(new cSetupUI(browserHost));
    auto* dialogue = new cSampleProperties();
    cVector2 minimum, preferred;
    dialogue->GetSizePreferences(&minimum, &preferred);
    // Rounded so that the dialogue's left edge falls on a whole pixel: a preferred width of 401
    // gives 311.5, and so 312.
    const float left = std::round((1024.0f - preferred.X) * 0.5f);
    dialogue->SetAnchors(kAnchorsAbsoluteRect, left, 120.0f, preferred.X, preferred.Y + 200.0f);
    manager->GetRoot()->Push(dialogue, 2, 0);
    dialogue->Show(1);
    dialogue->Release();
    // Enough frames for the dialogue to come to rest before its picture is taken.
    for (int i = 0; i < 70; ++i)
        DrawFrame();
    const std::vector<uint8_t> pixels = Save("tabbed-properties");
    // Both tabs are probed at the same place, 10 pixels in and at half height, so the chosen state
    // is what should tell them apart.
    const cRect& tab = dialogue->GetTabView()->GetTab(1)->GetRect();
    const cRect& other = dialogue->GetTabView()->GetTab(2)->GetRect();
    EXPECT_NE(gl->PixelAt(pixels, int(tab.xMin + 10), int(tab.yMin + tab.yMax) / 2),
              gl->PixelAt(pixels, int(other.xMin + 10), int(other.yMin + other.yMax) / 2))
        << "the chosen tab is lit";
}
} // namespace
