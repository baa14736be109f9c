#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "ScreenWalk.h"
#include "SdlEvents.h"
#include "app/MainUI.h"
#include "app/WidgetInstrumentGrid.h"
#include "app/WidgetMainMenu.h"
#include "app/WidgetStatusBar.h"
#include "audio/AudioEvent.h"
#include "audio/InstrumentPackageRegistry.h"
#include "audio/InstrumentSlotTable.h"
#include "base/CriticalSection.h"
#include "editors/PianoRoll.h"
#include "editors/SequencerUI.h"
#include "instruments/pads/TriggerPad.h"
#include "instruments/pads/TriggerPadInstrument.h"
#include "instruments/pads/TriggerPadPackage.h"
#include "instruments/pads/ui/TriggerPadControlPanel.h"
#include "instruments/pads/ui/TriggerPadPanelEdit.h"
#include "instruments/pads/ui/TriggerPadPages.h"
#include "instruments/pads/ui/TriggerPadPanelAutoBeat.h"
#include "instruments/pads/ui/TriggerPadUI.h"
#include "instruments/pads/ui/TriggerPadWidget.h"
#include "pads/PadTestSupport.h"
#include "platform/DisplayMetrics.h"
#include "sampler/WidgetSampler.h"
#include "sampler/WidgetSamplerPanelResample.h"
#include "sequencer/Pattern.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/Sequencer.h"
#include "sequencer/Track.h"
#include "sequencer/TrackList.h"
#include "support/ManualPage.h"
#include "support/LegibilityProbe.h"
#include "support/OffscreenGL.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetSpinButton.h"

// The whole program in this process, headless, its audio on the driven
// clock, a frame's worth after each frame: a new project opens on the pad page, whose keys and pads sound when they
// are played, a muted pad stays silent, and a key held with the auto-beat's
// "1/16" repeats on the song's sixteenth notes.
namespace
{
constexpr double kPadPageRate = 44100.0;
// A hit: a twentieth of a second of sound, then silence.
constexpr int32_t kHitFrames = 2205;
// The desktop's window, whose pixels are read.
constexpr int kWidth = 1024, kHeight = 768;

// Where each sound begins after at least 20 ms of silence.
std::vector<size_t> Onsets(const std::vector<int16_t>& samples)
{
    std::vector<size_t> onsets;
    size_t quiet = size_t(kPadPageRate);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        if (samples[i] == 0)
        {
            ++quiet;
            continue;
        }
        if (quiet > size_t(kPadPageRate * 0.02))
            onsets.push_back(i);
        quiet = 0;
    }
    return onsets;
}

size_t OnsetsBetween(const std::vector<size_t>& onsets, size_t from, size_t to)
{
    size_t count = 0;
    for (size_t onset : onsets)
        count += onset >= from && onset < to;
    return count;
}

cTriggerPadUI* PadPage()
{
    auto* package = static_cast<cTriggerPadPackage*>(cInstrumentPackageRegistry::GetInstance()->FindPackage("VRX"));
    return package ? static_cast<cTriggerPadUI*>(package->GetEditor()) : nullptr;
}

cVector2 CentreOfRect(const cRect& rect) { return {(rect.xMin + rect.xMax) * 0.5f, (rect.yMin + rect.yMax) * 0.5f}; }

cVector2 PadCentre(int32_t pad)
{
    const cRect& rect = PadPage()->GetPadGrid()->GetRect();
    const float cellW = (rect.xMax - rect.xMin) / 4.0f, cellH = (rect.yMax - rect.yMin) / 4.0f;
    return {rect.xMin + (float(pad % 4) + 0.5f) * cellW, rect.yMax - (float(pad / 4) + 0.5f) * cellH};
}

void Click(const cVector2& point)
{
    PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, int(point.X), int(point.Y));
    PushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, int(point.X), int(point.Y));
}

void Tap(SDL_Scancode scanCode, SDL_Keycode key)
{
    PushKey(SDL_KEYDOWN, scanCode, key);
    PushKey(SDL_KEYUP, scanCode, key);
}

// The slot of the pads in a new project.
constexpr int32_t kPadsSlot = 1;
constexpr int32_t kSlotCount = cWidgetInstrumentGrid::kSlotCount;

// The name stands in the text as a word of its own.
bool NamesAsAWord(const std::string& text, const std::string& name)
{
    for (size_t at = text.find(name); !name.empty() && at != std::string::npos; at = text.find(name, at + 1))
    {
        const size_t end = at + name.size();
        if ((at == 0 || !std::isalnum(uint8_t(text[at - 1]))) &&
            (end == text.size() || !std::isalnum(uint8_t(text[end]))))
            return true;
    }
    return false;
}
} // namespace

