#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "SdlEvents.h"
#include "BuildPaths.h"
#include "app/MainUI.h"
#include "app/WidgetStartup.h"
#include "app/WidgetMainMenu.h"
#include "app/WidgetStatusBar.h"
#include "audio/AudioModule.h"
#include "audio/Instrument.h"
#include "audio/InstrumentPackageRegistry.h"
#include "audio/InstrumentSlotTable.h"
#include "base/Zip.h"
#include "mixer/MixerChannel.h"
#include "mixer/MixingDeskPackage.h"
#include "mixer/ui/MixingDeskFaders.h"
#include "mixer/ui/MixingDeskPanelMixer.h"
#include "mixer/ui/MixingDeskTitles.h"
#include "mixer/ui/MixingDeskUI.h"
#include "platform/DisplayMetrics.h"
#include "project/Project.h"
#include "project/ProjectList.h"
#include "ui/WidgetKnob.h"
#include "ui/WidgetSlider.h"
#include "ui/WidgetManager.h"
#include "ui/WidgetModalContainer.h"

// The whole program in this process, headless: the mixing desk's page among
// the main window's pages.
namespace
{
constexpr const char* kDemoProject = "User/Projects/Demos/Rock On.prj";

cMixingDeskUI* DeskPage()
{
    auto* package = static_cast<cMixingDeskPackage*>(cInstrumentPackageRegistry::GetInstance()->FindPackage("Mixer"));
    return package ? static_cast<cMixingDeskUI*>(package->GetEditor()->GetPage()) : nullptr;
}

// The centre of the name of Kest 1's strip, or of the last strip an
// instrument owns where the page does not show it; the instrument's name.
bool FindInstrumentName(cVector2* point, std::string* name)
{
    cMixingDeskInputTitles* titles = DeskPage()->GetPanel()->GetTitles();
    const cRect& rect = titles->GetRect();
    bool found = false;
    for (int32_t strip = 0; strip < titles->GetStripCount(); ++strip)
    {
        const cMixingDeskInputTitles::cRecord& record = titles->GetRecord(strip);
        if (!record.valid || !record.channel->owner || (found && *name == "Kest 1"))
            continue;
        *point = {rect.xMin + (float(strip) + 0.5f) * titles->GetStripWidth(),
                  rect.yMin + cMixingDeskInputTitles::kNameBand * 0.5f};
        *name = record.channel->owner->GetName();
        found = true;
    }
    return found;
}

// A double tap on a strip's name shows its instrument's page with nothing
// over it, and the desk is left holding no touch: on the desktop over the
// faders and over the insert chain, and on the phone.
struct cDoubleTapCase
{
    const char* what;
    const char* device;
    bool insertView;
};

class MixingDeskProgramTest : public ::testing::TestWithParam<cDoubleTapCase>
{
};

TEST_P(MixingDeskProgramTest, ADoubleTapOnAStripsNameShowsItsInstrument)
{
    EmptyInProcessDocumentsOfAReturningUser();
    const char* arguments[] = {GetParam().device};
    cVector2 name = {0.0f, 0.0f};
    std::string instrument, title;
    bool found = false, deskHidden = false;
    int layers = -1, captures = -1;
    Uint32 firstClick = 0;
    auto* application = new cScriptedApplication(
        kStartupCoverFrames + 80,
        [&](cScriptedApplication&, int frame) {
            const int step = frame - kStartupCoverFrames;
            if (step == 5)
                cMainUI::GetInstance()->GetMainMenu()->SelectPage(cWidgetMainMenu::kPageInstrument, 0);
            if (step == 10 && GetParam().insertView)
                DeskPage()->OnViewButton(false, nullptr);
            if (step == 20)
            {
                found = FindInstrumentName(&name, &instrument);
                firstClick = SDL_GetTicks();
                if (found)
                {
                    PushMouseButtonMadeAt(firstClick, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, int(name.X),
                                          int(name.Y));
                    PushMouseButtonMadeAt(firstClick, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, int(name.X), int(name.Y));
                }
            }
            // The second click 0.1 s after the first, however long a busy
            // machine takes over the frames between.
            if (step == 23 && found)
            {
                const Uint32 secondClick = firstClick + 100;
                PushMouseButtonMadeAt(secondClick, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, int(name.X), int(name.Y));
                PushMouseButtonMadeAt(secondClick, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2, int(name.X), int(name.Y));
            }
            if (step == 60)
            {
                deskHidden = !DeskPage()->IsVisible();
                cWidgetManager* manager = cWidgetManager::GetInstance();
                layers = manager->GetRoot()->GetLayerCount() + cMainUI::GetInstance()->GetMainWindow()->GetLayerCount();
                captures = manager->GetCaptureCount();
                title = cMainUI::GetInstance()->GetStatusBar()->GetTitleText().CStr();
            }
        },
        1, arguments);
    EXPECT_EQ(RunInProcess(application), 0);
    ResetDisplayMetrics();
    ASSERT_TRUE(found) << "no strip names an instrument";
    EXPECT_TRUE(deskHidden);
    EXPECT_EQ(layers, 0) << "nothing left over the page";
    EXPECT_EQ(captures, 0) << "no touch left held";
    EXPECT_NE(title.find(instrument), std::string::npos) << title;
}

// One fader handle dragged: its channel's gain and pan as the owner's module
// holds them, before and after, and where the drag began.
struct cFaderDrag
{
    std::string channel;
    cVector2 from;
    float gainBefore, gainAfter, panBefore, panAfter;
};

// The owner's volume and pan as its module holds them, once the posted moves
// are in.
void ReadGainAndPan(const cMixerChannel& channel, float* gain, float* pan)
{
    cAudioModule* module = channel.owner->GetModule();
    module->WaitForEvents();
    *gain = module->GetParamValue(channel.volumeParamIndex);
    *pan = module->GetParamValue(channel.panParamIndex);
}

// The middle of the part of a fader's handle that shows: the knob is drawn
// over whatever of the handle lies under it.
bool VisibleHandleCentre(cMixingDeskFader& fader, cVector2* centre)
{
    cRect handle = fader.GetSlider()->thumbImage.drawRect;
    const cRect& knob = fader.GetKnob()->knobImage.drawRect;
    if (knob.xMin < handle.xMax && handle.xMin < knob.xMax && knob.yMax > handle.yMin)
        handle.yMin = std::min(handle.yMax, knob.yMax);
    *centre = {(handle.xMin + handle.xMax) * 0.5f, (handle.yMin + handle.yMax) * 0.5f};
    return handle.yMax - handle.yMin >= 2.0f;
}

// The desk's faders one after another, page by page, each dragged from where
// its handle is drawn, as a user would: down when it stands above the
// middle of its travel, up otherwise.
class cFaderDragScript
{
public:
    std::vector<cFaderDrag> drags;
    std::vector<std::string> hidden;
    bool done = false;

