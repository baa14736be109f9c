#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "ScreenWalk.h"
#include "app/MainUI.h"
#include "app/WidgetInstrumentGrid.h"
#include "app/WidgetMainMenu.h"
#include "app/WidgetStatusBar.h"
#include "audio/InstrumentSlotTable.h"
#include "base/Clock.h"
#include "base/CriticalSection.h"
#include "editors/PianoRoll.h"
#include "editors/SequencerUI.h"
#include "instruments/pads/TriggerPad.h"
#include "instruments/pads/TriggerPadInstrument.h"
#include "instruments/pads/ui/TriggerPadControlPanel.h"
#include "instruments/pads/ui/TriggerPadEditPopup.h"
#include "instruments/pads/ui/TriggerPadUI.h"
#include "instruments/synth/ui/AnalogueSynthPanelCheek.h"
#include "instruments/synth/ui/AnalogueSynthStripLFO.h"
#include "instruments/synth/ui/AnalogueSynthUI.h"
#include "mixer/Mixer.h"
#include "mixer/MixerChannel.h"
#include "mixer/ui/MixingDeskPanelMixer.h"
#include "mixer/ui/MixingDeskUI.h"
#include "project/KeptVersions.h"
#include "project/ui/WidgetFileBrowser.h"
#include "pads/PadTestSupport.h"
#include "platform/DisplayMetrics.h"
#include "render/DrawList.h"
#include "sampler/WidgetMixdown.h"
#include "sampler/WidgetSampler.h"
#include "sequencer/Pattern.h"
#include "sequencer/PatternEvent.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/Sequencer.h"
#include "sequencer/Track.h"
#include "sequencer/TrackList.h"
#include "render/Renderer.h"
#include "support/ControlOverlaps.h"
#include "support/LegibilityProbe.h"
#include "support/OffscreenGL.h"
#include "ui/InputManager.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetKnob.h"
#include "ui/WidgetLEDCycleButton.h"
#include "ui/WidgetManager.h"
#include "ui/WidgetModalContainer.h"
#include "ui/WidgetPanelScroller.h"
#include "ui/WidgetSpinButton.h"
#include "ui/WidgetTabView.h"

namespace
{
constexpr double kReadableContrast = 4.5;
// Pixels between a text that stands out past its control and the control
// beside it.
constexpr float kDivisionsClearance = 3.0f;
constexpr int32_t kSynthSlot = 2;
constexpr int32_t kPadSlot = 1;
// The first pads of the factory kit, and a sixteenth on each of the first
// three rows.
const char* const kKitNames[] = {"Kick", "Snare", "Closed Hat", "Open Hat"};
const std::vector<int32_t> kBeat = {48, 49, 50};
constexpr int32_t kBeatNoteLength = 64;
constexpr int32_t kPartLength = 4 * 1024;
// A project with versions kept aside, as the project page lists them: two
// kept in one minute, whose rows say their seconds, and one later.
constexpr char kKeptProject[] = "User/Projects/K.prj";
const char* const kKeptVersions[] = {"2026-12-16 16.01.07", "2026-12-16 16.01.51", "2027-01-02 08.00.00"};

struct cScreenSize
{
    int width, height;
};

// The real program walked page by page as a new user would, at each size of
// its device class: each page saved as a picture, its texts read against
// their ground and measured, its captions found under their controls and its
// controls checked for overlaps. It runs inside one frame of the
// application and drives the frames it needs itself.
class cPageTour : public cScreenWalk
{
public:
    cPageTour(cScriptedApplication& application, const char* device) : cScreenWalk(application), mDevice(device) {}

    std::string faults;
    // Captions of one row at two heights, page by page.
    std::string rowsOutOfLine;