TEST(PadPageProgramTest, KeysAndPadsSoundWhenPlayed)
{
    EmptyInProcessDocumentsOfAReturningUser();
    std::filesystem::create_directories(InProcessDocuments() + "/User/Samples");
    std::ofstream(InProcessDocuments() + "/User/Samples/Hit.wav", std::ios::binary)
        << PadTest::LevelWav(kHitFrames, 0.5f);

    struct cMoment
    {
        const char* what;
        size_t at = 0;
        bool sounds = true;
    };
    cMoment moments[] = {{"z"}, {"x"}, {"1"}, {"pad 3 clicked"}, {"muted pad 4 clicked", 0, false}};
    size_t holdAt = 0, releaseAt = 0;
    bool opened = false;
    std::string title;
    cTriggerPad* pads = nullptr;
    // The application starts the manager and deletes it as its own.
    cDrivenOutput output(*new cAudioManager(cAudioManager::eClock::kDriven));
    auto* application = new cScriptedApplication(kStartupCoverFrames + 60 * 5, [&](cScriptedApplication&, int frame) {
        switch (frame - kStartupCoverFrames)
        {
        case 2:
        {
            auto* instrument =
                static_cast<cTriggerPadInstrument*>(cInstrumentSlotTable::GetInstance()->GetInstrument(1));
            pads = instrument->GetPads();
            // z, x, 1, the third pad, the muted fourth, and "a" for the repeat.
            for (int32_t pad : {0, 1, 12, 2, 3, 4})
                pads->LoadPadSample(pad, "User/Samples/Hit.wav", false);
            pads->PostEvent(MakeSetIntEvent(0x0302 + 3 * 0x10000, 1));
            PadPage()->ModifyFlags(kWidgetStateDirty, 0, true);
            break;
        }
        case 25:
            opened = PadPage()->IsVisible();
            title = cMainUI::GetInstance()->GetStatusBar()->GetTitleText().CStr();
            break;
        case 30:
            moments[0].at = output.Frames(), Tap(SDL_SCANCODE_Z, SDLK_z);
            break;
        case 50:
            moments[1].at = output.Frames(), Tap(SDL_SCANCODE_X, SDLK_x);
            break;
        case 70:
            moments[2].at = output.Frames(), Tap(SDL_SCANCODE_1, SDLK_1);
            break;
        case 90:
            moments[3].at = output.Frames(), Click(PadCentre(2));
            break;
        case 110:
            moments[4].at = output.Frames(), Click(PadCentre(3));
            break;
        case 130:
        {
            auto* home = static_cast<cTriggerPadPageHome*>(
                PadPage()->GetControlPanel()->GetPage(cTriggerPadControlPanel::kPageHome));
            Click(CentreOfRect(home->GetAutoBeatPanel()->GetLengthButton(5)->GetRect()));
            break;
        }
        case 150:
            holdAt = output.Frames();
            PushKey(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
            break;
        case 200:
            releaseAt = output.Frames();
            PushKey(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a);
            break;
        default:
            break;
        }
    });
    application->DriveAudio(&output);
    EXPECT_EQ(RunInProcess(application), 0);

    EXPECT_TRUE(opened) << "a new project opens on the pad page";
    EXPECT_EQ(title, "VRX - Home");
    const std::vector<int16_t> left = output.Left();
    const std::vector<size_t> onsets = Onsets(left);
    ASSERT_GT(releaseAt, holdAt);
    ASSERT_GT(left.size(), releaseAt);
    // Each hit is heard within a quarter of a second of its moment, once.
    for (const cMoment& moment : moments)
        EXPECT_EQ(OnsetsBetween(onsets, moment.at, moment.at + size_t(kPadPageRate / 4)), moment.sounds ? 1u : 0u)
            << moment.what;
    // Held with "1/16" at 120 BPM: a hit every eighth of a second, each on
    // its step to within one 128-frame block.
    std::vector<size_t> repeats;
    for (size_t onset : onsets)
        if (onset >= holdAt && onset < releaseAt + size_t(kPadPageRate / 8))
            repeats.push_back(onset);
    ASSERT_GE(repeats.size(), 4u);
    for (size_t i = 1; i < repeats.size(); ++i)
        EXPECT_NEAR(double(repeats[i] - repeats[i - 1]), kPadPageRate / 8.0, 128.0) << i;
}

// On the phone the pad page shares the main window with pages hidden beside
// it; a tap on each tab still reaches the tab and shows its page.
TEST(PadPageProgramTest, ThePhoneTabsShowTheirPages)
{
    EmptyInProcessDocumentsOfAReturningUser();
    const char* arguments[] = {"-phone"};
    std::vector<int32_t> shown;
    auto* application = new cScriptedApplication(
        kStartupCoverFrames + 60,
        [&](cScriptedApplication&, int frame) {
            const int step = frame - kStartupCoverFrames - 10;
            if (step < 0 || step / 10 > 4)
                return;
            cTriggerPadControlPanel* panel = PadPage()->GetControlPanel();
            const int32_t tabs[4] = {cTriggerPadControlPanel::kPageEdit, cTriggerPadControlPanel::kPageAutoBeat,
                                     cTriggerPadControlPanel::kPageOutput, cTriggerPadControlPanel::kPageHome};
            if (step % 10 == 0 && step > 0)
                shown.push_back(panel->GetShownPage());
            if (step / 10 == 4)
                return;
            // A finger's press: down and up some frames apart.
            const cVector2 tab = CentreOfRect(panel->GetTabButton(tabs[step / 10])->GetRect());
            if (step % 10 == 0)
            {
                PushMouseMove(int(tab.X), int(tab.Y));
                PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, int(tab.X), int(tab.Y));
            }
            else if (step % 10 == 5)
                PushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, int(tab.X), int(tab.Y));
        },
        1, arguments);
    EXPECT_EQ(RunInProcess(application), 0);
    ResetDisplayMetrics();
    EXPECT_EQ(shown, (std::vector<int32_t>{cTriggerPadControlPanel::kPageEdit, cTriggerPadControlPanel::kPageAutoBeat,
                                           cTriggerPadControlPanel::kPageOutput, cTriggerPadControlPanel::kPageHome}));
}

