/*
 * Drives the whole main UI the way the program does and reads the outcome back from the status
 * bar, the main menu and the main window's children and layers. Input arrives as engine messages,
 * taps, keys or direct calls on the ui, the menu and its widgets, all sharing the one ui, bar,
 * menu and engine that the fixture provides. Messages take effect before the next statement, so
 * their tests assert at once, while tests of dialogues draw frames first to let them open or
 * close. Several tests run as one sequence in which each step starts from the state the last one
 * left.
 */
#include <gtest/gtest.h>

#include "MainScreenFixture.h"
#include "app/AppTriggerPadHost.h"
#include "app/WidgetKeyboard.h"
#include "project/ui/WidgetFileBrowser.h"
#include "sampler/WidgetMixdown.h"
#include "audio/Transport.h"
#include "ui/StatusBarHost.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetKnob.h"
#include "ui/WidgetModalContainer.h"

namespace
{
using MainScreenTest::cKeptEventsInstrument;

class MainUITest : public MainScreenFixture
{
protected:
    // Pushes and dispatches in one call, so the main UI has handled the message when this returns,
    // with no frame drawn in between. The timer checks depend on that: a message just posted still
    // has its full 1.5 s.
    void Post(void* sender, int32_t type, int32_t value)
    {
        engine->messages->Push({sender, type, value});
        engine->messages->Dispatch(cDelegate(ui.get(), &cMainUI::HandleMessage));
    }
    // Frames drawn while the bar's message shows.
    int FramesShowing()
    {
        int frames = 0;
        // The first frame is drawn before the timer is read, and the frame that brings the timer
        // to zero is not counted. The limit of 1000 ends the loop should a message never run out.
        for (Frame(); bar->GetMessageTimer() > 0.0f && frames < 1000; Frame())
            ++frames;
        return frames;
    }
    // Counts the visible direct children of the main window by walking their sibling links.
    // Layers' contents and widgets nested inside a page are not looked at, and a window without
    // children gives 0.
    int VisiblePages() const
    {
        int visible = 0;
        for (cWidget* page = ui->GetMainWindow()->GetFirstChild(); page; page = page->GetNext())
            visible += page->IsVisible() ? 1 : 0;
        return visible;
    }
};

// A folder's protection is not handed down to what lies in it: "User/Projects" gives 1, with or
// without a final slash and in either case, yet "User/Projects/Song.prjx" below it falls through
// to the default of 3. The open project is the exception, giving 0 for itself and for paths inside
// it.
TEST_F(MainUITest, FolderProtectionByTableThenProjectFolderThenDefault)
{
    ui->SetCurrentProjectPath("User/Projects/Song.prj");
    const struct
    {
        const char* path;
        int32_t protection;
    } cases[] = {
        {"", 0},
        {"User", 0},
        {"User/Projects", 1},
        {"User/Projects/", 1},
        {"user/projects", 1},
        {"User/Samples", 1},
        {"User/VRX Banks/Default Kit", 4},
        {"User/VRX Banks/Veldmoor", 1},
        {"User/VRX Banks/Mine", 3},
        {"User/Samples/Kest Factory Drums", 4},
        {"User/Other", 3},
        {"User/Projects/Song.prj", 0},
        {"User/Projects/Song.prj/", 0},
        {"User/Projects/Song.prj/Samples/kick.wav", 0},
        {"user/projects/song.prj/kick.wav", 0},
        // Another folder whose name begins like the project's is not inside it.
        {"User/Projects/Song.prj copy.prj", 3},
        {"User/Projects/Song.prjx", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFolderProtection(c.path), c.protection) << c.path;

    // The path that gave 0 above now gives 3, so the project rule follows the path set last and
    // nothing is remembered from the earlier one.
    ui->SetCurrentProjectPath("");
    EXPECT_EQ(GetFolderProtection("User/Projects/Song.prj"), 3);
}

// The cut falls just after the last separator, slash or backslash, so a file name can be appended
// to the result as it stands.
TEST_F(MainUITest, LastFolderKeepsTheFolderWithItsSeparator)
{
    const struct
    {
        const char* path;
        const char* folder;
    } cases[] = {
        {"User/Samples/Drums/kick.wav", "User/Samples/Drums/"},
        {"User\\Samples\\snare.wav", "User\\Samples\\"},
        {"kick.wav", ""},
    };
    for (const auto& c : cases)
    {
        // One ui serves every row, so each call has to replace the folder left by the row before
        // it.
        ui->SetLastFolder(c.path);
        EXPECT_STREQ(ui->GetLastFolder(), c.folder) << c.path;
    }
}

TEST_F(MainUITest, ShowPageShowsOneChildOfTheMainWindow)
{
    cWidget* sequencerPage = new cWidget();
    cWidget* setupPage = new cWidget();
    ui->SetSequencerPage(sequencerPage);
    ui->SetSetupPage(setupPage);
    // The test gives up its own references here but goes on using both pages, so it relies on the
    // ui to keep them alive.
    sequencerPage->Release();
    setupPage->Release();
    ui->AddPage(engine->mixer->GetUserInterface());
    ui->AddPage(engine->pads->GetUserInterface());
    EXPECT_EQ(ui->GetMainWindow()->GetFirstChild(), sequencerPage);
    EXPECT_EQ(sequencerPage->GetNext(), setupPage);

    ui->ShowSetupPage();
    EXPECT_EQ(VisiblePages(), 1);
    EXPECT_TRUE(setupPage->IsVisible());
    // Visibility alone would not prove the page gets painted; showing it must also mark it for
    // drawing.
    EXPECT_TRUE(setupPage->HasFlags(kWidgetNotYetDrawn | kWidgetStateDirty));

    ui->ShowPage(engine->pads->GetUserInterface());
    EXPECT_EQ(VisiblePages(), 1);
    EXPECT_TRUE(engine->pads->GetUserInterface()->IsVisible());

    // A widget that is no page shows the sequencer page.
    cWidget* stranger = new cWidget();
    // The fallback must also hide the pads page shown just before, otherwise two pages would be
    // visible.
    ui->ShowPage(stranger);
    stranger->Release();
    EXPECT_EQ(VisiblePages(), 1);
    EXPECT_TRUE(sequencerPage->IsVisible());
    // Undoes the two AddPage calls, since these interfaces belong to engine objects and were not
    // made by this test.
    ui->RemovePage(engine->mixer->GetUserInterface());
    ui->RemovePage(engine->pads->GetUserInterface());
}

TEST_F(MainUITest, APageNotBuiltHidesEveryPage)
{
    ui->AddPage(engine->mixer->GetUserInterface());
    ui->ShowPage(engine->mixer->GetUserInterface());
    // Makes sure a page is showing first, so that the 0 below can only come from hiding it.
    ASSERT_EQ(VisiblePages(), 1);
    // No sequencer page has been set in this test. The call must still hide the mixer's page,
    // although it has nothing to show in its place.
    ui->ShowSequencerPage();
    EXPECT_EQ(VisiblePages(), 0);
    ui->RemovePage(engine->mixer->GetUserInterface());
}

TEST_F(MainUITest, PresetMessagesNameTheInstrumentOnlyWhileItIsInTheTable)
{
    cKeptEventsInstrument* synth = engine->Put(2, engine->synth);
    Post(synth->GetModule(), cMessageQueue::kTypePresetChanged, 0);
    EXPECT_STREQ(bar->GetMessageText(), "Kest : Warm Pad");
    EXPECT_FALSE(bar->IsMessageBlinking());
    // Counting also runs the timer out, which the last check needs: a timer still at 0 then proves
    // that the second message showed nothing.
    EXPECT_EQ(FramesShowing(), 90) << "1.5 s at 60 frames a second";

    // The module went with its instrument before the message was read.
    cAudioModule* gone = synth->GetModule();
    // Once the slot is emptied, the pointer serves only as an address to compare. The handler has
    // to find the sender among the table's instruments before reading anything through it.
    engine->Empty(2);
    Post(gone, cMessageQueue::kTypePresetChanged, 0);
    EXPECT_EQ(bar->GetMessageTimer(), 0.0f);
}

TEST_F(MainUITest, ChannelMessagesCountFromOne)
{
    // The message carries the channel counted from 0, and the text adds one: value 0 reads as
    // channel 1.
    Post(nullptr, cMessageQueue::kTypeMIDIChannel, 0);
    EXPECT_STREQ(bar->GetMessageText(), "VuvozIvuvedu MIDI Channel 1");
    EXPECT_FLOAT_EQ(bar->GetMessageTimer(), 1.5f);
}

TEST_F(MainUITest, TrackStepsGoToTheNextSlotOnTheChannelAndIgnoreChannelsOutOfRange)
{
    cProject* project = engine->OpenProject();
    // Slots 2 and 4 listen to channel 7; 3 too, but it is empty.
    project->GetTrackMap().SetChannel(2, 7);
    project->GetTrackMap().SetChannel(3, 7);
    project->GetTrackMap().SetChannel(4, 7);
    engine->Empty(3);
    // Starts on the song page, so the first step also has to switch to the instrument page. From
    // there the steps select 2, pass over the empty 3 to 4, then wrap round to 2.
    menu->SelectPage(cWidgetMainMenu::kPageSong, 0);

    Post(nullptr, cMessageQueue::kTypeStepTrack, 7);
    EXPECT_EQ(menu->GetSelectedSlot(), 2);
    EXPECT_EQ(menu->GetPageType(), cWidgetMainMenu::kPageInstrument);
    Post(nullptr, cMessageQueue::kTypeStepTrack, 7);
    EXPECT_EQ(menu->GetSelectedSlot(), 4);
    Post(nullptr, cMessageQueue::kTypeStepTrack, 7);
    EXPECT_EQ(menu->GetSelectedSlot(), 2);

    // MIDI channels run from 0 to 15, so these values lie just below, just above and far beyond
    // the range. The selection must stay at 2.
    for (int32_t channel : {-1, 16, 1000})
    {
        Post(nullptr, cMessageQueue::kTypeStepTrack, channel);
        EXPECT_EQ(menu->GetSelectedSlot(), 2) << channel;
    }
}

TEST_F(MainUITest, InstrumentStepsWalkToTheNextOccupiedSlotEachWay)
{
    engine->Put(0, engine->mixer);
    engine->Put(3, engine->synth);
    engine->Put(9, engine->pads);
    menu->SelectPage(cWidgetMainMenu::kPageInstrument, 3);

    // A value of 1 walks up and 0 walks down. From slot 3 the selection goes 9, 9, 3, 0, 0: unlike
    // the track steps, it stays put at either end and does not wrap.
    const struct
    {
        int32_t forward;
        int32_t selected;
    } steps[] = {{1, 9}, {1, 9}, {0, 3}, {0, 0}, {0, 0}};
    for (const auto& step : steps)
    {
        Post(nullptr, cMessageQueue::kTypeSelectInstrument, step.forward);
        EXPECT_EQ(menu->GetSelectedSlot(), step.selected);
    }
}

TEST_F(MainUITest, PageMessagesShowTheSongAndSetupPages)
{
    engine->Put(1, engine->pads);
    menu->SelectPage(cWidgetMainMenu::kPageInstrument, 1);

    Post(nullptr, cMessageQueue::kTypeShowSequencer, 0);
    // The song page belongs to no slot, so the selection of slot 1 is dropped.
    EXPECT_EQ(menu->GetSelectedSlot(), -1);
    EXPECT_EQ(menu->GetPageType(), cWidgetMainMenu::kPageSong);
    EXPECT_EQ(menu->GetLastPageType(), cWidgetMainMenu::kPageSong);
    EXPECT_EQ(engine->midi->GetPageCode(), 5);

    Post(nullptr, cMessageQueue::kTypeShowSetup, 0);
    EXPECT_EQ(menu->GetPageType(), cWidgetMainMenu::kPageManage);
    // The setup page does not count as the last page: the menu still holds the song page here,
    // although setup is showing.
    EXPECT_EQ(menu->GetLastPageType(), cWidgetMainMenu::kPageSong);
    EXPECT_EQ(engine->midi->GetPageCode(), 4);

    // Types beyond the table are ignored.
    Post(nullptr, 6, 0);
    // The type is signed, so a check against the upper end alone would let -1 through.
    Post(nullptr, -1, 0);
    EXPECT_EQ(menu->GetPageType(), cWidgetMainMenu::kPageManage);
}

TEST_F(MainUITest, KnobValueTextsShowAsStatusMessages)
{
    cWidgetKnob* knob =
        Place(CreateEffectKnob({"Cutoff", kKnobContinuous, 0, 0, nullptr, 0, 0}, 0xffffffffu), {200, 300, 300, 400});
    Frame();
    knob->SetValue(0.25f);
    // Taps the middle of the knob's rect. A press without a drag leaves the value at 0.25 and
    // still reports it on the bar.
    Tap(1, 250, 350);
    EXPECT_STREQ(bar->GetMessageText(), "Cutoff = 0.25");
    EXPECT_FLOAT_EQ(bar->GetMessageTimer(), 1.5f);
}

// Pages below the main UI (the sample editor) write the bar's line and its
// messages through the host the main UI installs.
TEST_F(MainUITest, PagesReachTheStatusBarThroughItsHost)
{
    cStatusBarHost* host = GetStatusBarHost();
    // The host is the main UI itself, seen through its interface. The test stops here if it is
    // not, because the calls below go through this pointer.
    ASSERT_EQ(host, static_cast<cStatusBarHost*>(ui.get()));
    host->SetTitleText("'Kick' (344KB, 2.0s, 44.1kHz 2ch)");
    EXPECT_STREQ(bar->GetTitleText().CStr(), "'Kick' (344KB, 2.0s, 44.1kHz 2ch)");
    host->ShowStatusMessage("Zoom All");
    EXPECT_STREQ(bar->GetMessageText(), "Zoom All");
    EXPECT_FLOAT_EQ(bar->GetMessageTimer(), 1.5f);
}

TEST_F(MainUITest, DropDownsOpenOnTheMainWindowAndTakeTheStatusBarOver)
{
    cWidgetKeyboard* keyboard = ui->GetKeyboard();
    cWidgetKeyboard::cRequest request;
    request.maxLength = 32;
    // The empty delegate means nobody receives the answer; only the keyboard's place on the window
    // and the bar's mode matter here.
    keyboard->Prompt(request, cDelegate());
    EXPECT_EQ(ui->GetMainWindow()->GetTopLayerWidget(), keyboard);
    EXPECT_EQ(bar->GetMode(), cWidgetStatusBar::kModeDialogue);
    // Gives the closing something to clear. Without a running message, the timer of 0 at the end
    // would prove nothing.
    bar->ShowMessage("note", 1.5f, false);
    Key(kKeyEscape);
    EXPECT_FALSE(ui->GetMainWindow()->HasLayer(keyboard));
    EXPECT_EQ(bar->GetMode(), cWidgetStatusBar::kModePage);
    EXPECT_EQ(bar->GetMessageTimer(), 0.0f);
}

TEST_F(MainUITest, DialoguesWithATitleScreenGetASongPositionScreen)
{
    for (int32_t style : {int32_t(kDialogueTitleScreen), kDialogueTitleScreen | kDialogueSongPositionTitle})
    {
        cWidgetDialogue* dialogue = new cWidgetDialogue(style);
        // The cast gives null for any other kind of screen, so the check below covers both that a
        // screen exists and that it has the right type.
        auto* screen = dynamic_cast<cWidgetStatusBarScreen*>(dialogue->GetTitleScreen());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->ShowsPosition(), (style & kDialogueSongPositionTitle) != 0);
        dialogue->SetName("Effect Chain");
        dialogue->SetTitleScreenText("Effect Chain");
        EXPECT_STREQ(screen->GetText(), "Effect Chain");
        dialogue->Release();
    }
}
} // namespace

