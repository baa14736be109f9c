#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "AppTestSupport.h"
#include "BuildPaths.h"
#include "ScreenWalk.h"
#include "app/AppTriggerPadHost.h"
#include "app/MainUI.h"
#include "app/SlotInstrument.h"
#include "app/WidgetIntroHelp.h"
#include "app/WidgetKeyboard.h"
#include "app/WidgetMainMenu.h"
#include "app/WidgetStartup.h"
#include "app/WidgetStatusBar.h"
#include "app/WidgetStatusBarScreen.h"
#include "audio/Instrument.h"
#include "audio/InstrumentSlotTable.h"
#include "audio/Transport.h"
#include "base/JobQueue.h"
#include "base/Zip.h"
#include "editors/SequencerUI.h"
#include "mixer/Mixer.h"
#include "mixer/MixerChannel.h"
#include "mixer/ui/MixingDeskPanelMixer.h"
#include "mixer/ui/MixingDeskUI.h"
#include "project/Project.h"
#include "project/ProjectList.h"
#include "project/ProjectSlots.h"
#include "sampler/WidgetSampler.h"
#include "sequencer/Sequencer.h"
#include "sequencer/Track.h"
#include "sequencer/TrackList.h"
#include "ui/WidgetManager.h"
#include "ui/WidgetModalContainer.h"
#include "ui/WidgetProgress.h"

