#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "BarReader.h"
#include "MainScreenFixture.h"
#include "app/MainScreenSprites.h"
#include "app/QuilwrightApplication.h"
#include "editors/QuantizeDialogue.h"
#include "editors/QuantizeSettingsUI.h"
#include "audio/AudioEvent.h"
#include "base/FrameRequest.h"
#include "editors/SongSettingsUI.h"
#include "platform/FramePacer.h"
#include "platform/FrameTiming.h"
#include "platform/GlobalSettingValues.h"
#include "sequencer/QuantizeSettings.h"
#include "support/ManualPage.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetMultiButton.h"
#include "ui/WidgetSpinButton.h"

namespace
{
class StatusBarTest : public MainScreenFixture
{
protected:
    ~StatusBarTest() override { cWidgetStatusBar::SetURLOpener(nullptr); }

    std::vector<int32_t> VisibleButtons() const
    {
        std::vector<int32_t> tags;
        for (int32_t tag = 0; tag < cWidgetStatusBar::kButtonCount; ++tag)
            if (bar->GetButton(tag)->IsVisible())
                tags.push_back(tag);
        return tags;
    }
    bool Lit(int32_t tag) const { return bar->GetButton(tag)->value != 0; }
    // The controls a sentence of the manual says leave the bar "below" a
    // width of the window: each is checked on the desktop bar at that width
    // and gone a pixel below, then the test's own check runs there. Their
    // names, each one the tags know.
    std::set<std::string> ExpectLeavingAsTold(const std::string& sentence, const std::map<std::string, int32_t>& tags,
                                              const std::function<void(int32_t tag, float width)>& below = {})
    {
        std::set<std::string> told;
        const std::regex leaves("([A-Z]+) below ([0-9]+)");
        for (std::sregex_iterator it(sentence.begin(), sentence.end(), leaves), end; it != end; ++it)
        {
            const std::string control = (*it)[1];
            const float width = std::stof((*it)[2]);
            EXPECT_EQ(tags.count(control), 1u) << sentence;
            if (tags.count(control) == 0)
                continue;
            told.insert(control);
            const int32_t tag = tags.at(control);
            Build(kDeviceClassDesktop, width, 600.0f);
            EXPECT_TRUE(bar->GetButton(tag)->IsVisible()) << control << " at " << width;
            Build(kDeviceClassDesktop, width - 1.0f, 600.0f);
            EXPECT_FALSE(bar->GetButton(tag)->IsVisible()) << control << " at " << width - 1.0f;
            if (below)
                below(tag, width - 1.0f);
        }
        return told;
    }
    // Events the sequencer's queue holds are applied, as the audio thread would.
    void RunAudioBlock() { engine->sequencer->DrainEvents(); }
    void Play()
    {
        engine->sequencer->Play(0);
        Frame();
    }