// A bar resampled into a pad from its editor's RECORD: the grid's tile names
// the new sample in the very frame the editor does, and the resample page said
// beforehand what keeping it would do to the pad.
TEST(PadPageProgramTest, ABarResampledIntoAPadNamesItsTileInTheFrameTheEditorDoes)
{
    EmptyInProcessDocumentsOfAReturningUser();
    std::filesystem::create_directories(InProcessDocuments() + "/User/Samples");
    std::ofstream(InProcessDocuments() + "/User/Samples/Kick.wav", std::ios::binary)
        << PadTest::LevelWav(kHitFrames, 0.5f);
    std::string tileBefore;
    std::vector<std::string> shown;
    std::vector<std::string> editorNames, tileNames;
    auto* application = new cScriptedApplication(kStartupCoverFrames + 1, [&](cScriptedApplication& app, int frame) {
        if (frame != kStartupCoverFrames)
            return;
        cScreenWalk walk(app);
        auto* pads = static_cast<cTriggerPadInstrument*>(cInstrumentSlotTable::GetInstance()->GetInstrument(1));
        pads->GetPads()->LoadPadSample(0, "User/Samples/Kick.wav", false);
        PadPage()->ModifyFlags(kWidgetStateDirty, 0, true);
        cTriggerPadControlPanel* panel = PadPage()->GetControlPanel();
        walk.TapAt(panel->GetTabButton(cTriggerPadControlPanel::kPageEdit)->GetRect());
        walk.Settle();
        tileBefore = PadPage()->GetPadGrid()->GetTile(0).GetName();
        walk.TapNamed("RECORD");
        walk.Settle();
        cWidgetSampler* sampler = cMainUI::GetInstance()->GetSampler();
        ASSERT_TRUE(sampler->IsShown());
        cLegibilityProbe probe;
        probe.Capture(
            kWidth, kHeight, [] { cScreenWalk::DrawAlone(*cScreenWalk::Root()); },
            [] { return ReadFramePixels(kWidth, kHeight); });
        for (const cLegibilityProbe::cText& text : probe.Texts())
            if (!text.hidden)
                shown.push_back(text.text);
        sampler->GetPanelResample()->SetNumberOfBars(1);
        walk.TapAt(sampler->GetPanelResample()->GetRecButton()->GetRect());
        ASSERT_TRUE(walk.SettleUntil([&] { return sampler->IsModified(); })) << "the resample made no sample";
        walk.Settle();
        const cWidgetSpinButton* selector =
            static_cast<cTriggerPadPageEdit*>(panel->GetPage(cTriggerPadControlPanel::kPageEdit))
                ->GetEditPanel()
                ->GetPadSelector();
        const std::string shownBefore = selector->GetText();
        // The save behind OK may end within the tap's own frames.
        walk.WatchEachFrame([&] {
            if (editorNames.empty() && selector->GetText() != shownBefore)
            {
                editorNames.push_back(selector->GetText());
                tileNames.push_back(PadPage()->GetPadGrid()->GetTile(0).GetName());
            }
        });
        walk.TapButton(*cMainUI::GetInstance()->GetStatusBar(), cWidgetStatusBar::kBack);
        walk.TapNamed("OK");
        EXPECT_TRUE(walk.SettleUntil([&] { return !editorNames.empty(); })) << "the editor never named a new sample";
        walk.WatchEachFrame(nullptr);
    });
    EXPECT_EQ(RunInProcess(application), 0);

    EXPECT_EQ(tileBefore, "Kick");
    ASSERT_EQ(editorNames, std::vector<std::string>{"01. Bar 1_1"}) << "the editor never showed the new sample";
    EXPECT_EQ(tileNames, std::vector<std::string>{"Bar 1_1"}) << "the grid's tile, in the same frame";
    for (const char* line :
         {"Ready to resample main mix.", "When kept, the new sample replaces the sample of pad 01,",
          "resets its volume and pan to 0.5 and its transpose,", "fine tune, attack, release and direction to 0."})
        EXPECT_NE(std::find(shown.begin(), shown.end(), line), shown.end()) << line;
}