namespace
{
// The vertices of a frame's draws, in order: the renderer shows a frame
// again only when they change.
std::vector<uint8_t> FrameBytes(const cCaptureRenderer& renderer)
{
    // Only vertex data goes in, with no mark between one draw and the next, so equal bytes speak
    // for the vertices alone.
    std::vector<uint8_t> bytes;
    for (const cCaptureRenderer::cDraw& draw : renderer.draws)
        bytes.insert(bytes.end(), draw.vertices.begin(), draw.vertices.end());
    return bytes;
}

TEST_F(MainUITest, AnIdleScreenDrawsTheSameFrameAgain)
{
    engine->OpenProject();
    menu->SelectPage(cWidgetMainMenu::kPageInstrument, 1);
    // Lets the page's opening movement finish before the reference frame is taken.
    Frame(60);
    const std::vector<uint8_t> first = FrameBytes(renderer);
    for (int frame = 0; frame < 120; ++frame)
    {
        Frame();
        // Compares with the first frame and not the previous one, so a slow drift shows as well as
        // a blink.
        ASSERT_EQ(FrameBytes(renderer), first) << "frame " << frame;
    }
}
} // namespace

// The one mixdown dialogue drops onto the main window titled with the open
// project's name, and the status bar's back button closes it.
TEST_F(MainUITest, TheMixdownDialogueDropsOntoTheMainWindow)
{
    const std::string title = std::string("Mixdown '") + engine->OpenProject()->GetName().CStr() + "'";
    cWidgetMixdown* mixdown = ui->GetMixdown();
    ASSERT_NE(mixdown, nullptr);
    mixdown->Show();
    Frame(30);
    EXPECT_TRUE(ui->GetMainWindow()->HasLayer(mixdown));
    EXPECT_EQ(mixdown->GetName(), title);
    // The title must reach the bar too, not just the dialogue's own name.
    EXPECT_EQ(bar->GetTitleText().CStr(), title);
    TapButton(cWidgetStatusBar::kBack);
    Frame(30);
    EXPECT_FALSE(ui->GetMainWindow()->HasLayer(mixdown));
    EXPECT_FALSE(mixdown->IsOpen());
}