    // One turn of the frame loop as the application runs it
    // (cQuilwrightApplication::Render): a frame is drawn only where one was
    // asked for; else the screen keeps the last one drawn. True when drawn.
    bool LoopFrame()
    {
        if (!TakeFrameRequest())
            return false;
        Frame();
        return true;
    }
    // Turns until one draws nothing; false when the bar never comes to rest.
    bool SettleToRest()
    {
        for (int turn = 0; turn < 100; ++turn)
            if (!LoopFrame())
                return true;
        return false;
    }

public:
    std::vector<intptr_t> handled;
    intptr_t Handler1() { return handled.emplace_back(1); }
    intptr_t Handler2() { return handled.emplace_back(2); }
};

using Tags = std::vector<int32_t>;
constexpr int32_t kMenu = cWidgetStatusBar::kMenu, kSong = cWidgetStatusBar::kSong, kMixer = cWidgetStatusBar::kMixer,
                  kManage = cWidgetStatusBar::kManage, kTempo = cWidgetStatusBar::kTempo,
                  kLoop = cWidgetStatusBar::kLoop, kClick = cWidgetStatusBar::kClick,
                  kQuantize = cWidgetStatusBar::kQuantize, kUndo = cWidgetStatusBar::kUndo,
                  kStop = cWidgetStatusBar::kStop, kPlay = cWidgetStatusBar::kPlay, kRecord = cWidgetStatusBar::kRecord,
                  kBack = cWidgetStatusBar::kBack;

TEST_F(StatusBarTest, ButtonsByWidthAndDeviceClass)
{
    const struct
    {
        const char* name;
        int32_t deviceClass;
        float width, height;
        Tags shown;
        int32_t menuRows;
        float barHeight;
    } cases[] = {
        {"desktop 1024: every button but back",
         kDeviceClassDesktop,
         1024,
         768,
         {kMenu, kSong, kMixer, kManage, kTempo, kLoop, kClick, kQuantize, kUndo, kStop, kPlay, kRecord},
         2,
         30},
        {"desktop 944 (k = 8): all five tools",
         kDeviceClassDesktop,
         944,
         600,
         {kMenu, kSong, kMixer, kManage, kTempo, kLoop, kClick, kQuantize, kUndo, kStop, kPlay, kRecord},
         2,
         30},
        {"desktop 785 (k = 5): QUANTIZE and UNDO",
         kDeviceClassDesktop,
         785,
         600,
         {kMenu, kSong, kMixer, kManage, kQuantize, kUndo, kStop, kPlay, kRecord},
         2,
         30},
        {"tablet 1024: of the tools QUANTIZE and UNDO",
         kDeviceClassTablet,
         1024,
         768,
         {kMenu, kSong, kMixer, kManage, kQuantize, kUndo, kStop, kPlay, kRecord},
         2,
         40},
        {"phone 480: menu and transport only", kDeviceClassPhone, 480, 320, {kMenu, kStop, kPlay, kRecord}, 3, 30},
        {"phone 400: the menu stays", kDeviceClassPhone, 400, 320, {kMenu, kStop, kPlay, kRecord}, 3, 30},
    };
    for (const auto& c : cases)
    {
        Build(c.deviceClass, c.width, c.height);
        EXPECT_EQ(VisibleButtons(), c.shown) << c.name;
        EXPECT_EQ(menu->GetRowCount(), c.menuRows) << c.name;
        EXPECT_FLOAT_EQ(bar->GetRect().yMax - bar->GetRect().yMin, c.barHeight) << c.name;
        EXPECT_FLOAT_EQ(ui->GetMainWindow()->GetRect().yMin, c.barHeight) << c.name;
        // The screen fills the gap between the last left and the first right button.
        const cRect& screen = bar->GetScreen()->GetRect();
        float left = 2.0f;
        for (int32_t tag : c.shown)
            if (tag >= kMenu && tag <= kManage)
                left = bar->GetButton(tag)->GetRect().xMax;
        EXPECT_FLOAT_EQ(screen.xMin, left) << c.name;
    }
}

// The manual says at which width of the window each tool leaves the bar and
// which stay down to the window's least width: each is on the bar at the
// width it names and gone a pixel below, and those that stay are there at
// the least width the desktop window takes.
TEST_F(StatusBarTest, TheManualSaysAtWhichWindowWidthEachToolLeavesTheBar)
{
    const cManualPage page("QuilWeb00-Home.html");
    ASSERT_TRUE(page.IsRead()) << "the generator wrote no QuilWeb00-Home.html";
    const std::string sentence = page.SentenceWith("leaves them out from the left");
    ASSERT_FALSE(sentence.empty()) << "the manual does not say when the tools leave the bar";
    constexpr float kHeight = 600.0f;
    const std::set<std::string> told = ExpectLeavingAsTold(
        sentence, {{"BPM", kTempo}, {"LOOP", kLoop}, {"CLICK", kClick}, {"QUANTIZE", kQuantize}, {"UNDO", kUndo}});
    EXPECT_EQ(told, (std::set<std::string>{"BPM", "LOOP", "CLICK"})) << sentence;

    std::smatch least;
    ASSERT_TRUE(std::regex_search(sentence, least, std::regex("least width of ([0-9]+) pixels"))) << sentence;
    const char* arguments[] = {"-desktop"};
    int32_t leastWidth = 1, leastHeight = 1;
    cQuilwrightApplication(1, arguments).HandleResize(true, leastWidth, leastHeight);
    EXPECT_EQ(std::to_string(leastWidth), least[1].str()) << sentence;
    Build(kDeviceClassDesktop, float(leastWidth), kHeight);
    EXPECT_TRUE(sentence.find("QUANTIZE and UNDO stay") != std::string::npos) << sentence;
    for (int32_t tag : {kQuantize, kUndo})
        EXPECT_TRUE(bar->GetButton(tag)->IsVisible()) << bar->GetButton(tag)->GetName() << " at " << leastWidth;
}

// Below the least width, which a tiling window manager ignores, the manual
// says at which width each further control leaves the bar, and where it is
// then: each is on the bar at the width it names and gone a pixel below,
// where the main menu reaches it as the manual says.
TEST_F(StatusBarTest, TheManualSaysWhereEachControlIsInANarrowerWindow)
{
    const cManualPage page("QuilWeb00-Home.html");
    ASSERT_TRUE(page.IsRead()) << "the generator wrote no QuilWeb00-Home.html";
    const std::string leaving = page.SentenceWith("narrower still");
    ASSERT_FALSE(leaving.empty()) << "the manual does not say what a window narrower than its least width shows";
    const std::string where = page.SentenceWith("reached through the main menu");
    ASSERT_FALSE(where.empty()) << "the manual does not say where what the bar leaves out is reached";
    ASSERT_NE(where.find("the bar shows all five tools"), std::string::npos) << where;
    ASSERT_NE(where.find("SONG and MANAGE are the buttons at the foot of the menu"), std::string::npos) << where;
    ASSERT_NE(where.find("MIXER is its first slot"), std::string::npos) << where;

    engine->OpenProject();
    const std::set<std::string> told = ExpectLeavingAsTold(
        leaving, {{"QUANTIZE", kQuantize}, {"UNDO", kUndo}, {"MANAGE", kManage}, {"MIXER", kMixer}, {"SONG", kSong}},
        [&](int32_t tag, float width) {
            OpenMenu();
            const cRect& foot = grid->GetRect();
            if (tag == kSong || tag == kManage)
            {
                cWidgetButton* inMenu = tag == kSong ? menu->GetSongButton() : menu->GetManageButton();
                EXPECT_TRUE(inMenu->IsVisible() && inMenu->GetRect().yMin > foot.yMax)
                    << inMenu->GetName() << " at the menu's foot at " << width;
            }
            else if (tag == kMixer)
            {
                EXPECT_EQ(cManualPage::Emphasised(where), std::vector<std::string>{grid->GetCell(0).name.CStr()})
                    << where;
            }
            for (int32_t tool : {kTempo, kLoop, kClick, kQuantize, kUndo})
                EXPECT_TRUE(bar->GetButton(tool)->IsVisible())
                    << bar->GetButton(tool)->GetName() << " with the menu open at " << width;
        });
    EXPECT_EQ(told, (std::set<std::string>{"QUANTIZE", "UNDO", "MANAGE", "MIXER", "SONG"})) << leaving;
    Build(kDeviceClassDesktop, 240.0f, 600.0f);
    EXPECT_TRUE(bar->GetButton(kMenu)->IsVisible()) << "the menu button at the narrowest";
}

TEST_F(StatusBarTest, TheMenuRowsAndHeightFollowTheLeftButtons)
{
    // Two rows and the even extra on the desktop: 28.8 + 20 + 6 + 20 + 64.
    EXPECT_FLOAT_EQ(menu->GetHeight(), 0.9f * 32.0f + 20.0f + 6.0f + 20.0f + 2.0f * 32.0f);
    Build(kDeviceClassPhone, 480, 320);
    EXPECT_FLOAT_EQ(menu->GetHeight(), 2.0f * 0.9f * 32.0f + 20.0f + 6.0f + 3.0f * 32.0f);
    OpenMenu();
    EXPECT_TRUE(menu->GetSongButton()->IsVisible());
    EXPECT_TRUE(menu->GetManageButton()->IsVisible());
}

TEST_F(StatusBarTest, ModesShowTheirButtonsAndStatesNestUpToEight)
{
    const struct
    {
        int32_t mode;
        Tags shown;
        bool position;
        bool enabled;
    } modes[] = {
        {cWidgetStatusBar::kModePage,
         {kMenu, kSong, kMixer, kManage, kTempo, kLoop, kClick, kQuantize, kUndo, kStop, kPlay, kRecord},
         true,
         true},
        {cWidgetStatusBar::kModeDialogue, {kBack}, false, true},
        {cWidgetStatusBar::kModeDialogueWithTransport, {kBack, kStop, kPlay, kRecord}, true, true},
        {cWidgetStatusBar::kModeDisabled,
         {kMenu, kSong, kMixer, kManage, kTempo, kLoop, kClick, kQuantize, kUndo, kStop, kPlay, kRecord},
         true,
         false},
    };
    for (const auto& m : modes)
    {
        bar->SetMode(m.mode);
        EXPECT_EQ(VisibleButtons(), m.shown) << m.mode;
        EXPECT_EQ(bar->GetScreen()->ShowsPosition(), m.position) << m.mode;
        EXPECT_EQ(bar->IsEnabled(), m.enabled) << m.mode;
    }
    bar->SetMode(cWidgetStatusBar::kModePage);

    // Nine pushes: the ninth is counted but changes nothing; its pop only uncounts.
    for (int i = 0; i < 8; ++i)
        bar->PushState(cDelegate(this, i % 2 ? &StatusBarTest::Handler2 : &StatusBarTest::Handler1), i == 7);
    EXPECT_EQ(bar->GetMode(), cWidgetStatusBar::kModeDialogueWithTransport);
    bar->PushState(cDelegate(this, &StatusBarTest::Handler1), false);
    EXPECT_EQ(bar->GetStateDepth(), 9);
    EXPECT_EQ(bar->GetMode(), cWidgetStatusBar::kModeDialogueWithTransport);
    Frame();
    TapButton(kBack);
    EXPECT_EQ(handled, std::vector<intptr_t>{2});
    bar->PopState();
    EXPECT_EQ(bar->GetMode(), cWidgetStatusBar::kModeDialogueWithTransport);
    for (int i = 0; i < 8; ++i)
        bar->PopState();
    EXPECT_EQ(bar->GetStateDepth(), 0);
    EXPECT_EQ(bar->GetMode(), cWidgetStatusBar::kModePage);
    EXPECT_TRUE(bar->GetStateHandler().IsEmpty());
    bar->PopState();
    EXPECT_EQ(bar->GetStateDepth(), 0);
    EXPECT_EQ(bar->GetMode(), cWidgetStatusBar::kModePage);

    bar->PushDisabledState();
    EXPECT_EQ(bar->GetMode(), cWidgetStatusBar::kModeDisabled);
    EXPECT_FALSE(bar->IsEnabled());
    bar->PopState();
    EXPECT_TRUE(bar->IsEnabled());
}

TEST_F(StatusBarTest, TheMenuButtonOpensTheMenuAndTheModeFollowsIt)
{
    TapButton(kMenu);
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(bar->GetMode(), cWidgetStatusBar::kModeMenuOpen);
    TapButton(kMenu);
    Frame(12);
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(bar->GetMode(), cWidgetStatusBar::kModePage);
    EXPECT_EQ(bar->GetButton(kMenu)->value, 0);
}

TEST_F(StatusBarTest, BPMOpensTheTempoPopupBelowItWhichCountsAsAPopup)
{
    bar->SetMode(cWidgetStatusBar::kModePage);
    Frame();
    TapButton(kTempo);
    Frame();
    cSongSettingsPopup* popup = bar->GetTempoPopup();
    EXPECT_TRUE(popup->IsShown());
    EXPECT_TRUE(bar->IsPopupOpen());
    EXPECT_EQ(popup->GetAttachSide(), int32_t(kAttachBelow));
    EXPECT_TRUE(Lit(kTempo));
    TapButton(kTempo);
    Frame();
    EXPECT_FALSE(popup->IsShown());
    EXPECT_FALSE(bar->IsPopupOpen());
}

TEST_F(StatusBarTest, PageButtonsSelectTheirPagesAndLight)
{
    engine->Put(0, engine->mixer);
    const struct
    {
        int32_t tag;
        int32_t pageType;
        int32_t pageCode;
    } cases[] = {{kMixer, cWidgetMainMenu::kPageInstrument, 1},
                 {kSong, cWidgetMainMenu::kPageSong, 5},
                 {kManage, cWidgetMainMenu::kPageManage, 4}};
    for (const auto& c : cases)
    {
        OpenMenu();
        TapButton(c.tag);
        EXPECT_EQ(menu->GetPageType(), c.pageType) << c.tag;
        EXPECT_EQ(engine->midi->GetPageCode(), c.pageCode) << c.tag;
        EXPECT_FALSE(menu->IsOpen()) << c.tag;
        for (int32_t tag : {kSong, kMixer, kManage})
            EXPECT_EQ(Lit(tag), tag == c.tag) << c.tag << " lights " << tag;
    }
}

TEST_F(StatusBarTest, StopReturnsToTheLoopStartThenToTheSongStartOnQuickTaps)
{
    gSettings.stopSamples = 1;
    engine->OpenProject();
    engine->sequencer->SetLoopStart(2048);
    engine->sequencer->SetLoopEnabled(true);
    engine->sequencer->SetPosition(2600);
    Play();
    TapButton(kStop);
    EXPECT_EQ(gTransport.state.load(), cTransport::kStopped);
    EXPECT_EQ(engine->At(1)->allNotesOff, std::vector<uint32_t>{kAudioEventFlagTransportStop});
    EXPECT_EQ(bar->GetStopTapThreshold(), 3);
    TapButton(kStop, 0.1);
    EXPECT_EQ(gTransport.position.load(), 2048);
    TapButton(kStop, 0.1);
    EXPECT_EQ(gTransport.position.load(), 0);
    EXPECT_EQ(bar->GetStopTapThreshold(), 2);

    // A single tap once stopped goes to the loop start; with the loop off, to 0.
    engine->sequencer->SetPosition(3000);
    Frame(30);
    TapButton(kStop);
    EXPECT_EQ(gTransport.position.load(), 2048);
    engine->sequencer->SetLoopEnabled(false);
    Frame(30);
    TapButton(kStop);
    EXPECT_EQ(gTransport.position.load(), 0);
}

TEST_F(StatusBarTest, TransportButtonsPlayRecordAndLightByState)
{
    TapButton(kPlay);
    EXPECT_EQ(gTransport.state.load(), cTransport::kPlaying);
    Frame();
    EXPECT_TRUE(Lit(kPlay));
    EXPECT_FALSE(Lit(kStop));
    TapButton(kStop);
    Frame();
    EXPECT_TRUE(Lit(kStop));

    TapButton(kRecord);
    const int32_t recording = gTransport.state.load();
    EXPECT_TRUE(recording == cTransport::kRecording || recording == cTransport::kRecordCountIn) << recording;
    Frame();
    EXPECT_TRUE(Lit(kRecord));
    EXPECT_FALSE(Lit(kPlay));
    // While recording the record button flips the record flag.
    TapButton(kRecord);
    EXPECT_EQ(gTransport.eraseKeys.load(), 1);
    TapButton(kRecord);
    EXPECT_EQ(gTransport.eraseKeys.load(), 0);
    engine->sequencer->Stop();
}

TEST_F(StatusBarTest, LoopIsPostedToTheAudioThreadAndClickCyclesTheMetronome)
{
    EXPECT_EQ(gTransport.loopOn.load(), 1);
    TapButton(kLoop);
    EXPECT_EQ(gTransport.loopOn.load(), 1) << "applied by the audio thread";
    RunAudioBlock();
    EXPECT_EQ(gTransport.loopOn.load(), 0);
    Frame();
    EXPECT_FALSE(Lit(kLoop));

    const cAtlasSprite* always = &Sprite(MainScreenSprite::kClickAlways);
    const cAtlasSprite* whileRecording = &Sprite(MainScreenSprite::kClickWhileRecording);
    EXPECT_EQ(gTransport.metronomeMode.load(), 1);
    const struct
    {
        int32_t mode;
        const cAtlasSprite* litImage;
    } cycle[] = {{2, always}, {0, whileRecording}, {1, whileRecording}};
    for (const auto& step : cycle)
    {
        TapButton(kClick);
        Frame();
        EXPECT_EQ(gTransport.metronomeMode.load(), step.mode);
        EXPECT_EQ(bar->GetButton(kClick)->value, step.mode);
        EXPECT_EQ(bar->GetButton(kClick)->litIcon.sprite, step.litImage) << step.mode;
    }
}

TEST_F(StatusBarTest, KeysDriveTheSongExceptUnderADialogueWithoutTransport)
{
    engine->sequencer->SetLoopStart(1024);
    engine->sequencer->SetLoopEnd(3072);
    const struct
    {
        int32_t key;
        int32_t position;
    } moves[] = {{kKeyEnd, 0}, {kKeyPageDown, 3072}, {kKeyPageUp, 1024}, {kKeyHome, 0}};
    for (const auto& move : moves)
    {
        engine->sequencer->SetPosition(500);
        Key(move.key);
        EXPECT_EQ(gTransport.position.load(), move.position) << move.key;
    }

    Key(kKeySpace);
    EXPECT_EQ(gTransport.state.load(), cTransport::kPlaying);
    Key(kKeySpace);
    EXPECT_EQ(gTransport.state.load(), cTransport::kStopped);
    // Ctrl with Space records when stopped or playing; while recording it plays.
    input->OnKey(1, 0, kKeyLeftControl);
    Key(kKeySpace);
    const int32_t recording = gTransport.state.load();
    EXPECT_TRUE(recording == cTransport::kRecording || recording == cTransport::kRecordCountIn) << recording;
    engine->sequencer->SetState(cTransport::kRecording);
    Key(kKeySpace);
    EXPECT_EQ(gTransport.state.load(), cTransport::kPlaying);
    input->OnKey(0, 0, kKeyLeftControl);
    Key(kKeySpace);

    bar->PushState(cDelegate(), false);
    engine->sequencer->SetPosition(500);
    for (int32_t key :
         {int32_t(kKeySpace), int32_t(kKeyHome), int32_t(kKeyEnd), int32_t(kKeyPageUp), int32_t(kKeyPageDown)})
    {
        Key(key);
        EXPECT_EQ(gTransport.state.load(), cTransport::kStopped) << key;
        EXPECT_EQ(gTransport.position.load(), 500) << key;
    }
    bar->PushState(cDelegate(), true);
    Key(kKeyHome);
    EXPECT_EQ(gTransport.position.load(), 0);
}

// Playing, stopping and moving through the song are no edits: a project
// saved and then only played or rewound has nothing to auto-save or to ask
// about. The loop and the metronome, which the song keeps, are.
TEST_F(StatusBarTest, OnlyWhatTheSongKeepsMarksTheProjectChanged)
{
    cProject* project = engine->OpenProject();
    ASSERT_NE(project, nullptr);
    engine->sequencer->SetLoopStart(1024);
    engine->sequencer->SetLoopEnd(3072);
    const auto control = [&](bool down) { input->OnKey(down ? 1 : 0, 0, kKeyLeftControl); };
    const struct
    {
        const char* name;
        std::function<void()> action;
        bool changed;
    } cases[] = {
        {"play", [&] { TapButton(kPlay); }, false},
        {"stop", [&] { TapButton(kStop); }, false},
        {"stop twice: to the song start",
         [&] {
             TapButton(kStop, 0.1);
             TapButton(kStop, 0.1);
         },
         false},
        {"record, record again (erase keys), stop",
         [&] {
             TapButton(kRecord);
             TapButton(kRecord);
             TapButton(kStop);
         },
         false},
        {"Home", [&] { Key(kKeyHome); }, false},
        {"End", [&] { Key(kKeyEnd); }, false},
        {"Page Up", [&] { Key(kKeyPageUp); }, false},
        {"Page Down", [&] { Key(kKeyPageDown); }, false},
        {"Space, Space",
         [&] {
             Key(kKeySpace);
             Key(kKeySpace);
         },
         false},
        {"Ctrl+Space, Space",
         [&] {
             control(true);
             Key(kKeySpace);
             control(false);
             Key(kKeySpace);
         },
         false},
        {"loop",
         [&] {
             TapButton(kLoop);
             RunAudioBlock();
         },
         true},
        {"click", [&] { TapButton(kClick); }, true},
    };
    for (const auto& c : cases)
    {
        engine->sequencer->Stop();
        engine->sequencer->SetPosition(1500);
        project->SetModified(false);
        c.action();
        EXPECT_EQ(project->IsModified(), c.changed) << c.name;
    }
    engine->sequencer->Stop();
}

TEST_F(StatusBarTest, ToolLabelsShowTheTempoAndTheRecordQuantize)
{
    EXPECT_STREQ(bar->GetTempoLabel(), "120.0");
    engine->sequencer->SetTempo(97.25f);
    Frame();
    EXPECT_STREQ(bar->GetTempoLabel(), "97.2");

    const struct
    {
        cQuantizeSettings settings;
        const char* label;
    } cases[] = {
        {{1, 5, cQuantizeSettings::kStraight, 0.0f}, "1/16"}, {{1, 4, cQuantizeSettings::kTriplet, 0.0f}, "1/8T"},
        {{1, 5, cQuantizeSettings::kDotted, 0.0f}, "1/16D"},  {{1, 5, cQuantizeSettings::kStraight, 0.5f}, "1/16S"},
        {{1, 0, cQuantizeSettings::kStraight, 0.0f}, "OFF"},
    };
    for (const auto& c : cases)
    {
        cWidgetStatusBar::ApplyRecordQuantize(c.settings);
        Frame();
        EXPECT_STREQ(bar->GetQuantizeLabel(), c.label);
        EXPECT_TRUE(FindText(c.label).has_value()) << c.label;
    }
}

// A value the bar shows that changes without an input is changed through
// its model on another thread (a song's load, the audio thread's events):
// the change asks for a frame and the bar takes the value then, so the loop
// that draws only asked frames shows it within two, and draws nothing more
// once it shows. Nothing here waits on a clock: a busy machine changes none
// of it.
TEST_F(StatusBarTest, AValueChangedThroughItsModelOnAnyThreadIsOnTheScreenWithinTwoFrames)
{
    cSequencer& sequencer = *engine->sequencer;
    const struct
    {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> shown;
    } cases[] = {
        {"the record quantize set through the bar's model",
         [] {
             cWidgetStatusBar::ApplyRecordQuantize({1, 4, cQuantizeSettings::kTriplet, 0.0f});
         },
         {"1/8T"}},
        {"the tempo set through the sequencer", [&] { sequencer.SetTempo(97.25f); }, {"97.2"}},
        {"the tempo an event sets on the audio thread",
         [&] {
             sequencer.PostEvent(MakeSetFloatEvent(cSequencer::kParamTempo, 133.0f));
             RunAudioBlock();
         },
         {"133.0"}},
        {"a new song's tempo and record quantize", [&] { sequencer.NewSong(); }, {"120.0", "1/16"}},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(SettleToRest()) << "before " << c.name;
        for (const std::string& text : c.shown)
            ASSERT_FALSE(FindText(text).has_value()) << c.name << ": " << text << " shows before the change";
        std::thread(c.change).join();
        LoopFrame();
        LoopFrame();
        for (const std::string& text : c.shown)
            EXPECT_TRUE(FindText(text).has_value())
                << c.name << ": " << text << " is not on the screen two frames later";
        EXPECT_TRUE(SettleToRest()) << "after " << c.name;
        int drawn = 0;
        for (int turn = 0; turn < 30; ++turn)
            drawn += LoopFrame() ? 1 : 0;
        EXPECT_EQ(drawn, 0) << "frames drawn after " << c.name << " showed";
    }
    cWidgetStatusBar::ApplyRecordQuantize(cQuantizeSettings());
}

TEST_F(StatusBarTest, RecordQuantizeDerivesTheRecordGrid)
{
    cWidgetStatusBar::ApplyRecordQuantize({1, 5, cQuantizeSettings::kDotted, 0.0f});
    EXPECT_EQ(gRecordQuantizeSettings.type, cQuantizeSettings::kDotted);
    EXPECT_FLOAT_EQ(gRecordQuantizeGrid.interval, 96.0f);
    EXPECT_FLOAT_EQ(gRecordQuantizeGrid.swingOffset, 0.0f);
    cWidgetStatusBar::ApplyRecordQuantize({1, 5, cQuantizeSettings::kStraight, 0.5f});
    EXPECT_FLOAT_EQ(gRecordQuantizeGrid.interval, 64.0f);
    EXPECT_NEAR(gRecordQuantizeGrid.swingOffset, 10.667f, 0.001f);
    cWidgetStatusBar::ApplyRecordQuantize(cQuantizeSettings());
}

// QUANTIZE opens "Record Quantize" below itself showing the record settings;
// a choice there sets the record grid and the button's label, and a second
// tap closes it.
TEST_F(StatusBarTest, QuantizeOpensTheRecordQuantizeDialogueWhoseChoicesSetTheRecordGrid)
{
    cWidgetStatusBar::ApplyRecordQuantize({1, 5, cQuantizeSettings::kStraight, 0.0f});
    Frame();
    cQuantizeDialogue* dialogue = bar->GetRecordQuantizeDialogue();
    ASSERT_FALSE(dialogue->IsShown());
    EXPECT_FALSE(bar->IsPopupOpen());

    TapButton(cWidgetStatusBar::kQuantize);
    Frame();
    ASSERT_TRUE(dialogue->IsShown());
    EXPECT_TRUE(bar->IsPopupOpen());
    EXPECT_STREQ(dialogue->GetName(), "Record Quantize");
    EXPECT_EQ(dialogue->GetAnchor(), bar->GetButton(cWidgetStatusBar::kQuantize));
    EXPECT_GE(dialogue->GetRect().yMin, bar->GetButton(cWidgetStatusBar::kQuantize)->GetRect().yMax - 1.0f);
    EXPECT_EQ(bar->GetButton(cWidgetStatusBar::kQuantize)->value, 1);
    cQuantizeSettingsUI* settings = dialogue->GetSettingsUI();
    EXPECT_TRUE(settings->GetIntervalSelector()->IsItemLit(5));

    constexpr int32_t kEighth = 4, kTripletCell = 1;
    TapAt(Centre(settings->GetIntervalSelector()->items[kEighth].normalImage.layoutRect));
    TapAt(Centre(settings->GetFeelSelector()->items[kTripletCell].normalImage.layoutRect));
    Frame();
    EXPECT_EQ(gRecordQuantizeSettings.interval, kEighth);
    EXPECT_EQ(gRecordQuantizeSettings.type, cQuantizeSettings::kTriplet);
    EXPECT_NEAR(gRecordQuantizeGrid.interval, 128.0f * 2.0f / 3.0f, 1e-3f);
    EXPECT_STREQ(bar->GetQuantizeLabel(), "1/8T");
    EXPECT_FALSE(settings->GetSwingSpin()->IsEnabled());
    EXPECT_TRUE(dialogue->IsShown());

    TapButton(cWidgetStatusBar::kQuantize);
    Frame();
    EXPECT_FALSE(dialogue->IsShown());
    EXPECT_EQ(bar->GetButton(cWidgetStatusBar::kQuantize)->value, 0);
    cWidgetStatusBar::ApplyRecordQuantize(cQuantizeSettings());
}

TEST_F(StatusBarTest, MessagesTakeTheTitlesPlaceFor90FramesOfOneAndAHalfSecondsAt60)
{
    bar->GetTitleText() = "Mixer";
    ui->ShowStatusMessage("Loaded");
    int frames = 0;
    for (Frame(); std::string(bar->GetScreen()->GetText()) == "Loaded" && frames < 200; Frame())
        ++frames;
    EXPECT_EQ(frames, 90);
    EXPECT_STREQ(bar->GetScreen()->GetText(), "Mixer");

    ui->ShowTimedMessage("MEMORY LOW - Save your work", 4.0f, true);
    Frame();
    EXPECT_TRUE(bar->IsMessageBlinking());
    EXPECT_EQ(bar->GetScreen()->GetTextColour() >> 24, uint32_t(manager->GetBlinkAlpha()));
}

// The frame loop's clock, driven: it moves by a frame's work, by the pacer's
// sleeps, and by a microsecond a reading, as the pacer's spin sees it move.
double sFrameClock = 0.0;
double ReadFrameClock() { return sFrameClock += 1e-6; }
void SleepOnFrameClock(double until) { sFrameClock = std::max(sFrameClock, until); }

// Frames paced on the driven clock as the program's loop paces them, each
// drawing the main screen after its work.
class cDrivenFrames
{
public:
    cDrivenFrames(float framesPerSecond, double workSeconds, std::function<void()> draw)
        : mWork(workSeconds)
        , mDraw(std::move(draw))
    {
        sFrameClock = 100.0;
        mPacer.SetFramesPerSecond(framesPerSecond);
        Next();
    }
    void Next()
    {
        mPacer.WaitForFrameStart();
        mDraw();
        sFrameClock += mWork;
        mPacer.EndFrame(true);
    }
    double Start() const { return mPacer.GetLastFrameTime(); }

private:
    cFramePacer mPacer{&ReadFrameClock, &SleepOnFrameClock};
    double mWork;
    std::function<void()> mDraw;
};

// "Saved Project 'Rock On'" asks 2.5 s: that long it shows, from the first
// frame that draws it to the first that draws the title again, whether the
// program draws 60, 30 or 144 frames a second, or a busy machine draws 20
// where 60 are asked.
TEST_F(StatusBarTest, AMessageLastsTheSecondsItIsGivenWhateverTheFrameRate)
{
    constexpr char kSaved[] = "Saved Project 'Rock On'";
    const struct
    {
        const char* what;
        float rate;
        double work;
    } cases[] = {
        {"60 frames a second", 60.0f, 0.004},
        {"30 frames a second", 30.0f, 0.004},
        {"144 frames a second", 144.0f, 0.002},
        {"60 asked, 20 drawn", 60.0f, 0.05},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetFrameTiming(c.rate);
        cDrivenFrames frames(c.rate, c.work, [this] { Frame(); });
        bar->GetTitleText() = "Mixer";
        ui->ShowTimedMessage(kSaved, 2.5f, false);
        frames.Next();
        ASSERT_STREQ(bar->GetScreen()->GetText(), kSaved);
        const double shown = frames.Start();
        while (std::string(bar->GetScreen()->GetText()) == kSaved && frames.Start() < shown + 10.0)
            frames.Next();
        EXPECT_STREQ(bar->GetScreen()->GetText(), "Mixer");
        const double frameSeconds = std::max(1.0 / c.rate, c.work);
        EXPECT_NEAR(frames.Start() - shown, 2.5, frameSeconds + 0.001);
    }
    SetFrameTiming(60.0f);
}

// A stall of seconds (a machine swapping) stands for one long frame: the
// message shown for a frame before it is still read after it, for its
// seconds less those two frames.
TEST_F(StatusBarTest, AStallOfSecondsLeavesTheMessageUp)
{
    constexpr char kLoaded[] = "Loaded Project 'Rock On'";
    cDrivenFrames frames(60.0f, 0.004, [this] { Frame(); });
    bar->GetTitleText() = "Mixer";
    ui->ShowTimedMessage(kLoaded, 2.5f, false);
    frames.Next();
    sFrameClock += 3.0;
    frames.Next();
    EXPECT_STREQ(bar->GetScreen()->GetText(), kLoaded) << "after the stall";
    const double resumed = frames.Start();
    while (std::string(bar->GetScreen()->GetText()) == kLoaded && frames.Start() < resumed + 10.0)
        frames.Next();
    EXPECT_NEAR(frames.Start() - resumed, 2.5 - 1.0 / 60.0 - kLongestFrameStep, 1.0 / 60.0 + 0.001);
}

// A message's seconds count from when it can be read: held while something
// lies over the main screens (the start-up cover, the help box), it stays
// as long as the hold, then shows its whole time.
TEST_F(StatusBarTest, AMessageHeldFromViewShowsItsWholeTimeOnceLetGo)
{
    constexpr char kLoaded[] = "Loaded Project 'Rock On'";
    cDrivenFrames frames(60.0f, 0.004, [this] { Frame(); });
    bar->GetTitleText() = "Mixer";
    bar->HoldMessageTime(true);
    ui->ShowTimedMessage(kLoaded, 2.5f, false);
    for (int frame = 0; frame < 600; ++frame)
        frames.Next();
    EXPECT_STREQ(bar->GetScreen()->GetText(), kLoaded) << "after ten seconds held";
    EXPECT_FLOAT_EQ(bar->GetMessageTimer(), 2.5f);
    bar->HoldMessageTime(false);
    frames.Next();
    const double shown = frames.Start();
    while (std::string(bar->GetScreen()->GetText()) == kLoaded && frames.Start() < shown + 10.0)
        frames.Next();
    EXPECT_STREQ(bar->GetScreen()->GetText(), "Mixer");
    EXPECT_NEAR(frames.Start() - shown, 2.5, 1.0 / 60.0 + 0.001);
}

std::vector<std::string> sTold;
void RecordTold(const char* detail) { sTold.push_back(detail); }

// A notice kept for the user to act on (a folder that could not be shown)
// is never gone before it could be read: a message meanwhile, and a
// dialogue's close that clears the message, only put it off; its ten
// seconds count only while it shows where it can be read, neither under
// the start-up cover nor while an alert holds the user's eye; a second one
// waits its turn. A tap on its words tells its detail once and ends it; a tap
// on a message over it, or on the song position, does not.
TEST_F(StatusBarTest, AKeptNoticeIsNeverGoneBeforeItCouldBeReadAndATapOnItTellsItsDetail)
{
    constexpr char kFolder[] = "Couldn't show the folder 'Mixdowns': tap here for its path";
    constexpr char kManual[] = "Couldn't open the manual: tap here for its address";
    sTold.clear();
    bar->GetTitleText() = "Mixer";
    bar->KeepNotice(kFolder, "/home/user/Mixdowns/", 10.0f, cDelegate(&RecordTold));
    bar->KeepNotice(kManual, "file:///manual.html", 10.0f, cDelegate(&RecordTold));
    const auto line = [&] { return std::string(bar->GetScreen()->GetText()); };
    int readFrames = 1;
    Frame();
    EXPECT_EQ(line(), kFolder);
    ui->ShowStatusMessage("Volume 80");
    Frame();
    EXPECT_EQ(line(), "Volume 80");
    Frame(90);
    EXPECT_EQ(line(), kFolder) << "after the message";
    ui->ShowTimedMessage("Saved Project 'Rock On'", 2.5f);
    Frame();
    ui->ClearTimedMessage();
    Frame();
    EXPECT_EQ(line(), kFolder) << "after a dialogue's close";
    readFrames += 2;

    bar->HoldMessageTime(true);
    Frame(1200);
    bar->HoldMessageTime(false);
    EXPECT_EQ(line(), kFolder) << "after twenty seconds under the start-up cover";
    cWidgetAlert* alert = ui->GetAlert();
    alert->Reset(0);
    alert->SetName("Exported Project 'Song.qpk'");
    alert->SetButton(kAlertOK, "OK");
    alert->Show(cDelegate());
    Frame(1200);
    EXPECT_EQ(line(), kFolder) << "after twenty seconds under an alert";
    alert->Hide();
    Frame(30);
    readFrames += 30;
    ASSERT_EQ(line(), kFolder) << "once the alert has gone";

    // Its ten seconds, 600 frames, where it can be read.
    int frames = readFrames;
    for (; line() == kFolder && frames < 1000; ++frames)
        Frame();
    EXPECT_NEAR(frames, 600, 2);
    EXPECT_EQ(line(), kManual) << "the second's turn";
    EXPECT_TRUE(sTold.empty());

    const cRect& screen = bar->GetScreen()->GetRect();
    const cVector2 words = {screen.xMin + 40.0f, (screen.yMin + screen.yMax) * 0.5f};
    ui->ShowStatusMessage("Volume 80");
    Frame();
    TapAt(words);
    TapAt({bar->GetScreen()->GetPositionTextLeft() + 10.0f, words.Y});
    Frame(90);
    EXPECT_TRUE(sTold.empty()) << "a tap on a message, and one on the position";
    ASSERT_EQ(line(), kManual);
    TapAt(words);
    EXPECT_EQ(sTold, std::vector<std::string>{"file:///manual.html"});
    EXPECT_EQ(line(), "Mixer");
    EXPECT_STREQ(bar->GetKeptNotice(), "");
    TapAt(words);
    EXPECT_EQ(sTold.size(), 1u) << "told once";
}

// A kept notice the phone's line cannot hold whole (that a version was kept
// aside) is never cut: it shows in parts, each whole on the line, in turn,
// each for at least two and a half seconds and together for at least the
// notice's time. A tap on a part shows the next; one on the last ends it.
TEST_F(StatusBarTest, AKeptNoticeTheLineCannotHoldShowsWholeInPartsEachForItsTimeAndATapShowsTheNext)
{
    constexpr char kKept[] = "Saved: the last save of 'K' is kept aside, on the project page";
    Build(kDeviceClassPhone, 480, 320);
    bar->GetTitleText() = "Project 'K'";
    sTold.clear();
    const auto line = [&] { return std::string(bar->GetScreen()->GetText()); };
    bar->KeepNotice(kKept, "", 4.0f, cDelegate(&RecordTold));
    Frame();
    std::vector<std::string> parts;
    std::vector<int> frames;
    for (int frame = 0; frame < 2000 && line() != "Project 'K'"; ++frame)
    {
        if (parts.empty() || parts.back() != line())
        {
            parts.push_back(line());
            frames.push_back(0);
        }
        ++frames.back();
        EXPECT_EQ(std::string(bar->GetScreen()->GetDrawnText()), line()) << "a part cut to fit";
        Frame();
    }
    ASSERT_GE(parts.size(), 2u) << "the phone's line held the notice whole: " << ::testing::PrintToString(parts);
    EXPECT_EQ(cBarReader::Joined(parts), kKept) << ::testing::PrintToString(parts);
    for (size_t part = 0; part < parts.size(); ++part)
        EXPECT_GE(frames[part], 149) << parts[part];
    int all = 0;
    for (const int shown : frames)
        all += shown;
    EXPECT_GE(all, 239) << "the notice's four seconds";
    EXPECT_STREQ(bar->GetKeptNotice(), "");

    bar->KeepNotice(kKept, "", 4.0f, cDelegate(&RecordTold));
    Frame();
    const cRect& screen = bar->GetScreen()->GetRect();
    const cVector2 words = {screen.xMin + 20.0f, (screen.yMin + screen.yMax) * 0.5f};
    for (size_t part = 0; part < parts.size(); ++part)
    {
        EXPECT_EQ(line(), parts[part]) << "before tap " << part;
        TapAt(words);
    }
    EXPECT_EQ(line(), "Project 'K'");
    EXPECT_EQ(sTold, std::vector<std::string>{""}) << "the last part's tap ends it, once";
}

std::vector<std::string> sOpened;
bool RecordOpened(const char* address)
{
    sOpened.push_back(address);
    return true;
}

TEST_F(StatusBarTest, HoldingTheScreenOpensTheManualOnceExceptOverADialogue)
{
    sOpened.clear();
    cWidgetStatusBar::SetURLOpener(&RecordOpened);
    OpenMenu();
    const cRect& screen = bar->GetScreen()->GetRect();
    const cVector2 text = {screen.xMin + 40.0f, (screen.yMin + screen.yMax) * 0.5f};
    Down(1, text.X, text.Y);
    Frame(200);
    Up(1, text.X, text.Y);
    ASSERT_EQ(sOpened.size(), 1u);
    EXPECT_EQ(sOpened[0].rfind("file://", 0), 0u);
    EXPECT_NE(sOpened[0].find("/Manual/QuilWeb00-Home.html"), std::string::npos);
    EXPECT_FALSE(menu->IsOpen());

    bar->PushState(cDelegate(), true);
    Frame();
    Down(1, text.X, text.Y);
    Frame(80);
    Up(1, text.X, text.Y);
    EXPECT_EQ(sOpened.size(), 1u);
}

} // namespace

