#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/MainUI.h"
#include "app/WidgetInstrumentGrid.h"
#include "app/WidgetMainMenu.h"
#include "app/WidgetStatusBar.h"
#include "audio/InstrumentSlotTable.h"
#include "base/Clock.h"
#include "instruments/pads/TriggerPad.h"
#include "instruments/pads/TriggerPadInstrument.h"
#include "instruments/synth/ui/AnalogueSynthPanelCheek.h"
#include "instruments/synth/ui/AnalogueSynthStripLFO.h"
#include "instruments/synth/ui/AnalogueSynthUI.h"
#include "pads/PadTestSupport.h"
#include "render/DrawList.h"
#include "sampler/WidgetSampler.h"
#include "render/Renderer.h"
#include "support/ControlOverlaps.h"
#include "support/LegibilityProbe.h"
#include "support/OffscreenGL.h"
#include "ui/InputManager.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetLEDCycleButton.h"
#include "ui/WidgetManager.h"
#include "ui/WidgetModalContainer.h"
#include "ui/WidgetPanelScroller.h"
#include "ui/WidgetTabView.h"

namespace
{
constexpr double kReadableContrast = 4.5;
constexpr float kSmallestText = 9.0f;

struct cScreenSize
{
    int width, height;
};

// The real program walked page by page as a new user would, at the desktop
// sizes: each page saved as a picture, its texts read against their ground
// and its controls checked for overlaps. It runs inside one frame of the
// application and drives the frames it needs itself.
class cPageTour
{
public:
    explicit cPageTour(cScriptedApplication& application) : mApp(application) {}

    std::string faults;