// The pads page tells how to come back to the pads from the piano roll that
// a double tap on their part opens: the main menu, the button at the left of
// the status bar, and the slot the page names there. Followed in the
// program, that way leads to the pads.
TEST(PadPageProgramTest, TheManualsWayFromThePianoRollBackToThePadsLeadsThere)
{
    const cManualPage page("QuilWeb02-PadsAndSamples.html");
    ASSERT_TRUE(page.IsRead()) << "the generator wrote no pads page";
    const std::string sentence = page.SentenceWith("back to the pads");
    ASSERT_NE(sentence.find("the main menu, the button at the left of the status bar"), std::string::npos)
        << "the pads page says: " << sentence;
    EmptyInProcessDocumentsOfAReturningUser();
    bool pianoRoll = false, menuAtTheLeft = false, padsShown = false, pianoRollLeft = false;
    std::vector<std::string> named;
    auto* application = new cScriptedApplication(kStartupCoverFrames + 1, [&](cScriptedApplication& app, int frame) {
        if (frame != kStartupCoverFrames)
            return;
        cScreenWalk walk(app);
        cMainUI* ui = cMainUI::GetInstance();
        cWidgetStatusBar* bar = ui->GetStatusBar();
        walk.TapButton(*bar, cWidgetStatusBar::kSong);
        walk.Settle();
        auto* song = cScreenWalk::FindShown<cSequencerUI>(cScreenWalk::Root());
        ASSERT_NE(song, nullptr);
        cPatternInstance* part = cPatternInstance::CreateWithPrivatePattern();
        part->start = 0;
        part->length = part->pattern->loopLength = 4 * 1024;
        {
            cSequencer& sequencer = *cSequencer::GetInstance();
            cScopedLock lock(sequencer.GetLock());
            cTrackList& tracks = *sequencer.GetTrackList();
            tracks.GetTrack(tracks.GetGroup(kPadsSlot).first)->InsertPart(part);
        }
        song->EditPart(part);
        walk.Settle();
        pianoRoll = song->GetPianoRoll()->IsVisible();

        cWidgetButton* menuButton = bar->GetButton(cWidgetStatusBar::kMenu);
        menuAtTheLeft = menuButton->IsVisible() && menuButton->GetRect().xMin <= bar->GetRect().xMin + 1.0f;
        walk.TapAt(menuButton->GetRect());
        walk.Settle();
        cWidgetInstrumentGrid* grid = ui->GetMainMenu()->GetGrid();
        int32_t chosen = -1;
        for (int32_t slot = 0; slot < kSlotCount; ++slot)
            if (NamesAsAWord(sentence, grid->GetCell(slot).name.CStr()))
            {
                named.emplace_back(grid->GetCell(slot).name.CStr());
                chosen = slot;
            }
        ASSERT_EQ(named.size(), 1u) << "the slot the page names, in: " << sentence;
        walk.TapAt(grid->GetCell(chosen).rect);
        walk.Settle();
        padsShown = PadPage()->IsVisible();
        pianoRollLeft = !song->GetPianoRoll()->IsVisible() || !song->IsVisible();
    });
    EXPECT_EQ(RunInProcess(application), 0);
    EXPECT_TRUE(pianoRoll) << "the part did not open in the piano roll";
    EXPECT_TRUE(menuAtTheLeft);
    EXPECT_TRUE(padsShown) << "the slot the page names is not the pads'";
    EXPECT_TRUE(pianoRollLeft);
}