namespace
{
// A note recorded into slot 1's track at once, as live input reaches the song.
void RecordANote(cSequencer& sequencer)
{
    sequencer.SetLoopEnabled(false);
    gTransport.countInBars = 0;
    sequencer.SetPosition(0);
    sequencer.Play(0);
    sequencer.Record();
    cAudioEvent on;
    on.type = kAudioEventNoteOn;
    on.slot = 1;
    on.SetNote(60, 100);
    on.wordB = (kVoiceSourceMIDI << 24) | 1;
    gTransport.position = 100;
    sequencer.HandleEvent(on);
    cAudioEvent off = on;
    off.type = kAudioEventNoteOff;
    gTransport.position = 300;
    sequencer.HandleEvent(off);
    gTransport.position = 400;
    sequencer.Stop();
}

TEST_F(StatusBarTest, UndoAsksBeforeTakingTheLastRecordSessionBack)
{
    engine->OpenProject();
    TapButton(kUndo);
    EXPECT_FALSE(ui->GetAlert()->IsShown()) << "nothing to undo yet";
    RecordANote(*engine->sequencer);
    Frame();
    ASSERT_TRUE(Lit(kUndo));

    TapButton(kUndo);
    Frame(20);
    cWidgetAlert* alert = ui->GetAlert();
    ASSERT_TRUE(alert->IsShown());
    EXPECT_STREQ(alert->GetName(), "Undo Real-Time Record");
    EXPECT_STREQ(alert->firstLine.CStr(), "Are you sure you want to undo the last record session?");
    EXPECT_STREQ(alert->secondLine.CStr(), "This operation cannot be redone.");
    EXPECT_TRUE(alert->GetButton(kAlertCancel)->IsVisible());
    EXPECT_TRUE(alert->GetButton(kAlertOK)->IsVisible());
    EXPECT_FALSE(alert->GetButton(kAlertNo)->IsVisible());

    // Cancel keeps the session.
    TapAt(Centre(alert->GetButton(kAlertCancel)->GetRect()));
    Frame(20);
    EXPECT_TRUE(Lit(kUndo));
    const int32_t changes = gTransport.changeCounter.load();
    // OK undoes it and closes the menu it was asked from.
    OpenMenu();
    TapButton(kUndo);
    Frame(20);
    ASSERT_TRUE(menu->IsOpen());
    TapAt(Centre(alert->GetButton(kAlertOK)->GetRect()));
    Frame(20);
    EXPECT_EQ(gTransport.changeCounter.load(), changes + 1);
    EXPECT_FALSE(Lit(kUndo));
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(bar->GetButton(kMenu)->value, 0);
}

// Both manual pages that teach recording tell the question UNDO asks as the
// screen shows it: its title and both lines as they quote them, and the
// buttons they name.
TEST_F(StatusBarTest, TheManualQuotesTheUndoQuestionAsItIs)
{
    engine->OpenProject();
    RecordANote(*engine->sequencer);
    Frame();
    TapButton(kUndo);
    Frame(20);
    cWidgetAlert* alert = ui->GetAlert();
    ASSERT_TRUE(alert->IsShown());
    const std::vector<std::string> texts = {alert->GetName(), alert->firstLine.CStr(), alert->secondLine.CStr()};
    std::vector<std::string> buttons;
    for (int32_t i = 0; i < kAlertButtonCount; ++i)
        if (alert->GetButton(i)->IsVisible())
            buttons.emplace_back(alert->GetButton(i)->GetName());
    std::sort(buttons.begin(), buttons.end());
    for (const char* file : {"QuilWeb01-FirstSong.html", "QuilWeb02-PadsAndSamples.html"})
    {
        const cManualPage page(file);
        ASSERT_TRUE(page.IsRead()) << "the generator wrote no " << file;
        const std::string sentence = page.SentenceWith(alert->GetName());
        EXPECT_EQ(cManualPage::Quotes(sentence), texts) << file << " says: " << sentence;
        std::vector<std::string> named = cManualPage::Emphasised(sentence);
        std::sort(named.begin(), named.end());
        EXPECT_EQ(named, buttons) << file << " says: " << sentence;
    }
}

// What a tap reaches of the bar at one width, with the main menu open: each
// control where the bar or the menu holds it, and what a tap on it does.
class StatusBarReachTest : public StatusBarTest
{
protected:
    // Whether the control shows where a tap reaches it, and does there what
    // it does; why not in failures, for the width given.
    void CheckReach(float width, int32_t deviceClass)
    {
        const std::string where = "at " + std::to_string(int(width)) + " px, class " + std::to_string(deviceClass);
        SCOPED_TRACE(where);
        UseScreen(width, kHeight);
        Frame();
        ASSERT_NO_FATAL_FAILURE(ExpectApart("the bar", {}));
        ASSERT_TRUE(bar->GetButton(kMenu)->IsVisible());
        OpenTheMenu();
        ASSERT_NO_FATAL_FAILURE(ExpectApart("the bar with the menu open", menu->GetRect()));

        TapTool(kTempo, [&] { return bar->GetTempoPopup()->IsShown() && VeilsThePageUnderTheRows(); });
        TapTool(kQuantize, [&] { return bar->GetRecordQuantizeDialogue()->IsShown(); });
        const bool loop = gTransport.loopOn.load() != 0;
        TapTool(kLoop, [&] {
            RunAudioBlock();
            return (gTransport.loopOn.load() != 0) != loop;
        });
        for (int32_t taps = 0; taps < 3; ++taps)
        {
            const int32_t next = (gTransport.metronomeMode.load() + 1) % 3;
            TapTool(
                kClick, [&] { return gTransport.metronomeMode.load() == next; }, false);
        }
        TapTool(
            kPlay, [] { return gTransport.state.load() != cTransport::kStopped; }, false);
        TapTool(
            kStop, [] { return gTransport.state.load() == cTransport::kStopped; }, false);
        TapTool(
            kRecord, [] { return gTransport.state.load() != cTransport::kStopped; }, false);
        TapTool(
            kStop, [] { return gTransport.state.load() == cTransport::kStopped; }, false);
        // UNDO asks only with a record session to undo; Cancel keeps it.
        RecordANote(*engine->sequencer);
        TapTool(
            kUndo, [&] { return ui->GetAlert()->IsShown(); }, false);
        Frame(20);
        TapAt(Centre(ui->GetAlert()->GetButton(kAlertCancel)->GetRect()));
        Frame(20);

        // The pages: on the bar, else the menu's own SONG and MANAGE and its
        // first cell.
        // Where a menu's button is drawn, which its rectangle, clipped to the
        // screen, does not tell.
        const auto shownIn = [](cWidgetButton* button) {
            return [button] {
                return button->IsVisible() ? button->GetContentBounds() : cRect{0.0f, 0.0f, 0.0f, 0.0f};
            };
        };
        TapPage(
            kMixer, [&] { return grid->GetCell(0).rect; },
            [&] { return menu->GetPageType() == cWidgetMainMenu::kPageInstrument && menu->GetSelectedSlot() == 0; });
        TapPage(kSong, shownIn(menu->GetSongButton()),
                [&] { return menu->GetPageType() == cWidgetMainMenu::kPageSong; });
        TapPage(kManage, shownIn(menu->GetManageButton()),
                [&] { return menu->GetPageType() == cWidgetMainMenu::kPageManage; });
        ASSERT_NO_FATAL_FAILURE(OpenTheMenu());
        ExpectRowsTakeTheirPresses();
        TapButton(kMenu);
        Frame(12);
        EXPECT_FALSE(menu->IsVisible()) << "the menu button closes the menu";
    }

