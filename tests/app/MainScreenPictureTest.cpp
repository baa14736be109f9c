/*
 * Renders the main UI into an offscreen OpenGL frame, stores pictures of it and checks chosen
 * pixels, text and widget state. A test calls Start, which sets up the screen, the engine and the
 * UI in that order, then changes widgets or the transport directly or by touches. Frames are run
 * so that the change reaches the screen, and Save copies the frame into a buffer. Pixel reads that
 * copy, so its colours belong to the last Save, while rectangles and flags come from the live
 * widgets. The transport is global, so TearDown puts it back for the next test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "MainScreenEngine.h"
#include "app/MainUI.h"
#include "app/WidgetInstrumentGrid.h"
#include "app/WidgetInstrumentProps.h"
#include "app/WidgetIntroHelp.h"
#include "app/WidgetKeyboard.h"
#include "app/WidgetMainMenu.h"
#include "base/Clock.h"
#include "ui/WidgetNavButtonUpDown.h"
#include "app/WidgetStatusBar.h"
#include "app/WidgetStatusBarScreen.h"
#include "support/LegibilityProbe.h"
#include "ui/OffscreenScreenFixture.h"
#include "sequencer/Sequencer.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetList.h"

// The main screen drawn through the real OpenGL renderer offscreen with the
// generated atlases and font, saved as pictures under test-output and probed
// where its colours are specified.
namespace
{
class MainScreenPictureTest : public OffscreenScreenFixture
{
protected:
    // Call TearDown before using this a second time: make_unique builds the new engine before the
    // assignment destroys the old one, so two would exist for a while.
    void Start(int width, int height, int32_t deviceClass)
    {
        StartScreen(width, height, deviceClass);
        engine = std::make_unique<MainScreenTest::cEngine>();
        engine->OpenProject();
        ui = std::make_unique<cMainUI>();
        ui->GetMainMenu()->SelectPage(cWidgetMainMenu::kPageInstrument, 1);
        Frames(2);
    }
    // The UI goes before the engine it was built over, and both before the base class takes down
    // the screen. The transport outlives the fixture, so a clock left at -512 by the count-in test
    // would otherwise reach the next one.
    void TearDown() override
    {
        gTransport.state = cTransport::kStopped;
        gTransport.clock = 0;
        ui.reset();
        engine.reset();
        OffscreenScreenFixture::TearDown();
    }

    // Has to come after the frames under test and before the first Pixel call, which would
    // otherwise read an empty or older copy.
    std::string Save(const char* name)
    {
        pixels = gl->ReadPixels();
        return gl->SaveFrame(name);
    }
    // Coordinates are cut to whole pixels and the top byte is masked off, which leaves three
    // colour bytes to compare. Blue is in bits 16 to 23.
    uint32_t Pixel(float x, float y) const { return gl->PixelAt(pixels, int(x), int(y)) & 0x00ffffffu; }
    cRect LoopBar() const { return ui->GetStatusBar()->GetScreen()->GetLoopBarRect(); }
    static cVector2 Centre(const cRect& r) { return {(r.xMin + r.xMax) * 0.5f, (r.yMin + r.yMax) * 0.5f}; }

    std::unique_ptr<MainScreenTest::cEngine> engine;
    std::unique_ptr<cMainUI> ui;
    std::vector<uint8_t> pixels;
};

TEST_F(MainScreenPictureTest, TheBarOnTheThreeDeviceClasses)
{
    const struct
    {
        int32_t deviceClass;
        int width, height;
        const char* name;
        float barHeight;
    } cases[] = {
        {kDeviceClassDesktop, 1024, 768, "main-bar-desktop", 30},
        {kDeviceClassTablet, 1024, 768, "main-bar-tablet", 40},
        {kDeviceClassPhone, 480, 320, "main-bar-phone", 30},
    };
    // Each class gets its own Start and TearDown. gtest calls TearDown once more after the body,
    // so it also has to work when the pointers are already empty.
    for (const auto& c : cases)
    {
        Start(c.width, c.height, c.deviceClass);
        ui->GetStatusBar()->GetTitleText() = "VRX";
        Frames(2);
        const std::string path = Save(c.name);
        std::printf("%s\n", path.c_str());
        // The bar's background and the song position's ground colour.
        EXPECT_NE(Pixel(2, c.barHeight * 0.5f), 0u) << c.name;
        // Black five pixels below the expected height shows that the bar ends there. On the tablet
        // the bar is sampled at y 20 and the page at y 45.
        EXPECT_EQ(Pixel(2, c.barHeight + 5.0f), 0u) << c.name;
        EXPECT_EQ(Pixel(LoopBar().xMax - 2.0f, LoopBar().yMin + 1.0f), 0x4c3a00u) << c.name;
        TearDown();
    }
}

TEST_F(MainScreenPictureTest, TheMenuOpenOverItsGrid)
{
    Start(1024, 768, kDeviceClassDesktop);
    // The meter level is written straight into the strip, so the grid is flagged dirty by hand to
    // have it drawn again.
    engine->At(2)->Strip().meterLeft = 0.8f;
    ui->GetMainMenu()->GetGrid()->ModifyFlags(kWidgetStateDirty, 0, false);
    // The button's value, the open state and the visibility are set one by one to agree, since no
    // click goes through the status bar here.
    ui->GetStatusBar()->GetButton(cWidgetStatusBar::kMenu)->value = 1;
    ui->GetMainMenu()->SetOpen(true);
    ui->GetMainMenu()->SetVisible(true);
    Frames(20);
    std::printf("%s\n", Save("main-menu-open").c_str());
    // The light panel under the grid, and a cell of the grid.
    const cRect& menu = ui->GetMainMenu()->GetRect();
    // Only the lowest colour byte is compared, against wide limits: above 0x80 for the light
    // panel, below 0x50 for the dark cell.
    EXPECT_GT(Pixel(menu.xMin + 10.0f, menu.yMax - 8.0f) & 0xffu, 0x80u);
    const cRect& cell = ui->GetMainMenu()->GetGrid()->GetCell(9).rect;
    EXPECT_LT(Pixel(cell.xMin + 20.0f, cell.yMin + 6.0f) & 0xffu, 0x50u);
}

// A slot's properties over the open menu, its current type's row checked.
TEST_F(MainScreenPictureTest, TheInstrumentPropertiesOverTheMenu)
{
    Start(1024, 768, kDeviceClassDesktop);
    cWidgetMainMenu* menu = ui->GetMainMenu();
    ui->GetStatusBar()->GetButton(cWidgetStatusBar::kMenu)->value = 1;
    menu->SetOpen(true);
    menu->SetVisible(true);
    Frames(20);
    // Calls the menu's cell handler with a long press on slot 2, so no touch has to be held down
    // for it.
    menu->OnGridCell(cWidgetInstrumentGrid::kLongPress, 2);
    Frames(30);
    cWidgetInstrumentProps* props = menu->GetProperties();
    ASSERT_TRUE(props->IsShown());
    std::printf("%s\n", Save("instrument-properties").c_str());
    const cRect& dialogue = props->GetRect();
    EXPECT_FLOAT_EQ(dialogue.xMax - dialogue.xMin, 380.0f);
    EXPECT_FLOAT_EQ(dialogue.yMax - dialogue.yMin, 250.0f);
    // The checked row is lit in the toolkit's blue.
    const cRect& list = props->GetTypeList()->GetRect();
    // The sample lies in the middle of the second row: past the list's top inset, one whole row
    // and half of the next. The current type is therefore expected second in the list.
    const uint32_t lit = Pixel(list.xMin + 60.0f, list.yMin + props->GetTypeList()->GetScrollHelper().insets[1] +
                                                      cWidgetInstrumentProps::kRowHeight * 1.5f);
    EXPECT_GT(lit >> 16 & 0xffu, 0x90u) << std::hex << lit;
}

// The tempo and the record-quantize setting are written on their buttons
// over a ground the icons leave clear: the icons' halves stand either side.
TEST_F(MainScreenPictureTest, TheTempoAndQuantizeValuesStandOnClearGround)
{
    Start(1024, 768, kDeviceClassDesktop);
    Frames(2);
    std::printf("%s\n", Save("main-bar-values").c_str());
    cLegibilityProbe probe;
    probe.Capture(
        1024, 768, [this] { DrawFrame(); }, [this] { return gl->ReadPixels(); });
    for (const int32_t tag : {cWidgetStatusBar::kTempo, cWidgetStatusBar::kQuantize})
    {
        cWidgetButton* button = ui->GetStatusBar()->GetButton(tag);
        int values = 0;
        for (const cLegibilityProbe::cText& text : probe.Texts())
        {
            // The probe reports text from the whole screen. Dropping the button's own name and
            // text centred outside the button leaves the value written on it.
            if (text.text == button->GetName() || !button->GetRect().Contains(Centre(text.box)))
                continue;
            ++values;
            EXPECT_LT(text.groundSpread, 60) << "\"" << text.text << "\" on " << button->GetName();
            EXPECT_GE(text.contrast, 4.5) << "\"" << text.text << "\" on " << button->GetName();
        }
        // Exactly one value must be found. With none, the two checks in the loop would not have
        // run and the test would pass without testing anything.
        EXPECT_EQ(values, 1) << button->GetName();
    }
}

TEST_F(MainScreenPictureTest, ACountInToRecordShowsInTheRecordColours)
{
    Start(1024, 768, kDeviceClassDesktop);
    gTransport.state = cTransport::kRecordCountIn;
    // A negative clock gives a negative bar. In bars of four beats with 256 ticks each, -512 is
    // the third beat of the bar before the start, hence "-01:03".
    gTransport.clock = -512;
    Frames(3);
    std::printf("%s\n", Save("main-bar-count-in").c_str());
    EXPECT_STREQ(ui->GetStatusBar()->GetScreen()->GetPositionText(), "-01:03");
    // The same pixel reads 0x4c3a00 on the idle bar, so this shows the ground itself changing
    // colour.
    EXPECT_EQ(Pixel(LoopBar().xMax - 2.0f, LoopBar().yMin + 1.0f), 0x000050u);
    // The record button is lit and the play button is not.
    const cVector2 record = Centre(ui->GetStatusBar()->GetButton(cWidgetStatusBar::kRecord)->GetRect());
    const cVector2 play = Centre(ui->GetStatusBar()->GetButton(cWidgetStatusBar::kPlay)->GetRect());
    EXPECT_NE(Pixel(record.X - 20.0f, record.Y), Pixel(play.X - 20.0f, play.Y));
}

TEST_F(MainScreenPictureTest, AMessageInTheScreen)
{
    Start(1024, 768, kDeviceClassDesktop);
    ui->ShowStatusMessage("Loaded Project 'Untitled-01'");
    Frames(2);
    std::printf("%s\n", Save("main-bar-message").c_str());
    // Value-coloured text on the screen's dark ground.
    const cRect& screen = ui->GetStatusBar()->GetScreen()->GetRect();
    // Counts bright pixels in a block 140 pixels wide instead of testing fixed points, so the
    // check does not depend on where a glyph's strokes fall.
    int lit = 0;
    for (float x = screen.xMin + 10.0f; x < screen.xMin + 150.0f; x += 1.0f)
        for (float y = screen.yMin + 8.0f; y < screen.yMax - 8.0f; y += 1.0f)
            lit += (Pixel(x, y) & 0xff0000u) > 0x800000u ? 1 : 0;
    EXPECT_GT(lit, 50);
}

TEST_F(MainScreenPictureTest, TheUndoAlert)
{
    Start(1024, 768, kDeviceClassDesktop);
    cSequencer& sequencer = *engine->sequencer;
    // Neither a loop nor a count-in may come between Record and the positions set by hand below.
    sequencer.SetLoopEnabled(false);
    gTransport.countInBars = 0;
    sequencer.Play(0);
    sequencer.Record();
    cAudioEvent note;
    note.type = kAudioEventNoteOn;
    note.slot = 1;
    note.SetNote(60, 100);
    note.wordB = (kVoiceSourceMIDI << 24) | 1;
    gTransport.position = 100;
    sequencer.HandleEvent(note);
    // The note arrives at position 100 and the take ends at 400. No note-off is sent, so the note
    // is still held when Stop is called.
    gTransport.position = 400;
    sequencer.Stop();
    Frames(2);
    const cVector2 undo = Centre(ui->GetStatusBar()->GetButton(cWidgetStatusBar::kUndo)->GetRect());
    input->TouchBegan(1, undo.X, undo.Y, GetSeconds());
    input->TouchEnded(1, undo.X, undo.Y);
    Frames(30);
    std::printf("%s\n", Save("main-undo-alert").c_str());
    ASSERT_TRUE(ui->GetAlert()->IsShown());
    // The alert's light face under its title, on the dark page.
    const cRect& alert = ui->GetAlert()->GetRect();
    EXPECT_GT(Pixel(alert.xMin + 20.0f, alert.yMin + 60.0f) & 0xffu, 0xa0u);
    EXPECT_LT(Pixel(alert.xMin + 20.0f, alert.yMax + 40.0f) & 0xffu, 0x20u);
}

TEST_F(MainScreenPictureTest, TheKeyboardInItsThreeSets)
{
    Start(1024, 768, kDeviceClassDesktop);
    cWidgetKeyboard* keyboard = ui->GetKeyboard();
    const struct
    {
        bool fileNameMode;
        bool symbols;
        const char* name;
    } sets[] = {
        {false, false, "main-keyboard-letters"},
        {false, true, "main-keyboard-symbols"},
        {true, true, "main-keyboard-file-symbols"},
    };
    for (const auto& set : sets)
    {
        cWidgetKeyboard::cRequest request;
        request.maxLength = 32;
        request.fileNameMode = set.fileNameMode;
        request.showPath = 1;
        request.title.AssignCStr("Rename ");
        request.text.AssignCStr("snare.wav");
        keyboard->Prompt(request, cDelegate());
        Frames(30);
        if (set.symbols)
        {
            // The key's centre is read only after the 30 frames above, so that the tap lands where
            // the keyboard has come to rest.
            const cVector2 key = Centre(keyboard->GetFunctionKey(cWidgetKeyboard::kSymbols)->GetRect());
            input->TouchBegan(1, key.X, key.Y, GetSeconds());
            input->TouchEnded(1, key.X, key.Y);
        }
        Frames(2);
        std::printf("%s\n", Save(set.name).c_str());
        EXPECT_TRUE(ui->GetMainWindow()->HasLayer(keyboard));
        const cVector2 back = Centre(ui->GetStatusBar()->GetButton(cWidgetStatusBar::kBack)->GetRect());
        // Back ends the prompt, and the frames after it let the keyboard go before the next set
        // prompts again.
        input->TouchBegan(2, back.X, back.Y, GetSeconds());
        input->TouchEnded(2, back.X, back.Y);
        Frames(30);
    }
}
} // namespace

namespace
{
// The intro help over the main screen: the song-position screen stays as
// bright as without it, the bar beside it and the page below are shaded.
TEST_F(MainScreenPictureTest, TheIntroHelpShadesAllButTheScreen)
{
    Start(1024, 768, kDeviceClassDesktop);
    Save("intro-help-before");
    // A copy is needed because the next Save overwrites the buffer.
    const std::vector<uint8_t> before = pixels;
    cWidgetStatusBar* bar = ui->GetStatusBar();
    auto* help = new cWidgetIntroHelp(bar->GetScreen());
    help->SetName("Quilwright Help");
    help->Show(cDelegate());
    Frames(30);
    std::printf("intro help saved as %s\n", Save("intro-help").c_str());
    const cRect screen = bar->GetScreen()->GetRect();
    const cVector2 inside = {screen.xMin + 20.0f, Centre(screen).Y};
    // Compared for equality, not nearness: even a faint shade over the song-position screen would
    // fail.
    EXPECT_EQ(Pixel(inside.X, inside.Y), gl->PixelAt(before, int(inside.X), int(inside.Y)) & 0x00ffffffu);
    const cRect button = bar->GetButton(cWidgetStatusBar::kPlay)->GetRect();
    const uint32_t shaded = Pixel(Centre(button).X - 12.0f, button.yMax - 3.0f);
    const uint32_t plain = gl->PixelAt(before, int(Centre(button).X - 12.0f), int(button.yMax - 3.0f)) & 0x00ffffffu;
    // The low byte may stay equal or drop but not rise. Equality alone would also hold with no
    // shade at all, so the next check demands some difference in colour.
    EXPECT_LT(shaded & 0xff, (plain & 0xff) + 1u);
    EXPECT_NE(shaded, plain);
    help->Close();
    help->Release();
}

// The navigation button idle, with its up arrow held, and with its down
// arrow disabled, side by side.
TEST_F(MainScreenPictureTest, TheNavigationButtonInItsStates)
{
    Start(1024, 768, kDeviceClassDesktop);
    cWidget* root = manager->GetRoot();
    cWidgetNavButtonUpDown* buttons[3];
    for (int i = 0; i < 3; ++i)
    {
        buttons[i] = new cWidgetNavButtonUpDown();
        // The buttons start at x 300, 380 and 460, each 40 wide, so gaps of 40 keep them apart in
        // the picture.
        buttons[i]->SetAnchors(kAnchorsAbsoluteRect, 300.0f + 80.0f * float(i), 300.0f, 40.0f, 80.0f);
        root->AddChild(buttons[i]);
    }
    buttons[2]->downEnabled = false;
    Frames(20);
    const cRect up = buttons[1]->GetUpRegion();
    // The touch is left down while the picture is taken, as the held look exists only until
    // TouchEnded. It is ended before the buttons are removed, so that no touch is still on one of
    // them.
    input->TouchBegan(1, Centre(up).X, up.yMax - 20.0f, GetSeconds());
    Frames(2);
    std::printf("navigation buttons saved as %s\n", Save("nav-button-states").c_str());
    EXPECT_EQ(buttons[1]->GetHeldPart(), cWidgetNavButtonUpDown::kPartUp);
    input->TouchEnded(1, Centre(up).X, up.yMax - 20.0f);
    for (cWidgetNavButtonUpDown* button : buttons)
    {
        root->RemoveChild(button);
        button->Release();
    }
}
} // namespace