    void Run(const std::vector<cScreenSize>& sizes)
    {
        for (const cScreenSize size : sizes)
        {
            mSize = size;
            int32_t width = size.width, height = size.height;
            mApp.HandleResize(false, width, height);
            WalkPages();
        }
    }

private:
    void WalkPages()
    {
        cMainUI& ui = *cMainUI::GetInstance();
        cWidgetMainMenu& menu = *ui.GetMainMenu();
        menu.SelectPage(cWidgetMainMenu::kPageInstrument, 1);
        Settle();
        // The pad page's tabs, which on the phone show icons alone.
        auto* pads = FindShown<cTriggerPadControlPanel>(Root());
        ASSERT_NE(pads, nullptr);
        const auto tab = [pads](int32_t page) { return pads->GetTabButton(page)->GetRect(); };
        Look("pads-home");
        TapAt(tab(cTriggerPadControlPanel::kPageEdit));
        Look("pads-EDIT");
        // On the phone the pad's editor opens over the page, as a tap on the
        // pad opens it.
        cTriggerPadEditPopup* popup = FindShown<cTriggerPadUI>(Root())->GetEditPopup();
        if (popup)
        {
            FindShown<cTriggerPadUI>(Root())->OpenEditPopup(0);
            Look("pads-EDIT-pad");
        }
        // The sampler, as a pad's RECORD opens it.
        TapNamed("RECORD");
        Settle();
        auto* sampler = FindShown<cWidgetSampler>(Root());
        ASSERT_NE(sampler, nullptr);
        for (const int32_t tab : {cWidgetSampler::kTabSample, cWidgetSampler::kTabResample})
        {
            cWidgetButton* button = sampler->GetTabView()->GetTab(tab);
            TapAt(button->GetRect());
            Look((std::string("sampler-") + button->GetName()).c_str());
        }
        TapButton(*ui.GetStatusBar(), cWidgetStatusBar::kBack);
        if (popup)
        {
            Settle();
            TapAt(popup->GetDoneButton()->GetRect());
        }
        if (pads->GetTabButton(cTriggerPadControlPanel::kPageAutoBeat)->IsVisible())
        {
            TapAt(tab(cTriggerPadControlPanel::kPageAutoBeat));
            Look("pads-AUTOBEAT");
        }
        TapAt(tab(cTriggerPadControlPanel::kPageOutput));
        Look("pads-OUTPUTS");
        TapAt(tab(cTriggerPadControlPanel::kPageHome));
        TapButton(*ui.GetStatusBar(), cWidgetStatusBar::kMenu);
        Look("menu-open", &menu);
        // Every instrument's cell shows its package's icon, the synthesizer's too.
        for (int32_t slot = 0; slot < cWidgetMainMenu::kSlotCount; ++slot)
        {
            const cWidgetInstrumentGrid::cCell& cell = menu.GetGrid()->GetCell(slot);
            if (!cell.name.IsEmpty() && !cell.icon)
                faults += "menu-open: the cell of \"" + std::string(cell.name.CStr()) + "\" has no icon\n";
        }
        TapButton(*ui.GetStatusBar(), cWidgetStatusBar::kMenu);
        menu.SelectPage(cWidgetMainMenu::kPageInstrument, 2);
        auto* synth = FindShown<cAnalogueSynthUI>(Root());
        ASSERT_NE(synth, nullptr);
        // Every page and panel the down arrow steps to, which at the smaller
        // size are more.
        synth->JumpPage(1);
        for (int page = 1;; ++page)
        {
            Look(("synth-page-" + std::to_string(page)).c_str());
            // The LFO's beat rate shows its divisions round the knob.
            if (auto* lfo = FindShown<cAnalogueSynthStripLFO>(synth->GetScroller()->GetCurrentPanel()))
            {
                TapUntilSync(*lfo, cAnalogueSynthStripLFO::kSyncBeat);
                Look(("synth-page-" + std::to_string(page) + "-lfo-beat").c_str());
                CheckDivisionsClear(*lfo);
                TapUntilSync(*lfo, 0);
            }
            if (!synth->GetPageCheek()->IsArrowEnabled(cAnalogueSynthPanelCheek::kDown))
                break;
            synth->StepPage(0);
        }
        menu.SelectPage(cWidgetMainMenu::kPageInstrument, 0);
        Look("mixer");
        LookAtReverbChain();
        menu.SelectPage(cWidgetMainMenu::kPageSong, 0);
        Look("song");
        LookAtPianoRoll();
        menu.SelectPage(cWidgetMainMenu::kPageManage, 0);
        for (const char* tab : {"Project", "Settings", "Help", "MIDI"})
        {
            TapNamed(tab);
            Look((std::string("manage-") + tab).c_str());
        }
        TapNamed("Project");
        // The mixdown dialogue, as the page's "Mixdown" opens it.
        ui.ShowMixdown();
        Look("mixdown", ui.GetMixdown());
        TapButton(*ui.GetStatusBar(), cWidgetStatusBar::kBack);
        Settle();
        // The file browser a new user meets first, over the project page,
        // once the question about the pad's new sample is answered.
        TapNamed("Load");
        Look("save-changes", FindShown<cWidgetAlert>(Root()));
        TapNamed("No");
        Look("file-browser", ui.GetFileBrowser());
        LookAtKeptRows(*ui.GetFileBrowser());
        TapButton(*ui.GetStatusBar(), cWidgetStatusBar::kBack);
        Settle();
    }