    static constexpr float kHeight = 600.0f;

    void OpenTheMenu()
    {
        if (!menu->IsOpen())
            OpenMenu();
        ASSERT_TRUE(menu->IsOpen());
    }
    // Every button the bar shows lies on the screen, apart from the others
    // and from what lies over the page below the bar.
    void ExpectApart(const char* state, const cRect& below)
    {
        const cRect& screen = manager->GetScreenRect();
        std::vector<cWidgetButton*> shown;
        for (int32_t tag = 0; tag < cWidgetStatusBar::kButtonCount; ++tag)
            if (bar->GetButton(tag)->IsVisible())
                shown.push_back(bar->GetButton(tag));
        for (size_t i = 0; i < shown.size(); ++i)
        {
            const cRect& a = shown[i]->GetRect();
            EXPECT_TRUE(a.xMin >= screen.xMin && a.xMax <= screen.xMax && a.xMax - a.xMin >= 52.0f)
                << state << ": " << Named(shown[i]) << " is cut by the screen's edge";
            EXPECT_FALSE(Overlap(a, below)) << state << ": " << Named(shown[i]) << " lies under the menu";
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(Overlap(a, shown[j]->GetRect()))
                    << state << ": " << Named(shown[i]) << " and " << Named(shown[j]) << " overlap";
        }
    }
    // The menu's veil over the whole page, while a popup shows, leaves the
    // bar's rows clear: it begins under them.
    bool VeilsThePageUnderTheRows() const
    {
        const float width = manager->GetScreenRect().xMax;
        for (const cDrawnQuad& quad : Quads())
            if (quad.colour == 0x80000000u && quad.rect.xMin == 0.0f && quad.rect.xMax == width)
                return quad.rect.yMin == bar->GetRowsRect().yMax;
        return false;
    }
    // A press on the bar's last row clear of its buttons is the bar's: it
    // reaches no page beneath.
    void ExpectRowsTakeTheirPresses()
    {
        const cRect rows = bar->GetRowsRect();
        const cVector2 point = {rows.xMax - 1.0f, rows.yMax - 1.0f};
        for (int32_t tag = 0; tag < cWidgetStatusBar::kButtonCount; ++tag)
            if (bar->GetButton(tag)->IsVisible() && bar->GetButton(tag)->GetRect().Contains(point))
                return;
        cTouch* touch = input->GetTouchTracker().BeginTouchAt(1, point.X, point.Y, 1.0);
        EXPECT_EQ(bar->HandleTouch(kTouchDown, touch, nullptr), bar->GetRowCount() > 1)
            << "a press at the right end of the bar's last row";
        Up(1, point.X, point.Y);
        Frame();
    }
    static std::string Named(cWidgetButton* button)
    {
        return *button->GetName() ? button->GetName() : "the button of tag " + std::to_string(button->GetTag());
    }
    static bool Overlap(const cRect& a, const cRect& b)
    {
        return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
    }
    // A tap on the tool's middle, then a check of what it did; a tool that
    // toggles is tapped again to leave it as it was.
    void TapTool(int32_t tag, const std::function<bool()>& done, bool again = true)
    {
        cWidgetButton* tool = bar->GetButton(tag);
        EXPECT_TRUE(tool->IsVisible()) << Named(tool) << " is not on the bar with the menu open";
        if (!tool->IsVisible())
            return;
        TapButton(tag);
        Frame();
        EXPECT_TRUE(done()) << "a tap on " << Named(tool) << " did not reach it";
        if (again)
        {
            TapButton(tag);
            Frame();
            EXPECT_FALSE(done()) << "a second tap on " << Named(tool) << " did not reach it";
        }
        EXPECT_TRUE(menu->IsOpen()) << Named(tool) << " closed the menu";
    }
    // A page button on the bar, or where the menu holds it, tapped with the
    // menu open.
    void TapPage(int32_t tag, const std::function<cRect()>& inMenu, const std::function<bool()>& shown)
    {
        ASSERT_NO_FATAL_FAILURE(OpenTheMenu());
        menu->SelectPage(tag == kManage ? cWidgetMainMenu::kPageSong : cWidgetMainMenu::kPageManage, 0);
        ASSERT_FALSE(shown());
        cWidgetButton* onBar = bar->GetButton(tag);
        const cRect& screen = manager->GetScreenRect();
        const cRect at = onBar->IsVisible() ? onBar->GetRect() : inMenu();
        EXPECT_TRUE(at.xMin >= screen.xMin && at.xMax <= screen.xMax && at.yMax <= screen.yMax && at.xMax > at.xMin)
            << onBar->GetName() << " is cut by the screen's edge, or not there";
        TapAt(Centre(at));
        Frame(12);
        EXPECT_TRUE(shown()) << "a tap on " << onBar->GetName() << " did not reach it";
        EXPECT_FALSE(menu->IsOpen()) << onBar->GetName() << " left the menu open";
    }
};

// However narrow the window (a tiling window manager ignores the least
// width the program asks for, and without a window manager nothing holds
// it), every control of the bar is within reach: on the bar, or, with the
// main menu open, on the bar's rows, as the menu's SONG and MANAGE or as its
// first cell, the mixer's; each lies apart from the others, on the screen,
// and a tap on its middle does what it does.
TEST_F(StatusBarReachTest, EveryControlIsWithinReachAtEveryWidthTheWindowCanTake)
{
    engine->OpenProject();
    // The program lays itself out no narrower than 240 px. The tablet's
    // larger buttons need 296 px to set the menu's SONG and MANAGE side by
    // side: below, MANAGE runs past the window's edge.
    const struct
    {
        int32_t deviceClass;
        float least;
    } classes[] = {{kDeviceClassDesktop, 240.0f}, {kDeviceClassPhone, 240.0f}, {kDeviceClassTablet, 296.0f}};
    for (const auto& c : classes)
    {
        Build(c.deviceClass, 1024.0f, 600.0f);
        std::vector<float> widths = {c.least, 466.0f, 467.0f, 475.0f, 476.0f, 477.0f};
        for (float width = c.least + 24.0f; width <= 1024.0f; width += 24.0f)
            widths.push_back(width);
        for (float width : widths)
            ASSERT_NO_FATAL_FAILURE(CheckReach(width, c.deviceClass));
    }
}
} // namespace