// "Mixdown" asks the shared file browser for the output under
// "User/Mixdowns"; leaving it renders nothing.
TEST_F(MainUITest, TheMixdownAsksTheFileBrowserForItsOutput)
{
    ASSERT_NE(engine->OpenProject(), nullptr);
    cWidgetMixdown* mixdown = ui->GetMixdown();
    cWidgetFileBrowser* browser = ui->GetFileBrowser();
    mixdown->Show();
    Frame(30);
    TapAt(Centre(mixdown->GetMixdownButton()->GetRect()));
    Frame(30);
    EXPECT_TRUE(ui->GetMainWindow()->HasLayer(browser));
    EXPECT_EQ(browser->GetName(), std::string("Mixdown File"));
    EXPECT_STREQ(browser->rootFolder.CStr(), "User/Mixdowns");
    EXPECT_STREQ(browser->extension.CStr(), "wav");
    EXPECT_EQ(browser->GetFlags(), 0x16u);
    // The state already says rendering while the browser is still asking for a file. Leaving the
    // browser therefore has to bring it back to idle, which the last check confirms.
    EXPECT_EQ(mixdown->GetState(), cWidgetMixdown::kStateRendering);
    // The name prompt that opens at once, then the browser.
    for (int i = 0; i < 3 && ui->GetMainWindow()->HasLayer(browser); ++i)
    {
        // Each tap closes whatever is on top, and more than one may be needed. With at most three
        // tries, a browser that refuses to close fails the check below and does not hang the test.
        TapButton(cWidgetStatusBar::kBack);
        Frame(30);
    }
    EXPECT_FALSE(ui->GetMainWindow()->HasLayer(browser));
    EXPECT_EQ(mixdown->GetState(), cWidgetMixdown::kStateIdle);
}

