#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "AppTestSupport.h"
#include "ScreenWalk.h"
#include "app/AppTriggerPadHost.h"
#include "app/MainUI.h"
#include "app/WidgetIntroHelp.h"
#include "app/WidgetMainMenu.h"
#include "app/WidgetStartup.h"
#include "app/WidgetStatusBar.h"
#include "app/WidgetStatusBarScreen.h"
#include "audio/WaitUntil.h"
#include "base/JobQueue.h"
#include "editors/SequencerUI.h"
#include "mixer/ui/MixingDeskPanelMixer.h"
#include "mixer/ui/MixingDeskUI.h"
#include "sampler/WidgetSampler.h"
#include "ui/WidgetManager.h"
#include "ui/WidgetProgress.h"

// A page on which nothing changes or moves is not drawn again: the frame
// loop runs on, its updates and its timing, but no frame is made. Each
// animation asks for every frame while it moves and stops asking once it
// has ended.
namespace IdleScreen
{
// Frames in a row that draw nothing before a screen counts as at rest.
constexpr int kRestFrames = 30;
// Frames an animation of the screen's own may take to end: far more than
// any takes at the frame period.
constexpr int kFrameLimit = 1200;
// Frames watched on a screen at rest: two seconds of the engine's sound.
constexpr int kIdleFrames = 120;

class cIdleWalk : public cScreenWalk
{
public:
    using cScreenWalk::cScreenWalk;

    static uint32_t Drawn() { return cWidgetManager::GetInstance()->GetFramesDrawn(); }

    // One frame as the loop runs it; true when a frame was drawn.
    bool Frame()
    {
        const uint32_t before = Drawn();
        Settle(1);
        return Drawn() != before;
    }

    // Frames until kRestFrames in a row draw nothing, no job being left,
    // whose end may ask for one. The engine renders each frame's sound as
    // the frame begins (cScriptedApplication::DriveAudio), so what it asks
    // for comes in the frame it belongs to. False when the screen never comes
    // to rest.
    [[nodiscard]] bool SettleToRest()
    {
        const auto deadline = std::chrono::steady_clock::now() + kStateWait;
        for (int still = 0; still < kRestFrames;)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            const bool jobsLeft = JobQueue::gJobQueue->GetPendingCount() != 0;
            still = Frame() || jobsLeft ? 0 : still + 1;
        }
        return true;
    }

    // The frames drawn out of kIdleFrames.
    int DrawnWhileIdle()
    {
        const uint32_t before = Drawn();
        Settle(kIdleFrames);
        return int(Drawn() - before);
    }

    // Every frame from the start until the animation has ended is drawn,
    // then the screen comes to rest again. One that follows work on another
    // thread takes its time however many frames a fast loop runs meanwhile.
    void ExpectMovesAndEnds(const char* name, const std::function<bool()>& ended, bool followsAnotherThread)
    {
        int frames = 0;
        const auto deadline = std::chrono::steady_clock::now() + kStateWait;
        while (!ended())
        {
            if (followsAnotherThread)
                ASSERT_LT(std::chrono::steady_clock::now(), deadline) << name << " never ended";
            else
                ASSERT_LT(frames, kFrameLimit) << name << " never ended";
            ASSERT_TRUE(Frame()) << name << ": frame " << frames << " of its move was not drawn";
            ++frames;
        }
        EXPECT_GT(frames, 1) << name << " ended without moving";
        ASSERT_TRUE(SettleToRest()) << name << ": the screen never came to rest after it";
        EXPECT_EQ(DrawnWhileIdle(), 0) << name << ": frames drawn after it ended";
    }
};

// Holds the job thread until its overlay has drawn a number of frames,
// the spinner turning in each; then ends, and the completion is told.
class cHeldJob : public cWidgetProgress::cJob
{
public:
    static constexpr int kHeldFrames = 20;