    void Step()
    {
        cMixingDeskPanelMixer* panel = DeskPage()->GetPanel();
        if (mDragFrame >= 0)
        {
            Drag();
            return;
        }
        if (!GlideDone(*panel))
            return;
        for (cMixingDeskFader* fader : ShownFaders(*panel))
        {
            if (mDragged.count(fader->GetPosition()))
                continue;
            mDragged.insert(fader->GetPosition());
            cFaderDrag drag = {fader->GetChannel()->GetDisplayName(), {0.0f, 0.0f}, 0.0f, 0.0f, 0.0f, 0.0f};
            if (fader->GetPosition() < 0)
                drag.channel = "OUT";
            if (!VisibleHandleCentre(*fader, &drag.from))
            {
                hidden.push_back(drag.channel);
                continue;
            }
            ReadGainAndPan(*fader->GetChannel(), &drag.gainBefore, &drag.panBefore);
            mFader = fader;
            mDrag = drag;
            mDistance = fader->GetSlider()->GetValue() > 0.5f ? kDragDistance : -kDragDistance;
            mDragFrame = 0;
            Drag();
            return;
        }
        if (!panel->CanPageForward())
        {
            done = true;
            return;
        }
        panel->PageForward();
    }

private:
    static constexpr int kDragDistance = 24;
    static constexpr int kDragSteps = 4;
    static constexpr int kSettleFrames = 4;

    static std::vector<cMixingDeskFader*> ShownFaders(const cMixingDeskPanelMixer& panel)
    {
        std::vector<cMixingDeskFader*> faders;
        for (int32_t i = 0; i < panel.GetStripCount(); ++i)
            if (cMixingDeskFader* fader = panel.GetFaders()->GetFader(i); fader->IsVisible() && fader->GetChannel())
                faders.push_back(fader);
        faders.push_back(panel.GetOutputFader()->GetFader());
        return faders;
    }