    // The kept versions of a project under it, one of them selected, and
    // the question its Delete asks over the shaded browser. The browser,
    // like a panel, is read alone: the page under it is hidden.
    void LookAtKeptRows(cWidgetFileBrowser& browser)
    {
        const std::vector<cWidgetFileBrowser::cEntry>& rows = browser.GetEntries();
        const auto kept = std::find_if(rows.begin(), rows.end(), [](const cWidgetFileBrowser::cEntry& row) {
            return row.kind == cWidgetFileBrowser::kKindPackageKept;
        });
        ASSERT_NE(kept, rows.end()) << "no kept row in the project page's browser";
        browser.Select(int32_t(kept - rows.begin()));
        Look("file-browser-kept", &browser);
        TapNamed("Delete");
        Look("file-browser-kept-delete", FindShown<cWidgetAlert>(Root()));
        TapNamed("Cancel");
        Settle();
    }

    // A part of the synthesizer's, and one of the pads' with a beat at the
    // start of bar 1, opened in the piano roll as a double tap opens them.
    void LookAtPianoRoll()
    {
        auto* page = FindShown<cSequencerUI>(Root());
        ASSERT_NE(page, nullptr);
        LookAtPart(*page, kSynthSlot, {}, "piano-roll");
        LookAtPart(*page, kPadSlot, kBeat, "piano-roll-pads");
    }

    void LookAtPart(cSequencerUI& page, int32_t slot, const std::vector<int32_t>& notes, const char* name)
    {
        page.EditPart(AddPart(slot, kPartLength, notes, kBeatNoteLength));
        Look(name);
        page.ShowSongView();
        Settle();
    }

    // The first return's chain, which holds the reverb: its editor at the
    // top, as a tap on the SEND 1 strip's name shows it.
    void LookAtReverbChain()
    {
        auto* desk = FindShown<cMixingDeskUI>(Root());
        ASSERT_NE(desk, nullptr);
        cMixingDeskPanelMixer& panel = *desk->GetPanel();
        cMixer& mixer = *panel.GetMixer();
        // The returns are last in the list: the last page shows their strips.
        panel.PageToEnd();
        Settle();
        int32_t send = 0;
        while (send < mixer.GetChannelCount() && mixer.GetChannel(send)->kind != cMixerChannel::kKindReturn)
            ++send;
        ASSERT_LT(send, mixer.GetChannelCount()) << "no return on the desk";
        panel.SelectChannel(send);
        if (panel.GetViewMode() == cMixingDeskPanelMixer::kModeFaders)
            panel.ShowInsertChain();
        Look("mixer-send-1");
        panel.ShowFadersAtTop();
        panel.SelectChannel(-1);
        panel.PageToStart();
    }

    // The beat rate's divisions stand out past both sides of its knob: they
    // keep clear of SHAPE's up arrow and of DELAY's body.
    void CheckDivisionsClear(cAnalogueSynthStripLFO& lfo)
    {
        float left = 0.0f, right = 0.0f;
        lfo.GetBeatRate()->GetListLabelReach(&left, &right);
        const cRect& rate = lfo.GetBeatRate()->knobImage.layoutRect;
        const float toShape = rate.xMin - left - lfo.GetShape()->upImage.layoutRect.xMax;
        const float toDelay = lfo.GetDelay()->knobImage.layoutRect.xMin - rate.xMax - right;
        const std::string size = std::to_string(mSize.width);
        if (toShape < kDivisionsClearance)
            faults += "lfo-beat-" + size + ": \"1/12\" " + std::to_string(int(toShape)) + " px from SHAPE\n";
        if (toDelay < kDivisionsClearance)
            faults += "lfo-beat-" + size + ": \"1/2\" " + std::to_string(int(toDelay)) + " px from DELAY\n";
    }

    // SYNC steps through off, KEY and BEAT a tap at a time.
    void TapUntilSync(cAnalogueSynthStripLFO& lfo, int32_t sync)
    {
        cWidgetLEDCycleButton& button = *lfo.GetSync();
        for (int taps = 0; taps < 3 && button.value != sync; ++taps)
            TapAt(button.GetRect());
        EXPECT_EQ(button.value, sync) << "SYNC did not step to " << sync;
    }