// The pad editor's export question reaches the shared file browser as asked;
// leaving the browser answers 0 with no path.
TEST_F(MainUITest, ThePadEditorAsksTheFileBrowser)
{
    ASSERT_NE(engine->OpenProject(), nullptr);
    struct cAnswer
    {
        intptr_t Done(int32_t result, const char* chosen)
        {
            ++calls;
            code = result;
            // A std::string cannot be built from a null pointer, and the marker lets the final
            // check tell a null path from an empty one.
            path = chosen ? chosen : "(null)";
            return 0;
        }
        int calls = 0;
        // Starts at a value other than the expected 0, so the code checked at the end must have
        // come from the call.
        int32_t code = -1;
        std::string path;
    } answer;
    cTriggerPadBrowserRequest request;
    request.title = "Export Bank";
    request.rootFolder = "User/VRX Banks";
    request.path.AssignCStr("User/VRX Banks/Kit 1.vrx");
    request.actionLabel = "Export";
    request.extension = "vrx";
    request.AddPackageType("vrx", nullptr);
    request.AddFileType("???", nullptr);
    request.flags = 2;
    cAppTriggerPadHost host;
    // Returns as soon as the browser is opened; the answer comes later through the delegate. The
    // delegate points at a local object, so that object has to outlive the browser's question.
    ASSERT_TRUE(host.ShowFileBrowser(request, cDelegate(&answer, &cAnswer::Done)));
    Frame(30);
    cWidgetFileBrowser* browser = ui->GetFileBrowser();
    EXPECT_TRUE(ui->GetMainWindow()->HasLayer(browser));
    EXPECT_EQ(browser->GetName(), std::string("Export Bank"));
    EXPECT_STREQ(browser->rootFolder.CStr(), "User/VRX Banks");
    EXPECT_STREQ(browser->extension.CStr(), "vrx");
    EXPECT_STREQ(browser->actionLabel.CStr(), "Export");
    EXPECT_EQ(browser->GetFlags(), 2u);
    // Opening the browser and its prompt must not answer by itself.
    EXPECT_EQ(answer.calls, 0);
    for (int i = 0; i < 3 && ui->GetMainWindow()->HasLayer(browser); ++i)
    {
        TapButton(cWidgetStatusBar::kBack);
        Frame(30);
    }
    EXPECT_FALSE(ui->GetMainWindow()->HasLayer(browser));
    // Exactly one answer, however many taps on the back button it took to leave.
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.code, 0);
    EXPECT_EQ(answer.path, "");
}