// A page on which nothing changes or moves is not drawn again: the frame
// loop runs on, its updates and its timing, but no frame is made. Each
// animation asks for every frame while it moves and stops asking once it
// has ended. All with the demo open, as a user's first start has it.
namespace IdleScreen
{
// Frames in a row that draw nothing before a screen counts as at rest.
constexpr int kRestFrames = 30;
// Frames an animation may take to end: far more than any takes at the frame
// period, the engine's tails included (four device buffers a frame).
constexpr int kFrameLimit = 1200;
// Frames watched on a screen at rest: two seconds of the engine's sound.
constexpr int kIdleFrames = 120;
// Frames a picture that moves until it is stopped is watched first: two of
// the caret's blinks.
constexpr int kMovingFrames = 64;
// Frames of the paced loop the demo's load may take before the script runs:
// a minute.
constexpr int kLoadFrames = 60 * 60;
constexpr const char* kDemo = "User/Projects/Demos/Rock On.prj";
// A meter below -90 dB shows nothing.
constexpr float kMeterUnseen = 3.2e-5f;

// An animation: what starts it, and when it has ended. One that moves until
// it is stopped (the caret, a playing song) has a stop, given after
// kMovingFrames.
struct cAnimation
{
    const char* name;
    std::function<void()> start;
    std::function<bool()> ended;
    std::function<void()> stop = {};
    // It follows work on another thread, which takes its time however many
    // frames a fast loop runs meanwhile.
    bool followsAnotherThread = false;
};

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
    // then the screen comes to rest again and draws nothing more.
    void ExpectMovesAndEnds(const cAnimation& animation)
    {
        const char* name = animation.name;
        animation.start();
        int frames = 0;
        if (animation.stop)
        {
            for (; frames < kMovingFrames; ++frames)
                ASSERT_TRUE(Frame()) << name << ": frame " << frames << " of its move was not drawn";
            ASSERT_FALSE(animation.ended()) << name << " ended before it was stopped";
            animation.stop();
        }
        const auto deadline = std::chrono::steady_clock::now() + kStateWait;
        while (!animation.ended())
        {
            if (animation.followsAnotherThread)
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

bool DemoShown()
{
    const cProject* project = cProjectList::GetInstance()->GetCurrentProject();
    return project && std::string(project->GetPath().CStr()) == kDemo &&
           cMainUI::GetInstance()->GetStartup()->GetState() == cWidgetStartup::kFinished;
}

// The application at the main screen of a returning user's first start,
// the demo open, the script run there; the run's status.
int RunWithTheDemo(const std::function<void(cIdleWalk& walk)>& script)
{
    EmptyInProcessDocumentsOfAReturningUser();
    const bool installed = Zip::cZipExtractor().ExtractArchive(BuildFile("bin/Resource/Install.zip").c_str(),
                                                               InProcessDocuments().c_str(), false) == Zip::kResultOk;
    EXPECT_TRUE(installed) << "bin/Resource/Install.zip did not unpack";
    // No recent project of the settings' own: the demo opens.
    std::ofstream(InProcessDocuments() + "/GlobalSettings.dat")
        << "<Root FileVersion=\"1.000000\" InstallerVersion=\"9\" IntroHelp=\"3\"/>";
    // The application starts the manager and deletes it as its own.
    cDrivenOutput output(*new cAudioManager(cAudioManager::eClock::kDriven));
    bool ran = false;
    bool ended = false;
    // The run ends once, where the script does or the demo never opened: a
    // limit of the application's own would count the script's frames too,
    // and a second quit left waiting would end the next run at its start.
    auto* application =
        new cScriptedApplication(std::numeric_limits<int>::max(), [&](cScriptedApplication& app, int frame) {
            if (ended || (installed && !DemoShown() && frame < kLoadFrames))
                return;
            ended = true;
            if (installed && DemoShown())
            {
                ran = true;
                cIdleWalk walk(app);
                script(walk);
            }
            PushQuit();
        });
    application->DriveAudio(&output);
    const int status = RunInProcess(application);
    EXPECT_TRUE(ran) << "the demo was not open within " << kLoadFrames << " frames";
    return status;
}

// Every meter of the desk and its clip lamps show nothing.
bool MetersAtRest(const cMixer& mixer)
{
    const auto still = [](const cMixerChannel* channel) {
        return !channel || (channel->peakLeft == 0.0f && channel->peakRight == 0.0f &&
                            channel->meterLeft < kMeterUnseen && channel->meterRight < kMeterUnseen);
    };
    for (int32_t i = 0; i < mixer.GetChannelCount(); ++i)
        if (!still(mixer.GetChannel(i)))
            return false;
    return still(mixer.GetMaster()) && mixer.GetClipHoldLeft() == 0.0f && mixer.GetClipHoldRight() == 0.0f;
}

// The demo's first part, for the piano roll.
cPatternInstance* FirstPart()
{
    const cTrackList& tracks = *cSequencer::GetInstance()->GetTrackList();
    for (int32_t i = 0; i < tracks.GetCount(); ++i)
        if (cPatternInstance* part = tracks.GetTrack(i)->GetFirstPart())
            return part;
    return nullptr;
}

TEST(IdleScreenTest, APageWhereNothingChangesDrawsNoFrame)
{
    const int status = RunWithTheDemo([](cIdleWalk& walk) {
        cMainUI& ui = *cMainUI::GetInstance();
        cWidgetMainMenu& menu = *ui.GetMainMenu();
        cAppTriggerPadHost pads;
        struct cPage
        {
            std::string name;
            std::function<void()> show;
        };
        std::vector<cPage> pages;
        // The desk and each instrument of the demo.
        for (int32_t slot = 0; slot < cInstrumentSlotTable::kSlotCount; ++slot)
            if (cInstrument* instrument = GetSlotInstrument(slot))
                pages.push_back({instrument->GetName(),
                                 [&menu, slot] { menu.SelectPage(cWidgetMainMenu::kPageInstrument, slot); }});
        const cPage more[] = {
            {"mixer's inserts",
             [&] {
                 menu.SelectPage(cWidgetMainMenu::kPageInstrument, 0);
                 walk.FindShown<cMixingDeskUI>(walk.Root())->GetPanel()->ShowInsertChain();
             }},
            {"sampler", [&] { pads.ShowSampler(nullptr, "", cDelegate()); }},
            {"song",
             [&] {
                 ui.GetSampler()->Close(cWidgetSampler::kResultNothingKept);
                 menu.SelectPage(cWidgetMainMenu::kPageSong, 0);
             }},
            {"piano roll",
             [&] {
                 cPatternInstance* part = FirstPart();
                 ASSERT_NE(part, nullptr) << "the demo has no part";
                 walk.FindShown<cSequencerUI>(walk.Root())->EditPart(part);
             }},
            {"settings",
             [&] {
                 menu.SelectPage(cWidgetMainMenu::kPageManage, 0);
                 walk.TapNamed("Settings");
             }},
            {"help", [&] { walk.TapNamed("Help"); }},
            {"MIDI", [&] { walk.TapNamed("MIDI"); }},
        };
        pages.insert(pages.end(), std::begin(more), std::end(more));
        ASSERT_GT(pages.size(), std::size(more) + 2) << "the demo's instruments";
        for (const cPage& page : pages)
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
    const int status = RunWithTheDemo([](cIdleWalk& walk) {
        cMainUI& ui = *cMainUI::GetInstance();
        cWidgetStatusBar& bar = *ui.GetStatusBar();
        cWidgetMainMenu& menu = *ui.GetMainMenu();
        cWidgetKeyboard& keyboard = *ui.GetKeyboard();
        cSequencer& sequencer = *cSequencer::GetInstance();
        const cMixer* mixer = nullptr;
        cWidgetIntroHelp* help = nullptr;
        cHeldJob job;
        const auto play = [&] {
            gTransport.countInBars = 0;
            sequencer.Play(0);
        };
        // The song plays on its page with every track muted: nothing sounds,
        // so the mixer asks for no frame and each frame of the play cursor's
        // move is the clock's own to ask for.
        std::vector<int32_t> muteSolo;
        const auto playMuted = [&] {
            menu.SelectPage(cWidgetMainMenu::kPageSong, 0);
            const cTrackList& tracks = *sequencer.GetTrackList();
            for (int32_t i = 0; i < tracks.GetCount(); ++i)
            {
                muteSolo.push_back(tracks.GetTrack(i)->GetMuteSolo());
                sequencer.SetTrackMuteSolo(i, cTrack::kMute);
            }
            play();
        };
        const auto stopAndUnmute = [&] {
            EXPECT_TRUE(MetersAtRest(*GetMixer())) << "the muted song sounded: the meters' frames hide the clock's";
            sequencer.Stop();
            for (size_t i = 0; i < muteSolo.size(); ++i)
                sequencer.SetTrackMuteSolo(int32_t(i), muteSolo[i]);
        };
        const cAnimation animations[] = {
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
            {"the keyboard's slide and its caret's blink",
             [&] {
                 help->Close();
                 cWidgetKeyboard::cRequest request;
                 request.maxLength = 32;
                 request.title.AssignCStr("Rename ");
                 request.text.AssignCStr("Name");
                 keyboard.Prompt(request, cDelegate());
             },
             [&] { return !keyboard.IsOpen() && ui.GetMainWindow()->GetClosingCount() == 0; },
             [&] { keyboard.Close(); }},
            {"the play cursor of a song whose every track is muted", playMuted,
             [] { return gTransport.state.load() == cTransport::kStopped; }, stopAndUnmute},
            {"the meters' fall",
             [&] {
                 menu.SelectPage(cWidgetMainMenu::kPageInstrument, 0);
                 mixer = walk.FindShown<cMixingDeskUI>(walk.Root())->GetPanel()->GetMixer();
                 play();
             },
             [&] { return MetersAtRest(*mixer); },
             [&] {
                 EXPECT_FALSE(MetersAtRest(*mixer)) << "the demo played nothing the meters show";
                 sequencer.Stop();
             }},
            {"a job's overlay",
             [&] {
                 cWidgetProgress& overlay = *ui.GetProgress();
                 overlay.Setup(0);
                 overlay.SetName("Working");
                 overlay.SetJob(&job);
                 overlay.Start(cDelegate(&job, &cHeldJob::OnDone));
             },
             // Completed, and the job thread done with it.
             [&] { return job.completed && JobQueue::gJobQueue->GetPendingCount() == 0; }, nullptr, true},
        };
        for (const cAnimation& animation : animations)
        {
            ASSERT_TRUE(walk.SettleToRest()) << "before " << animation.name;
            walk.ExpectMovesAndEnds(animation);
            if (::testing::Test::HasFatalFailure())
                return;
        }
        EXPECT_STRNE(bar.GetScreen()->GetText(), "A message");
        help->Release();
    });
    EXPECT_EQ(status, 0);
}
} // namespace IdleScreen