    // The page as it stands. With a panel on top, only that panel is read:
    // it is drawn alone, since the page under its veil is dimmed on purpose.
    void Look(const char* page, cWidget* onTop = nullptr)
    {
        Settle();
        // Read frames are drawn here, whole, whatever the loop does with a
        // frame like the last.
        cWidget& shown = onTop ? *onTop : *Root();
        MarkControlsUndrawn(Root());
        DrawAlone(*Root());
        const std::string overlaps = FindOverlappingControls(Root());
        const std::string icons = FindIconsOutsideTheirButtons(Root());
        const std::vector<cRect> disabled = FindDisabledControls(Root());
        const std::string name = std::string("tour-") + mDevice + "-" + page + "-" + std::to_string(mSize.width);
        std::printf(
            "%s\n",
            SaveFramePixels(name, mSize.width, mSize.height, ReadFramePixels(mSize.width, mSize.height)).c_str());
        cLegibilityProbe probe;
        probe.Capture(
            mSize.width, mSize.height, [&shown] { DrawAlone(shown); },
            [this] { return ReadFramePixels(mSize.width, mSize.height); });
        const std::string texts = probe.Faults(kReadableContrast, cLegibilityProbe::kSmallestCapital, disabled);
        if (const cLegibilityProbe::cText* smallest = probe.SmallestText())
            std::printf("%s: smallest text \"%s\", its capital %.0f px\n", name.c_str(), smallest->text.c_str(),
                        smallest->capital);
        const std::string captionsOff = FindCaptionsOffTheirControls(Root(), probe.Texts());
        const std::string crowded = FindCrowdedCaptions(Root(), probe.Texts());
        const std::string outOfLine = FindCaptionsOutOfLine(Root(), probe.Texts());
        if (!outOfLine.empty())
            rowsOutOfLine += name + ":\n" + outOfLine;
        const std::string overTexts = probe.OverlappingTexts();
        const std::string crossed = probe.CrossedTexts();
        const std::string cut = probe.CutTexts();
        const std::string shortened = probe.ShortenedTexts();
        cWidgetStatusBar& bar = *cMainUI::GetInstance()->GetStatusBar();
        const std::string underBar = probe.TextsAcrossEdgeOf(bar.GetRect());
        const std::string iconsUnderBar = FindIconsAcrossEdgeOf(Root(), bar);
        // The key strip's row names keep to their column, out from under the notes.
        cPianoRoll* roll = FindShown<cPianoRoll>(Root());
        const std::string intoNotes = roll ? probe.TextsAcrossEdgeOf(roll->GetEditArea()) : "";
        // A part's rows are read by their names: held to the contrast however
        // they are drawn.
        const std::string dimRows = roll ? probe.DimTextsIn(roll->GetKeyStrip(), kReadableContrast) : "";
        if (!texts.empty())
            faults += name + " texts:\n" + texts;
        if (!overTexts.empty())
            faults += name + " texts over texts:\n" + overTexts;
        if (!crossed.empty())
            faults += name + " texts crossed by lines or frames:\n" + crossed;
        if (!cut.empty())
            faults += name + " texts cut at an edge:\n" + cut;
        if (!shortened.empty())
            faults += name + " texts shortened:\n" + shortened;
        if (!underBar.empty())
            faults += name + " texts half under the status bar:\n" + underBar;
        if (!iconsUnderBar.empty())
            faults += name + " icons half under the status bar:\n" + iconsUnderBar;
        if (!intoNotes.empty())
            faults += name + " texts running in among the notes:\n" + intoNotes;
        if (!dimRows.empty())
            faults += name + " row names too dim to read:\n" + dimRows;
        if (!captionsOff.empty())
            faults += name + " captions off their controls:\n" + captionsOff;
        if (!crowded.empty())
            faults += name + " captions crowded together:\n" + crowded;
        if (!overlaps.empty())
            faults += name + " overlaps:\n" + overlaps;
        if (!icons.empty())
            faults += name + " icons past their buttons:\n" + icons;
    }
    const char* mDevice;
    cScreenSize mSize = {1024, 768};
};

// K, its last save a project file alone, with versions of it kept aside
// under the names of the times they were kept.
void KeepVersionsOfAProject()
{
    const std::string folder = InProcessDocuments() + "/" + kKeptProject;
    std::filesystem::create_directories(folder);
    for (const char* name : kKeptVersions)
    {
        std::ofstream(folder + "/Package.prj") << name;
        std::string kept;
        cKeptVersions::sVersion version;
        version.documents.push_back({"Package.prj", "Package.prj"});
        ASSERT_EQ(cKeptVersions(cGenString(kKeptProject)).Keep(version, kept), cKeptVersions::eKept::kKept);
        std::filesystem::rename(folder + "/Kept/" + kept, folder + "/Kept/" + name);
    }
    std::ofstream(folder + "/Package.prj") << "the last save";
}

// A device class and the window sizes it is walked at: its own size, and for
// the desktop and the phone another a user may drag the window to. Every
// class is held to the same smallest capital: a phone held close shows
// fewer pixels, not sharper ones.
struct cTourCase
{
    const char* device;
    std::vector<cScreenSize> sizes;
};

// What the walk of a device class found.
struct cTourFindings
{
    int status = -1;
    std::string faults, rowsOutOfLine;
};

// The program walked at each size of the class. Each class is walked once in
// a run of the tests, whichever of its tests comes first: a walk takes half
// a minute.
const cTourFindings& WalkOnce(const cTourCase& tour)
{
    static std::map<std::string, cTourFindings> walked;
    if (const auto found = walked.find(tour.device); found != walked.end())
        return found->second;
    EmptyInProcessDocumentsOfAReturningUser();
    std::filesystem::create_directories(InProcessDocuments() + "/User/Samples");
    for (const char* name : kKitNames)
        std::ofstream(InProcessDocuments() + "/User/Samples/" + name + ".wav", std::ios::binary)
            << PadTest::LevelWav(4410, 0.5f);
    cTourFindings findings;
    const char* arguments[] = {tour.device};
    auto* application = new cScriptedApplication(
        kStartupCoverFrames + 1,
        [&](cScriptedApplication& app, int frame) {
            if (frame != kStartupCoverFrames)
                return;
            // The first pads hold the factory kit's samples, so the first
            // pad's editor shows every control and the piano roll their names.
            auto* pads =
                static_cast<cTriggerPadInstrument*>(cInstrumentSlotTable::GetInstance()->GetInstrument(kPadSlot));
            for (int32_t pad = 0; pad < int32_t(std::size(kKitNames)); ++pad)
                pads->GetPads()->LoadPadSample(pad, ("User/Samples/" + std::string(kKitNames[pad]) + ".wav").c_str(),
                                               false);
            KeepVersionsOfAProject();
            cPageTour walk(app, tour.device + 1);
            walk.Run(tour.sizes);
            findings.faults = walk.faults;
            findings.rowsOutOfLine = walk.rowsOutOfLine;
        },
        1, arguments);
    // Every size's frame lies inside the window, whose pixels are read.
    int32_t widest = 0, tallest = 0;
    for (const cScreenSize size : tour.sizes)
        widest = std::max(widest, size.width), tallest = std::max(tallest, size.height);
    application->SetWindowSize(widest, tallest);
    findings.status = RunInProcess(application);
    ResetDisplayMetrics();
    return walked[tour.device] = findings;
}

class PageTourTest : public ::testing::TestWithParam<cTourCase>
{
};

TEST_P(PageTourTest, EveryPageReadsAndNoControlsOverlap)
{
    const cTourFindings& found = WalkOnce(GetParam());
    ASSERT_EQ(found.status, 0);
    EXPECT_EQ(found.faults, "");
}

// Captions of controls side by side in one row stand on one line: a lamp's
// beside a knob's, a knob's beside a strip's spins, a chooser's beside its
// panel's buttons.
TEST_P(PageTourTest, EveryCaptionRowStandsLevel)
{
    const cTourFindings& found = WalkOnce(GetParam());
    ASSERT_EQ(found.status, 0);
    EXPECT_EQ(found.rowsOutOfLine, "");
}

// One suite a class, so that the three walks run side by side.
const auto kDeviceName = [](const auto& info) { return std::string(info.param.device + 1); };
INSTANTIATE_TEST_SUITE_P(Desktop, PageTourTest, ::testing::Values(cTourCase{"-desktop", {{1024, 768}, {800, 600}}}),
                         kDeviceName);
INSTANTIATE_TEST_SUITE_P(Tablet, PageTourTest, ::testing::Values(cTourCase{"-tablet", {{1024, 768}}}), kDeviceName);
INSTANTIATE_TEST_SUITE_P(Phone, PageTourTest, ::testing::Values(cTourCase{"-phone", {{480, 320}, {800, 480}}}),
                         kDeviceName);
} // namespace