    void Run()
    {
        for (const cScreenSize size : {cScreenSize{1024, 768}, cScreenSize{800, 600}})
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
        Look("pads-home");
        TapNamed("EDIT");
        Look("pads-EDIT");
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
        TapNamed("OUTPUTS");
        Look("pads-OUTPUTS");
        TapNamed("HOME");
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
                TapUntilSync(*lfo, 0);
            }
            if (!synth->GetPageCheek()->IsArrowEnabled(cAnalogueSynthPanelCheek::kDown))
                break;
            synth->StepPage(0);
        }
        menu.SelectPage(cWidgetMainMenu::kPageInstrument, 0);
        Look("mixer");
        menu.SelectPage(cWidgetMainMenu::kPageSong, 0);
        Look("song");
        menu.SelectPage(cWidgetMainMenu::kPageManage, 0);
        for (const char* tab : {"Project", "Settings", "Help", "MIDI"})
        {
            TapNamed(tab);
            Look((std::string("manage-") + tab).c_str());
        }
        TapNamed("Project");
        // The file browser a new user meets first, over the project page,
        // once the question about the pad's new sample is answered.
        TapNamed("Load");
        Look("save-changes", FindShown<cWidgetAlert>(Root()));
        TapNamed("No");
        Look("file-browser");
        TapButton(*ui.GetStatusBar(), cWidgetStatusBar::kBack);
        Settle();
    }

    void TapAt(const cRect& rect)
    {
        const float x = 0.5f * (rect.xMin + rect.xMax), y = 0.5f * (rect.yMin + rect.yMax);
        gInputManager->TouchBegan(1, x, y, GetSeconds());
        Settle(2);
        gInputManager->TouchEnded(1, x, y);
        Settle(2);
    }
    void TapNamed(const char* name)
    {
        Settle();
        cWidget* widget = FindNamed(Root(), name);
        ASSERT_NE(widget, nullptr) << name;
        TapAt(widget->GetRect());
    }
    void TapButton(cWidgetStatusBar& bar, int32_t tag) { TapAt(bar.GetButton(tag)->GetRect()); }
    // SYNC steps through off, KEY and BEAT a tap at a time.
    void TapUntilSync(cAnalogueSynthStripLFO& lfo, int32_t sync)
    {
        cWidgetLEDCycleButton& button = *lfo.GetSync();
        for (int taps = 0; taps < 3 && button.value != sync; ++taps)
            TapAt(button.GetRect());
        EXPECT_EQ(button.value, sync) << "SYNC did not step to " << sync;
    }

    static cWidget* FindNamed(cWidget* widget, const char* name)
    {
        if (!widget->IsVisible())
            return nullptr;
        if (std::strcmp(widget->GetName(), name) == 0 && !(widget->GetFlags() & kWidgetNotYetDrawn))
            return widget;
        for (cWidget* child = widget->GetFirstChild(); child; child = child->GetNext())
            if (cWidget* found = FindNamed(child, name))
                return found;
        if (auto* container = dynamic_cast<cWidgetModalContainer*>(widget))
            for (int i = 0; i < container->GetLayerCount(); ++i)
                if (cWidget* found = FindNamed(container->GetLayer(i).widget, name))
                    return found;
        return nullptr;
    }

    cWidget* Root() const { return cWidgetManager::GetInstance()->GetRoot(); }

    template <class T>
    static T* FindShown(cWidget* widget)
    {
        if (!widget->IsVisible())
            return nullptr;
        if (auto* found = dynamic_cast<T*>(widget))
            return found;
        for (cWidget* child = widget->GetFirstChild(); child; child = child->GetNext())
            if (T* found = FindShown<T>(child))
                return found;
        // Pages pushed as layers, as the sampler is.
        if (auto* container = dynamic_cast<cWidgetModalContainer*>(widget))
            for (int i = 0; i < container->GetLayerCount(); ++i)
                if (T* found = FindShown<T>(container->GetLayer(i).widget))
                    return found;
        return nullptr;
    }

    // Frames as the loop runs them, so that slides and fades finish.
    void Settle(int frames = 30)
    {
        for (int i = 0; i < frames; ++i)
        {
            mApp.Update();
            Render();
        }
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
        const std::string name = std::string("tour-") + page + "-" + std::to_string(mSize.width);
        std::printf(
            "%s\n",
            SaveFramePixels(name, mSize.width, mSize.height, ReadFramePixels(mSize.width, mSize.height)).c_str());
        cLegibilityProbe probe;
        probe.Capture(
            mSize.width, mSize.height, [&shown] { DrawAlone(shown); },
            [this] { return ReadFramePixels(mSize.width, mSize.height); });
        const std::string texts = probe.Faults(kReadableContrast, kSmallestText, disabled);
        const std::string overTexts = probe.OverlappingTexts();
        const std::string crossed = probe.CrossedTexts();
        const std::string cut = probe.CutTexts();
        if (!texts.empty())
            faults += name + " texts:\n" + texts;
        if (!overTexts.empty())
            faults += name + " texts over texts:\n" + overTexts;
        if (!crossed.empty())
            faults += name + " texts crossed by lines or frames:\n" + crossed;
        if (!cut.empty())
            faults += name + " texts cut at an edge:\n" + cut;
        if (!overlaps.empty())
            faults += name + " overlaps:\n" + overlaps;
        if (!icons.empty())
            faults += name + " icons past their buttons:\n" + icons;
    }
    static void DrawAlone(cWidget& widget)
    {
        gRenderer->Clear(kClearColour | kClearDepth | kClearStencil);
        cDrawList& list = *cWidgetManager::GetInstance()->GetDrawList();
        list.Begin();
        widget.DrawTree(list);
        list.End();
    }

    void Render() { mApp.Render(); }

    cScriptedApplication& mApp;
    cScreenSize mSize = {1024, 768};
};

TEST(PageTourTest, EveryPageReadsAndNoControlsOverlap)
{
    EmptyInProcessDocumentsOfAReturningUser();
    std::filesystem::create_directories(InProcessDocuments() + "/User/Samples");
    std::ofstream(InProcessDocuments() + "/User/Samples/Hit.wav", std::ios::binary) << PadTest::LevelWav(4410, 0.5f);
    std::string faults;
    auto* application = new cScriptedApplication(kStartupCoverFrames + 1, [&](cScriptedApplication& app, int frame) {
        if (frame != kStartupCoverFrames)
            return;
        // The first pad holds a sample, so its editor shows every control.
        auto* pads = static_cast<cTriggerPadInstrument*>(cInstrumentSlotTable::GetInstance()->GetInstrument(1));
        pads->GetPads()->LoadPadSample(0, "User/Samples/Hit.wav", false);
        cPageTour tour(app);
        tour.Run();
        faults = tour.faults;
    });
    ASSERT_EQ(RunInProcess(application), 0);
    EXPECT_EQ(faults, "");
}
} // namespace