    void Run(JobQueue::cJobQueue*) override
    {
        while (framesDrawn.load() < kHeldFrames)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void OnFrame(cWidgetProgress*, cDrawList&) override { ++framesDrawn; }

    intptr_t OnDone(cWidgetProgress::cJob*, cWidgetProgress*)
    {
        completed = true;
        return 0;
    }

    std::atomic<int> framesDrawn{0};
    bool completed = false;
};

// The application at the main screen of a returning user, the script run
// there; the run's status.
int RunOnMainScreen(const std::function<void(cIdleWalk& walk)>& script)
{
    EmptyInProcessDocumentsOfAReturningUser();
    // The application starts the manager and deletes it as its own.
    cDrivenOutput output(*new cAudioManager(cAudioManager::eClock::kDriven));
    auto* application = new cScriptedApplication(kStartupCoverFrames + 1, [&](cScriptedApplication& app, int frame) {
        if (frame != kStartupCoverFrames)
            return;
        cIdleWalk walk(app);
        script(walk);
    });
    application->DriveAudio(&output);
    return RunInProcess(application);
}

TEST(IdleScreenTest, APageWhereNothingChangesDrawsNoFrame)
{
    const int status = RunOnMainScreen([](cIdleWalk& walk) {
        cMainUI& ui = *cMainUI::GetInstance();
        cWidgetMainMenu& menu = *ui.GetMainMenu();
        cAppTriggerPadHost pads;
        // The start-up cover faded out in the frames it asked for.
        EXPECT_EQ(ui.GetStartup()->GetState(), cWidgetStartup::kFinished);
        const struct
        {
            const char* name;
            std::function<void()> show;
        } pages[] = {
            {"pads", [&] { menu.SelectPage(cWidgetMainMenu::kPageInstrument, 1); }},
            {"sampler", [&] { pads.ShowSampler(nullptr, "", cDelegate()); }},
            {"synthesizer",
             [&] {
                 ui.GetSampler()->Close(cWidgetSampler::kResultNothingKept);
                 menu.SelectPage(cWidgetMainMenu::kPageInstrument, 2);
             }},
            {"mixer", [&] { menu.SelectPage(cWidgetMainMenu::kPageInstrument, 0); }},
            {"mixer's inserts", [&] { walk.FindShown<cMixingDeskUI>(walk.Root())->GetPanel()->ShowInsertChain(); }},
            {"song", [&] { menu.SelectPage(cWidgetMainMenu::kPageSong, 0); }},
            {"piano roll",
             [&] {
                 constexpr int32_t kSynthSlot = 2, kBar = 1024;
                 walk.FindShown<cSequencerUI>(walk.Root())->EditPart(cIdleWalk::AddPart(kSynthSlot, kBar, {}, 0));
             }},
            {"settings",
             [&] {
                 menu.SelectPage(cWidgetMainMenu::kPageManage, 0);
                 walk.TapNamed("Settings");
             }},
            {"help", [&] { walk.TapNamed("Help"); }},
            {"MIDI", [&] { walk.TapNamed("MIDI"); }},
        };
        for (const auto& page : pages)
        {
            page.show();
            ASSERT_TRUE(walk.SettleToRest()) << "the " << page.name << " page never came to rest";
            EXPECT_EQ(walk.DrawnWhileIdle(), 0) << "the " << page.name << " page";
        }
    });
    EXPECT_EQ(status, 0);
}

TEST(IdleScreenTest, EachAnimationMovesFrameByFrameAndEnds)
{
    const int status = RunOnMainScreen([](cIdleWalk& walk) {
        cMainUI& ui = *cMainUI::GetInstance();
        cWidgetStatusBar& bar = *ui.GetStatusBar();
        cWidgetMainMenu& menu = *ui.GetMainMenu();
        cWidgetIntroHelp* help = nullptr;
        cHeldJob job;
        const struct
        {
            const char* name;
            std::function<void()> start;
            std::function<bool()> ended;
            bool followsAnotherThread = false;
        } animations[] = {
            {"a message's time", [&] { bar.ShowMessage("A message", 0.2f, false); },
             [&] { return bar.GetMessageTimer() == 0.0f; }},
            {"a blinking message's time", [&] { bar.ShowMessage("A blinking message", 0.2f, true); },
             [&] { return bar.GetMessageTimer() == 0.0f; }},
            {"a notice's time", [&] { bar.KeepNotice("A notice", "", 0.2f, cDelegate()); },
             [&] { return *bar.GetKeptNotice() == '\0'; }},
            {"the main menu's slide in", [&] { walk.TapButton(bar, cWidgetStatusBar::kMenu); },
             [&] { return menu.GetOpenProgress() == 1.0f; }},
            {"the main menu's slide out", [&] { walk.TapButton(bar, cWidgetStatusBar::kMenu); },
             [&] { return !menu.IsVisible(); }},
            {"a box's fade in",
             [&] {
                 help = new cWidgetIntroHelp(bar.GetScreen());
                 help->Show(cDelegate());
             },
             [&] { return help->GetFadeProgress() == 1.0f; }},
            {"a job's overlay",
             [&] {
                 help->Close();
                 cWidgetProgress& overlay = *ui.GetProgress();
                 overlay.Setup(0);
                 overlay.SetName("Working");
                 overlay.SetJob(&job);
                 overlay.Start(cDelegate(&job, &cHeldJob::OnDone));
             },
             // Completed, and the job thread done with it.
             [&] { return job.completed && JobQueue::gJobQueue->GetPendingCount() == 0; }, true},
        };
        for (const auto& animation : animations)
        {
            ASSERT_TRUE(walk.SettleToRest()) << "before " << animation.name;
            animation.start();
            walk.ExpectMovesAndEnds(animation.name, animation.ended, animation.followsAnotherThread);
        }
        EXPECT_STRNE(bar.GetScreen()->GetText(), "A message");
        help->Release();
    });
    EXPECT_EQ(status, 0);
}
} // namespace IdleScreen