    // The strips stand still on the page asked for.
    static bool GlideDone(const cMixingDeskPanelMixer& panel)
    {
        cMixingDeskFader* first = panel.GetFaders()->GetFader(0);
        return first->GetPosition() == panel.GetFirstShown() &&
               first->GetRect().xMin == panel.GetFaders()->GetRect().xMin;
    }

    // Down, a few moves a frame apart, up; then a few frames for the moves
    // to reach the module.
    void Drag()
    {
        const int x = int(mDrag.from.X), y = int(mDrag.from.Y);
        const int step = mDragFrame++;
        if (step == 0)
        {
            PushMouseMove(x, y);
            PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, x, y);
        }
        else if (step <= kDragSteps)
            PushMouseMove(x, y + mDistance * step / kDragSteps);
        else if (step == kDragSteps + 1)
            PushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, x, y + mDistance);
        else if (step == kDragSteps + 1 + kSettleFrames)
        {
            ReadGainAndPan(*mFader->GetChannel(), &mDrag.gainAfter, &mDrag.panAfter);
            drags.push_back(mDrag);
            mDragFrame = -1;
        }
    }

    std::set<int32_t> mDragged;
    cMixingDeskFader* mFader = nullptr;
    cFaderDrag mDrag = {};
    int mDistance = 0;
    int mDragFrame = -1;
};

// On every layout each fader handle of the demo's desk, the ones above unity
// included, moves its channel's gain when dragged from where it is drawn,
// and never its pan.
class MixingDeskFaderDragTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(MixingDeskFaderDragTest, EachHandleOfTheDemosDeskMovesTheGainNotThePan)
{
    EmptyInProcessDocumentsOfAReturningUser();
    ASSERT_EQ(Zip::cZipExtractor().ExtractArchive(BuildFile("bin/Resource/Install.zip").c_str(),
                                                  InProcessDocuments().c_str(), false),
              Zip::kResultOk);
    // The settings' own recent project: the demo.
    std::ofstream(InProcessDocuments() + "/GlobalSettings.dat")
        << "<Root FileVersion=\"1.000000\" InstallerVersion=\"9\" IntroHelp=\"3\"/>";
    const char* arguments[] = {GetParam()};
    cFaderDragScript script;
    bool demoLoaded = false;
    constexpr int kFrameLimit = 60 * 60;
    auto* application = new cScriptedApplication(
        kFrameLimit,
        [&](cScriptedApplication&, int frame) {
            if (script.done || frame < kStartupCoverFrames)
                return;
            if (!demoLoaded)
            {
                const cProject* project = cProjectList::GetInstance()->GetCurrentProject();
                demoLoaded = project && std::string(project->GetPath().CStr()) == kDemoProject &&
                             cMainUI::GetInstance()->GetStartup()->GetState() == cWidgetStartup::kFinished;
                if (demoLoaded)
                    cMainUI::GetInstance()->GetMainMenu()->SelectPage(cWidgetMainMenu::kPageInstrument, 0);
                return;
            }
            script.Step();
            if (script.done)
            {
                SDL_Event quit = {};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            }
        },
        1, arguments);
    EXPECT_EQ(RunInProcess(application), 0);
    ResetDisplayMetrics();
    ASSERT_TRUE(demoLoaded) << "the demo did not load";
    ASSERT_TRUE(script.done) << "the drags did not end within " << kFrameLimit << " frames";
    EXPECT_EQ(script.hidden, std::vector<std::string>{}) << "handles hidden under their knobs";
    // The demo's three drum buses, four more instruments, two returns and OUT.
    EXPECT_EQ(script.drags.size(), 10u);
    for (const cFaderDrag& drag : script.drags)
    {
        SCOPED_TRACE(drag.channel + " dragged from " + std::to_string(int(drag.from.X)) + "," +
                     std::to_string(int(drag.from.Y)));
        EXPECT_NE(drag.gainAfter, drag.gainBefore) << "the gain did not move";
        EXPECT_EQ(drag.panAfter, drag.panBefore) << "the pan moved";
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, MixingDeskFaderDragTest, ::testing::Values("-phone", "-tablet", "-desktop"),
                         [](const auto& info) { return std::string(info.param + 1); });

INSTANTIATE_TEST_SUITE_P(Layouts, MixingDeskProgramTest,
                         ::testing::Values(cDoubleTapCase{"Faders", "-desktop", false},
                                           cDoubleTapCase{"InsertView", "-desktop", true},
                                           cDoubleTapCase{"Phone", "-phone", false}),
                         [](const auto& info) { return std::string(info.param.what); });
} // namespace
