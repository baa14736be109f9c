#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>
#include <sys/file.h>
#include <unistd.h>

#include "AlertAnswerer.h"
#include "AppTestSupport.h"
#include "AutoSaveSlots.h"
#include "LockOfAnotherRun.h"
#include "PadSongSupport.h"
#include "SdlEvents.h"
#include "support/ManualPage.h"
#include "app/MainUI.h"
#include "app/WidgetIntroHelp.h"
#include "app/WidgetKeyboard.h"
#include "app/WidgetMainMenu.h"
#include "app/WidgetStartup.h"
#include "app/WidgetStatusBar.h"
#include "render/FontHandle.h"
#include "audio/AudioEvent.h"
#include "audio/AudioModule.h"
#include "audio/Instrument.h"
#include "audio/InstrumentSlotTable.h"
#include "base/CriticalSection.h"
#include "base/JobQueue.h"
#include "base/ProjectModified.h"
#include "base/StatusNotice.h"
#include "base/Zip.h"
#include "instruments/synth/SynthParamId.h"
#include "platform/FrameTiming.h"
#include "platform/GlobalSettingValues.h"
#include "project/Project.h"
#include "project/ProjectHost.h"
#include "project/ProjectList.h"
#include "project/ui/WidgetOpenURL.h"
#include "sequencer/Sequencer.h"
#include "sequencer/Track.h"
#include "sequencer/TrackList.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetProgress.h"

// The start-up page in the running program, on fresh documents: what the
// user meets first for each stored recent project, the intro help on three
// starts only, and the cover fading out.
namespace
{
// What the page showed, read each frame.
struct cSeen
{
    std::vector<int32_t> alphas;
    std::string alertTitle, alertFirst, alertSecond, message, projectPath, recent;
    // The names of the instruments whose tracks hold parts, in slot order.
    std::vector<std::string> playing;
    int32_t introHelpCount = -1;
    bool introHelpShown = false;
    int32_t finalState = -1;
    // The pads of the open project that have their sample.
    int32_t padSamples = 0;
};

void WriteSettings(const std::string& attributes)
{
    std::ofstream(InProcessDocuments() + "/GlobalSettings.dat")
        << "<Root FileVersion=\"1.000000\" InstallerVersion=\"9\" " << attributes << "/>";
}

void MakeFolder(const std::string& path) { std::filesystem::create_directories(InProcessDocuments() + "/" + path); }

cWidgetStartup* Startup() { return cMainUI::GetInstance()->GetStartup(); }
cWidgetAlert* Alert() { return cMainUI::GetInstance()->GetAlert(); }

std::vector<std::string> InstrumentsWithParts()
{
    std::vector<std::string> names;
    cSequencer* sequencer = cSequencer::GetInstance();
    cScopedLock lock(sequencer->GetLock());
    const cTrackList* tracks = sequencer->GetTrackList();
    for (int32_t i = 0; i < tracks->GetCount(); ++i)
    {
        const cTrack* track = tracks->GetTrack(i);
        const cInstrument* instrument = cInstrumentSlotTable::GetInstance()->GetInstrument(track->GetChannel());
        if (track->GetFirstPart() && instrument)
            names.push_back(instrument->GetName());
    }
    return names;
}

// What the page and the program show this frame. The project (its path,
// its instruments and its song) is read only while no job is at work: a
// load replaces it on a thread of its own, and a read meanwhile met an
// instrument the load had deleted. None begins before the reads end, as
// only this thread queues one.
void Observe(cSeen& seen)
{
    cWidgetStartup* startup = Startup();
    seen.alphas.push_back(startup->GetState() == cWidgetStartup::kFinished ? 0 : startup->GetAlpha());
    if (Alert()->IsShown())
    {
        seen.alertTitle = Alert()->GetName();
        seen.alertFirst = Alert()->firstLine.CStr();
        seen.alertSecond = Alert()->secondLine.CStr();
    }
    if (startup->GetIntroHelp() && startup->GetIntroHelp()->IsShown())
        seen.introHelpShown = true;
    const std::string message = cMainUI::GetInstance()->GetStatusBar()->GetMessageText();
    if (!message.empty())
        seen.message = message;
    seen.finalState = startup->GetState();
    seen.introHelpCount = gSettings.introHelp;
    seen.recent = gSettings.recentProject.CStr();
    if (JobQueue::gJobQueue && JobQueue::gJobQueue->GetPendingCount() != 0)
        return;
    if (const cProject* project = cProjectList::GetInstance()->GetCurrentProject())
        seen.projectPath = project->GetPath().CStr();
    seen.playing = InstrumentsWithParts();
    seen.padSamples = 0;
    for (int32_t pad = 0; OpenProjectPads() && pad < cTriggerPad::kPadCount; ++pad)
        seen.padSamples += OpenProjectPads()->GetSample(pad) != nullptr ? 1 : 0;
}

// Runs the program for the frames given; answer, when set, picks the alert
// button to press once the alert has shown for a while.
cSeen RunProgram(int frames, int32_t answer = -1)
{
    cSeen seen;
    cAlertAnswerer alerts;
    auto* application = new cScriptedApplication(frames, [&](cScriptedApplication&, int) {
        Observe(seen);
        if (answer >= 0)
            alerts.Answer([&](cWidgetAlert&) { return answer; });
    });
    EXPECT_EQ(RunInProcess(application), kExitNormal);
    return seen;
}

// Far more frames than a start and its load take.
constexpr int kSettleFrameBound = 3000;
// What the status bar says of a recent project "Gone" that is not there.
constexpr const char* kGoneTold = "'Gone' was not found: a new project opened";

// Runs the program until its start has settled, the cover gone or an alert
// waiting for the user, and closes it then, as the window's close does.
cSeen RunUntilSettled()
{
    cSeen seen;
    bool settled = false;
    auto* application = new cScriptedApplication(kSettleFrameBound, [&](cScriptedApplication&, int) {
        if (settled)
            return;
        Observe(seen);
        settled = Alert()->IsShown() || Startup()->GetState() == cWidgetStartup::kFinished;
        if (settled)
            PushQuit();
    });
    application->RunQuickly();
    EXPECT_EQ(RunInProcess(application), kExitNormal);
    EXPECT_TRUE(settled) << "the start did not settle";
    return seen;
}

// A project of the program's own making, saved as "User/Projects/Song.prj";
// as many of its pads as asked play a sample of the user's each.
void SaveSong(int32_t padSamples = 0)
{
    EmptyInProcessDocuments();
    WriteSettings("IntroHelp=\"3\" RecentProject=\"\"");
    bool saved = false;
    auto* application = new cScriptedApplication(5, [&](cScriptedApplication&, int frame) {
        if (frame != 3)
            return;
        saved = true;
        for (int32_t pad = 0; pad < padSamples; ++pad)
        {
            const std::string sample = "User/Samples/Hit " + std::to_string(pad + 1) + ".wav";
            WriteHit(InProcessDocuments() + "/" + sample);
            saved = saved && OpenProjectPads() && OpenProjectPads()->LoadPadSample(pad, sample.c_str(), false);
        }
        saved = saved && cProjectList::GetInstance()->GetCurrentProject()->Save(
                             cGenStringFixed<64>("User/Projects/Song.prj"), eGeneration::kLastSave);
    });
    ASSERT_EQ(RunInProcess(application), kExitNormal);
    ASSERT_TRUE(saved);
}

TEST(StartupPageTest, TheRecentProjectLoadsUnseenAndTheIntroHelpShowsOnThreeStartsOnly)
{
    SaveSong();
    for (int start = 0; start < 4; ++start)
    {
        SCOPED_TRACE(start);
        WriteSettings("IntroHelp=\"" + std::to_string(start) +
                      "\" RecentProject=\"User/Projects/Song.prj\" AutoSaved=\"false\"");
        const cSeen seen = RunProgram(60);
        EXPECT_EQ(seen.projectPath, "User/Projects/Song.prj");
        EXPECT_EQ(seen.recent, "User/Projects/Song.prj");
        EXPECT_EQ(seen.message, "Loaded Project 'Song'");
        EXPECT_TRUE(seen.alertTitle.empty()) << seen.alertTitle;
        EXPECT_EQ(seen.introHelpShown, start < 3);
        EXPECT_EQ(seen.introHelpCount, std::min(start + 1, 3));
    }
}

// What the start tells in the bar waits while its help box lies over the
// main screens, and once the help box is closed with its X stands its whole
// time: the project it loaded, and a notice of the start, the recent project
// not found. The help box stays up longer than either would stand.
TEST(StartupPageTest, WhatTheStartTellsStandsItsWholeTimeOnceTheHelpBoxIsClosed)
{
    constexpr int kHelpFrames = 240;
    const struct
    {
        const char* recent;
        const char* told;
        float seconds;
    } cases[] = {
        {"User/Projects/Song.prj", "Loaded Project 'Song'", 2.5f},
        {"User/Projects/Gone.prj", kGoneTold, cMainUI::kNoticeSeconds},
    };
    SaveSong();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.told);
        WriteSettings(std::string("IntroHelp=\"0\" RecentProject=\"") + c.recent + "\"");
        int helpFrames = 0;
        bool closed = false, told = false;
        // The seconds the frames that showed it after the help box stood for.
        float stood = 0.0f, longestFrame = 0.0f;
        auto* application = new cScriptedApplication(kSettleFrameBound, [&](cScriptedApplication&, int) {
            cWidgetIntroHelp* help = Startup()->GetIntroHelp();
            if (!closed)
            {
                closed = help && help->IsShown() && ++helpFrames == kHelpFrames;
                if (closed)
                    ClickWidget(help->GetCloseButton());
                return;
            }
            // Closed, the help box may be gone with the start.
            if (help && help->IsShown())
                return;
            const cWidgetStatusBar* bar = cMainUI::GetInstance()->GetStatusBar();
            if (bar->GetMessageTimer() > 0.0f && std::string(bar->GetMessageText()) == c.told)
            {
                told = true;
                stood += gFrameElapsed;
                longestFrame = std::max(longestFrame, gFrameElapsed);
            }
            else if (told)
                PushQuit();
        });
        application->RunQuickly();
        EXPECT_EQ(RunInProcess(application), kExitNormal);
        EXPECT_TRUE(closed) << "the help box never showed";
        EXPECT_TRUE(told) << "not told after the help box";
        EXPECT_NEAR(stood, c.seconds, 2.0f * longestFrame + 0.001f);
    }
}

// A first start after the installer: the settings' default recent project
// is the demo our archive holds, and it loads with its song.
TEST(StartupPageTest, TheInstalledDemoProjectLoadsAtTheFirstStart)
{
    EmptyInProcessDocuments();
    ASSERT_EQ(Zip::cZipExtractor().ExtractArchive(BuildFile("bin/Resource/Install.zip").c_str(),
                                                  InProcessDocuments().c_str(), false),
              Zip::kResultOk);
    const cSeen seen = RunProgram(90);
    EXPECT_EQ(seen.projectPath, "User/Projects/Demos/Rock On.prj");
    EXPECT_EQ(seen.recent, "User/Projects/Demos/Rock On.prj");
    EXPECT_EQ(seen.message, "Loaded Project 'Rock On'");
    EXPECT_TRUE(seen.alertTitle.empty()) << seen.alertTitle;
    EXPECT_EQ(seen.playing, (std::vector<std::string>{"Drums", "Bass", "Chords", "Lead"}));
}

// A load the last start began and never ended (the program crashed or was
// killed meanwhile) is offered, not retried unasked: "Open" loads it; "New
// Project" keeps the new one, which becomes the recent project, so the next
// start does not load the declined one unasked either.
TEST(StartupPageTest, ALoadTheLastStartNeverEndedIsOfferedAgain)
{
    const std::string mark = InProcessDocuments() + "/../Temp/Opening Project.txt";
    for (const int32_t answer : {kAlertOK, kAlertNo})
    {
        SCOPED_TRACE(answer == kAlertOK ? "Open" : "New Project");
        SaveSong();
        WriteSettings("IntroHelp=\"3\" RecentProject=\"User/Projects/Song.prj\" AutoSaved=\"false\"");
        std::filesystem::create_directories(std::filesystem::path(mark).parent_path());
        std::ofstream(mark) << "User/Projects/Song.prj";
        const cSeen seen = RunProgram(150, answer);
        EXPECT_EQ(seen.alertTitle, "Project 'Song' Did Not Open");
        EXPECT_EQ(seen.alertFirst, "Quilwright closed while opening it at the last start.");
        EXPECT_EQ(seen.finalState, cWidgetStartup::kFinished);
        EXPECT_FALSE(std::filesystem::exists(mark));
        if (answer == kAlertOK)
        {
            EXPECT_EQ(seen.projectPath, "User/Projects/Song.prj");
            EXPECT_EQ(seen.recent, "User/Projects/Song.prj");
            EXPECT_EQ(seen.message, "Loaded Project 'Song'");
            continue;
        }
        EXPECT_NE(seen.projectPath, "User/Projects/Song.prj");
        EXPECT_EQ(seen.recent, seen.projectPath);
        const cSeen next = RunProgram(90);
        EXPECT_TRUE(next.alertTitle.empty()) << next.alertTitle;
        EXPECT_NE(next.projectPath, "User/Projects/Song.prj");
        EXPECT_TRUE(std::filesystem::exists(InProcessDocuments() + "/User/Projects/Song.prj/Package.prj"));
    }
}

// A start that finds the mark of a load still at work (another Quilwright
// opening the project, holding its mark) does not take that load for one
// that ended: it says nothing of it and loads the recent project as usual.
TEST(StartupPageTest, ALoadStillAtWorkInAnotherStartIsNotTakenForOneThatEnded)
{
    SaveSong();
    WriteSettings("IntroHelp=\"3\" RecentProject=\"User/Projects/Song.prj\" AutoSaved=\"false\"");
    const std::string mark = InProcessDocuments() + "/../Temp/Opening Project.txt";
    std::filesystem::create_directories(std::filesystem::path(mark).parent_path());
    std::ofstream(mark) << "User/Projects/Song.prj";
    cLockOfAnotherRun held(mark);
    ASSERT_TRUE(held.IsHeld());
    const cSeen seen = RunProgram(90);
    held.Release();
    EXPECT_TRUE(seen.alertTitle.empty()) << seen.alertTitle;
    EXPECT_EQ(seen.projectPath, "User/Projects/Song.prj");
    EXPECT_EQ(seen.message, "Loaded Project 'Song'");
}

// The program's own host, but for one step of the load (its first unless
// told), which it holds until the close has asked the load to stop: a load
// still at work when the close comes, however fast the machine. What the
// hold is given to do it does on the load's thread as it begins. The steps
// the load takes after it are kept.
class cHeldLoadHost : public cProjectHost
{
public:
    explicit cHeldLoadHost(cProjectHost& program, const char* step = "Loading sound banks",
                           std::function<void()> onHold = {})
        : mProgram(program)
        , mStep(step)
        , mOnHold(std::move(onHold))
    {
    }

    void SetStatusText(const char* text) override
    {
        if (held.load())
            stepsAfter.push_back(text);
        else if (std::strcmp(text, mStep) == 0)
        {
            if (mOnHold)
                mOnHold();
            held = true;
            while (!LoadAskedToStop())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        mProgram.SetStatusText(text);
    }
    void SetProgress(float fraction) override { mProgram.SetProgress(fraction); }
    bool IsCancelPressed() override { return mProgram.IsCancelPressed(); }
    cCriticalSection* GetFrameLock() override { return mProgram.GetFrameLock(); }
    void ResetInstrumentSelector() override { mProgram.ResetInstrumentSelector(); }
    void SelectPage(int32_t page, int32_t instrument) override { mProgram.SelectPage(page, instrument); }
    void GetRestorePage(int32_t& page, int32_t& instrument) override { mProgram.GetRestorePage(page, instrument); }
    void SetCurrentProjectPath(const char* path) override { mProgram.SetCurrentProjectPath(path); }
    void ResetToSongView() override { mProgram.ResetToSongView(); }

    std::atomic<bool> held{false};
    std::vector<std::string> stepsAfter; // the job's; read once it has ended

private:
    // Asked of the job behind the overlay, as the close asks it.
    static bool LoadAskedToStop()
    {
        const cWidgetProgress::cJob* job = cMainUI::GetInstance()->GetProgress()->GetJob();
        return job && job->mCancel.load();
    }

    cProjectHost& mProgram;
    const char* mStep;
    std::function<void()> mOnHold;
};

// Every file of the folder with its bytes.
std::map<std::string, std::string> FilesIn(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// A run of the program on the recent project, closed while its load is held.
struct cClosedLoad
{
    std::unique_ptr<cHeldLoadHost> host;
    int status = -1;
    bool closed = false;
};

// The host, made as cHeldLoadHost is, stands in before the first frame's
// drawing, where the page decides to load; the close comes once it holds.
cClosedLoad CloseDuringTheLoad(const char* step = "Loading sound banks", const std::function<void()>& onHold = {})
{
    cClosedLoad run;
    auto* application = new cScriptedApplication(kSettleFrameBound, [&](cScriptedApplication&, int) {
        if (!run.host)
        {
            run.host = std::make_unique<cHeldLoadHost>(GetProjectHost(), step, onHold);
            SetProjectHost(run.host.get());
        }
        if (run.host->held.load() && !run.closed)
        {
            run.closed = true;
            PushQuit();
        }
    });
    application->RunQuickly();
    run.status = RunInProcess(application);
    return run;
}

// A close while the recent project loads ends the load where it is instead
// of waiting for the rest of it (the banks, the instruments, each pad's
// sample, the song). The project's files stay as they were, the settings
// still name it, and no mark of a load that never ended is left: the next
// two starts open the project whole, unasked.
TEST(StartupPageTest, ACloseDuringTheLoadEndsItAtOnceAndTheNextStartsOpenTheProjectWhole)
{
    SaveSong(cTriggerPad::kPadCount);
    WriteSettings("IntroHelp=\"3\" RecentProject=\"User/Projects/Song.prj\" AutoSaved=\"false\"");
    const std::string folder = InProcessDocuments() + "/User/Projects/Song.prj";
    const auto files = FilesIn(folder);
    const cClosedLoad run = CloseDuringTheLoad();
    EXPECT_EQ(run.status, kExitNormal);
    ASSERT_TRUE(run.closed) << "the load never began";
    EXPECT_EQ(run.host->stepsAfter, std::vector<std::string>()) << "the close waited for the load";
    EXPECT_EQ(FilesIn(folder), files);
    std::ifstream settings(InProcessDocuments() + "/GlobalSettings.dat");
    const std::string stored((std::istreambuf_iterator<char>(settings)), {});
    EXPECT_NE(stored.find("RecentProject=\"User/Projects/Song.prj\""), std::string::npos) << stored;
    EXPECT_FALSE(std::filesystem::exists(InProcessDocuments() + "/../Temp/Opening Project.txt"));

    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE("start " + std::to_string(start + 1) + " after the close");
        const cSeen seen = RunUntilSettled();
        EXPECT_TRUE(seen.alertTitle.empty()) << seen.alertTitle;
        EXPECT_EQ(seen.message, "Loaded Project 'Song'");
        EXPECT_EQ(seen.projectPath, "User/Projects/Song.prj");
        EXPECT_EQ(seen.padSamples, cTriggerPad::kPadCount);
    }
}

// A load can count the project as changed before it ends (a last save that
// did not read whole, the other save opening instead), and a close that
// stops it there keeps nothing of it: the close reads the project only once
// the load has stopped, so it says it saves changes only when it does.
TEST(StartupPageTest, ACloseThatStopsALoadSaysNothingOfSavingWhatTheLoadHadChanged)
{
    SaveSong();
    WriteSettings("IntroHelp=\"3\" RecentProject=\"User/Projects/Song.prj\" AutoSaved=\"false\"");
    const std::string folder = InProcessDocuments() + "/User/Projects/Song.prj";
    const auto files = FilesIn(folder);
    testing::internal::CaptureStderr();
    const cClosedLoad run = CloseDuringTheLoad("Loading song", [] { MarkProjectModified(); });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.status, kExitNormal);
    ASSERT_TRUE(run.closed) << "the load never began";
    EXPECT_EQ(said.find("are saved first"), std::string::npos) << said;
    EXPECT_NE(said.find("the work in the background stops first"), std::string::npos) << said;
    EXPECT_EQ(FilesIn(folder), files);
}

// With nothing to load and the help seen, the cover fades by 10 a frame at
// 60 frames per second and leaves.
TEST(StartupPageTest, WithNothingToDoTheCoverFadesAtOnce)
{
    EmptyInProcessDocumentsOfAReturningUser();
    const cSeen seen = RunProgram(kStartupCoverFrames + 5);
    EXPECT_EQ(seen.finalState, cWidgetStartup::kFinished);
    EXPECT_FALSE(seen.introHelpShown);
    std::vector<int32_t> steps;
    for (size_t i = 1; i < seen.alphas.size(); ++i)
        if (seen.alphas[i] > 0 && seen.alphas[i] < seen.alphas[i - 1])
            steps.push_back(seen.alphas[i - 1] - seen.alphas[i]);
    ASSERT_GE(steps.size(), 20u);
    for (int32_t step : steps)
        EXPECT_EQ(step, 10);
}

// A recent project that is gone gives way to a new untitled one, which
// becomes the recent project, and the status bar says so; an untitled one
// that is gone was never saved and gives way silently, as nothing of it was
// lost; one that is there but does not load is said so and stays the
// recent project, offered again at the next start, and the intro help
// waits for another start. (One whose folder holds no save yet opens by
// its name: OneRunPerProjectTest.)
TEST(StartupPageTest, ARecentProjectThatDoesNotLoadGivesWayToANewUntitledOne)
{
    const struct
    {
        const char* name;
        const char* recent;
        const char* takenFolder;
        const char* brokenFolder;
        const char* newPath;
        const char* newRecent;
        const char* alertTitle;
        const char* told;
    } cases[] = {
        {"gone", "User/Projects/Gone.prj", nullptr, nullptr, "User/Projects/Untitled.prj", "User/Projects/Untitled.prj",
         "", kGoneTold},
        {"gone, name taken", "User/Projects/Gone.prj", "User/Projects/Untitled.prj", nullptr,
         "User/Projects/Untitled-02.prj", "User/Projects/Untitled-02.prj", "", kGoneTold},
        // An untitled project closed unchanged leaves no folder, yet stays
        // recent: the fallback takes its name again without a word.
        {"gone, the fallback's own name", "User/Projects/Untitled.prj", nullptr, nullptr, "User/Projects/Untitled.prj",
         "User/Projects/Untitled.prj", "", ""},
        {"damaged", "User/Projects/Broken.prj", nullptr, "User/Projects/Broken.prj", "User/Projects/Untitled.prj",
         "User/Projects/Broken.prj", "Failed to load project 'Broken'", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EmptyInProcessDocuments();
        WriteSettings(std::string("IntroHelp=\"0\" AutoSaved=\"false\" RecentProject=\"") + c.recent + "\"");
        if (c.takenFolder)
        {
            // Not empty, so start-up keeps it.
            MakeFolder(c.takenFolder);
            std::ofstream(InProcessDocuments() + "/" + c.takenFolder + "/notes.txt") << "mine";
        }
        if (c.brokenFolder)
        {
            MakeFolder(c.brokenFolder);
            std::ofstream(InProcessDocuments() + "/" + c.brokenFolder + "/Package.prj") << "not a project";
        }
        const cSeen seen = RunProgram(120, kAlertOK);
        EXPECT_EQ(seen.projectPath, c.newPath);
        EXPECT_EQ(seen.recent, c.newRecent);
        EXPECT_EQ(seen.alertTitle, c.alertTitle);
        // The help still shows: the bar's notice waits for it to close.
        cGenStringFixed<512> pending;
        EXPECT_EQ(TakeStatusNotice(pending) ? pending.CStr() : seen.message, c.told);
        const bool failureSaid = c.brokenFolder != nullptr;
        if (failureSaid)
        {
            EXPECT_FALSE(seen.alertFirst.empty());
        }
        EXPECT_EQ(seen.introHelpShown, !failureSaid);
        EXPECT_EQ(seen.introHelpCount, failureSaid ? 0 : 1);
        if (failureSaid)
        {
            EXPECT_EQ(seen.finalState, cWidgetStartup::kFinished) << "OK lets the cover fade";
        }
    }
}

// A recent project deleted since the last close, or named by a settings
// file from elsewhere: the start says it was not found and that a new
// project opened, once; the new project is the recent one from then on, and
// the two starts after open it without a word.
TEST(StartupPageTest, ARecentProjectNotFoundIsSaidOnceAndNotAgainOverTheNextTwoStarts)
{
    for (const bool deleted : {true, false})
    {
        SCOPED_TRACE(deleted ? "deleted" : "named by a settings file");
        if (deleted)
        {
            SaveSong();
            std::filesystem::remove_all(InProcessDocuments() + "/User/Projects/Song.prj");
        }
        else
            EmptyInProcessDocuments();
        WriteSettings("IntroHelp=\"3\" AutoSaved=\"false\" RecentProject=\"User/Projects/Song.prj\"");
        const cSeen first = RunProgram(120);
        EXPECT_EQ(first.message, "'Song' was not found: a new project opened");
        const cManualPage manual("QuilWeb00-Home.html");
        EXPECT_EQ(cManualPage::Quotes(manual.SentenceWith("was not found")),
                  std::vector<std::string>{"'My Song' was not found: a new project opened"})
            << "the help page does not quote the status bar";
        EXPECT_EQ(first.projectPath, "User/Projects/Untitled.prj");
        EXPECT_EQ(first.recent, "User/Projects/Untitled.prj");
        EXPECT_TRUE(first.alertTitle.empty()) << first.alertTitle;
        for (const char* start : {"the next start", "the start after"})
        {
            SCOPED_TRACE(start);
            const cSeen next = RunProgram(120);
            EXPECT_EQ(next.message, "") << "said again";
            EXPECT_EQ(next.projectPath, "User/Projects/Untitled.prj");
            EXPECT_TRUE(next.alertTitle.empty()) << next.alertTitle;
        }
    }
}

// The folder holding an auto-save decides, whatever the settings say: one
// an earlier version wrote, without a manifest, an ".as" of each document.
TEST(StartupPageTest, AnAutoSavedVersionIsOfferedAndEitherChoiceLoads)
{
    SaveSong();
    const std::string folder = InProcessDocuments() + "/User/Projects/Song.prj/";
    for (const char* file : {"Package.prj", "Package.sng", "Kest.bnk"})
        if (std::filesystem::exists(folder + file))
            std::filesystem::copy_file(folder + file, folder + file + ".as");
    for (int32_t answer : {int32_t(kAlertOK), int32_t(kAlertNo)})
    {
        SCOPED_TRACE(answer);
        WriteSettings("IntroHelp=\"3\" RecentProject=\"User/Projects/Song.prj\" AutoSaved=\"false\"");
        const cSeen seen = RunProgram(90, answer);
        EXPECT_EQ(seen.alertTitle, "Autosaved Project 'Song'");
        EXPECT_EQ(seen.alertFirst, "Quilwright automatically saved a more recent version.");
        EXPECT_EQ(seen.alertSecond, "Do you wish to load the auto saved version?");
        EXPECT_EQ(seen.message, "Loaded Project 'Song'");
        EXPECT_EQ(seen.projectPath, "User/Projects/Song.prj");
        EXPECT_EQ(seen.recent, "User/Projects/Song.prj");
        EXPECT_EQ(seen.finalState, cWidgetStartup::kFinished);
    }
}

// Kest 2, slot 3 of a new project.
constexpr int32_t kKest2 = 3;

cAudioModule* Kest2() { return cInstrumentSlotTable::GetInstance()->GetInstrument(kKest2)->GetModule(); }

// Kest 2's SEND 1 moved, as its page's knob does.
void EditTheSound() { Kest2()->PostEvent(MakeSetFloatEvent(MakeSynthParamId(kSynthParamSend1), 0.8f)); }

bool SoundEdited() { return Kest2()->GetParamInt(MakeSynthParamId(kSynthParamModified)) != 0; }

// "User/Projects/Song.prj" saved with Kest 2's sound edited: the edit is
// kept in the project, and the instrument shows it ("*") when it loads.
void SaveSongWithAnEditedSound()
{
    EmptyInProcessDocuments();
    WriteSettings("IntroHelp=\"3\" RecentProject=\"\"");
    bool saved = false;
    auto* application = new cScriptedApplication(120, [&](cScriptedApplication&, int frame) {
        if (frame == 3)
            EditTheSound();
        else if (frame > 3 && !saved && SoundEdited())
            saved = cProjectList::GetInstance()->GetCurrentProject()->Save(
                cGenStringFixed<64>("User/Projects/Song.prj"), eGeneration::kLastSave);
    });
    ASSERT_EQ(RunInProcess(application), kExitNormal);
    ASSERT_TRUE(saved);
}

// Every page in turn, ten frames each, the edited instrument's last.
constexpr std::pair<int32_t, int32_t> kTour[] = {{2, 0}, {2, 1}, {2, 2}, {2, 4}, {2, 5}, {0, 0}, {1, 0}, {2, kKest2}};
constexpr int kFramesAPage = 10;
constexpr int kTourFrames = kFramesAPage * int(std::size(kTour));

// Opening the pages of a project whose sound was edited before the last
// save, that instrument's too, shows that edit and changes nothing: the
// program closes on the project as saved and the next start loads it
// without offering an auto-saved version. An edit made on the page is kept
// for the next start to offer.
TEST(StartupPageTest, VisitingThePagesOfAnEditedInstrumentIsNoChangeToOfferAtTheNextStart)
{
    for (const bool edit : {false, true})
    {
        SCOPED_TRACE(edit ? "visited and edited" : "visited");
        SaveSongWithAnEditedSound();
        WriteSettings("IntroHelp=\"3\" RecentProject=\"User/Projects/Song.prj\" AutoSaved=\"false\"");
        bool editedWhenLoaded = false;
        std::string title;
        int visited = 0;
        auto* application = new cScriptedApplication(kTourFrames + 240, [&](cScriptedApplication&, int) {
            if (Startup()->GetState() != cWidgetStartup::kFinished)
                return;
            const int frame = visited++;
            if (frame == 0)
                editedWhenLoaded = SoundEdited();
            if (frame % kFramesAPage == 0 && frame < kTourFrames)
            {
                const auto [type, slot] = kTour[frame / kFramesAPage];
                cMainUI::GetInstance()->GetMainMenu()->SelectPage(type, slot);
            }
            if (edit && frame == kTourFrames)
                EditTheSound();
            title = cMainUI::GetInstance()->GetStatusBar()->GetTitleText().CStr();
        });
        ASSERT_EQ(RunInProcess(application), kExitNormal);
        EXPECT_TRUE(editedWhenLoaded);
        EXPECT_GE(visited, kTourFrames + 30) << "the last page was drawn for half a second";
        EXPECT_EQ(title.rfind("Kest 2 : ", 0), 0u) << title;
        EXPECT_EQ(title.back(), '*') << title;
        EXPECT_EQ(std::filesystem::exists(
                      AutoSaveSlots::FileOf(InProcessDocuments() + "/User/Projects/Song.prj", "Package.prj.as")),
                  edit);

        const cSeen next = RunProgram(90, kAlertOK);
        EXPECT_EQ(next.projectPath, "User/Projects/Song.prj");
        EXPECT_EQ(next.message, "Loaded Project 'Song'");
        EXPECT_EQ(next.alertTitle, edit ? "Autosaved Project 'Song'" : "") << next.alertTitle;
    }
}

// Whatever the recent project, a failed audio start is reported with the
// back end's reason whole, nothing is loaded, and OK lets the cover go.
TEST(StartupPageTest, AFailedAudioStartIsReportedWithItsReasonWhole)
{
    SaveSong();
    WriteSettings("IntroHelp=\"0\" RecentProject=\"User/Projects/Song.prj\" AutoSaved=\"false\"");
    setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1);
    const cSeen seen = RunProgram(90, kAlertOK);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(seen.alertTitle, "Audio Failed to Initialize");
    const std::string text = seen.alertFirst + (seen.alertSecond.empty() ? "" : " " + seen.alertSecond);
    EXPECT_EQ(text.rfind("Couldn't start the audio system: ", 0), 0u) << text;
    EXPECT_NE(text.find("no-such-audio-driver"), std::string::npos) << text;
    EXPECT_NE(seen.projectPath, "User/Projects/Song.prj");
    EXPECT_FALSE(seen.introHelpShown);
    EXPECT_EQ(seen.finalState, cWidgetStartup::kFinished);
}

// A user's project from start to next start: the new untitled project has
// its folder while the program runs, is saved when the program is closed,
// and comes back at the next start; moved and named as the recent project,
// it loads under its new name.
TEST(StartupPageTest, TheClosedProjectComesBackAtTheNextStartAndAMovedOneUnderItsName)
{
    EmptyInProcessDocumentsOfAReturningUser();
    const std::string untitled = InProcessDocuments() + "/User/Projects/Untitled-01.prj";
    bool folderWhileRunning = false;
    auto* application = new cScriptedApplication(kStartupCoverFrames + 20, [&](cScriptedApplication&, int frame) {
        if (frame == kStartupCoverFrames)
        {
            folderWhileRunning = std::filesystem::is_directory(untitled);
            for (int press = 0; press < 2; ++press)
            {
                PushKey(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE);
                PushKey(SDL_KEYUP, SDL_SCANCODE_SPACE, SDLK_SPACE);
            }
            MarkProjectModified();
        }
    });
    ASSERT_EQ(RunInProcess(application), kExitNormal);
    EXPECT_TRUE(folderWhileRunning);
    for (const char* file : {"Package.prj", "Package.sng", "Kest.bnk"})
        EXPECT_TRUE(std::filesystem::exists(untitled + "/" + file)) << file;

    cSeen seen = RunUntilSettled();
    EXPECT_EQ(seen.message, "Loaded Project 'Untitled-01'");
    EXPECT_EQ(seen.projectPath, "User/Projects/Untitled-01.prj");

    std::filesystem::rename(untitled, InProcessDocuments() + "/User/Projects/Moved.prj");
    WriteSettings("IntroHelp=\"3\" AutoSaved=\"false\" RecentProject=\"User/Projects/Moved.prj\"");
    seen = RunUntilSettled();
    EXPECT_EQ(seen.message, "Loaded Project 'Moved'");
    EXPECT_EQ(seen.projectPath, "User/Projects/Moved.prj");
    EXPECT_TRUE(seen.alertTitle.empty()) << seen.alertTitle;
}

TEST(StartupPageTest, AnAlertTextTooWideForALineBreaksAfterItsFirstColon)
{
    const struct
    {
        const char* text;
        bool fits;
        const char* first;
        const char* second;
    } cases[] = {
        {"Couldn't open the audio device: busy", true, "Couldn't open the audio device: busy", ""},
        {"Couldn't open the audio device: busy", false, "Couldn't open the audio device:", "busy"},
        {"No colon here at all", false, "No colon here at all", ""},
        {"a: b: c", false, "a:", "b: c"},
    };
    for (const auto& c : cases)
    {
        cGenStringFixed<260> first, second;
        SplitAlertText(c.text, c.fits, first, second);
        EXPECT_STREQ(first.CStr(), c.first);
        EXPECT_STREQ(second.CStr(), c.second);
    }
}
} // namespace

// The folder that could not be used and the one used instead, each whole
// where the line holds it and otherwise shortened in the middle, so both
// ends of a long path stay readable.
TEST(StartupPageTest, ADataFolderBesideTheProgramIsToldWithBothFolders)
{
    // A start with nothing to load or install, which the one frame leaves
    // finished for the next test.
    EmptyInProcessDocumentsOfAReturningUser();
    const std::string longWanted = "/home/" + std::string(80, 'u') + "/.local/share/Quilwright/Documents";
    const std::string longUsed = "/opt/" + std::string(80, 'p') + "/bin/Documents";
    bool checked = false;
    auto* application = new cScriptedApplication(1, [&](cScriptedApplication&, int) {
        const cFontHandle& font = Alert()->textFont;
        const float width = cWidgetAlert::GetLineWidth();
        const struct
        {
            std::string wanted, reason, used, first, second;
            bool forNow;
        } cases[] = {
            {"/home/u/.local/share/Quilwright/Documents", "/home/u/.local/share cannot be used (Permission denied)",
             "/opt/q/Documents", "/home/u/.local/share/Quilwright/Documents", "Saving to /opt/q/Documents", false},
            {"", "the data home cannot be used (no data home is known)", "/opt/q/Documents",
             "the data home cannot be used (no data home is known)", "Saving to /opt/q/Documents", false},
            {"/home/u/.local/share/Quilwright/Documents", "", "/run/user/7/Quilwright/Documents",
             "/home/u/.local/share/Quilwright/Documents", "Saving for now to /run/user/7/Quilwright/Documents", true},
        };
        for (const auto& c : cases)
        {
            cGenStringFixed<260> first, second;
            DescribeDataFolderFallback(c.wanted.c_str(), c.reason.c_str(), c.used.c_str(), font, width, first, second,
                                       c.forNow);
            EXPECT_EQ(first.CStr(), c.first);
            EXPECT_EQ(second.CStr(), c.second);
        }
        cGenStringFixed<260> first, second;
        DescribeDataFolderFallback(longWanted.c_str(), "", longUsed.c_str(), font, width, first, second);
        for (const auto& [line, path, lead] :
             {std::tuple{std::string(first.CStr()), longWanted, std::string()},
              std::tuple{std::string(second.CStr()), longUsed, std::string("Saving to ")}})
        {
            EXPECT_LE(font.GetTextWidth(line.c_str()), width) << line;
            EXPECT_EQ(line.rfind(lead + "/", 0), 0u) << line;
            EXPECT_NE(line.find(".."), std::string::npos) << line;
            const std::string end = path.substr(path.size() - 10);
            EXPECT_EQ(line.substr(line.size() - end.size()), end) << line;
        }
        checked = true;
    });
    EXPECT_EQ(RunInProcess(application), kExitNormal);
    EXPECT_TRUE(checked);
}

// A file handed to the program asks where it goes; on the starts that show
// the intro help, the help waits until the copy is done, so it never covers
// the prompt or takes its keys, and the copy is confirmed on the status bar.
TEST(StartupPageTest, TheIntroHelpWaitsForTheImportOfAHandedFile)
{
    EmptyInProcessDocuments();
    WriteSettings("IntroHelp=\"0\" RecentProject=\"\"");
    const std::string handed = InProcessDataHome() + "/handed/Groove.mid";
    std::filesystem::create_directories(InProcessDataHome() + "/handed");
    std::ofstream(handed, std::ios::binary) << "MThd, copied as it is";
    const char* arguments[] = {"-desktop", handed.c_str()};
    struct
    {
        bool promptShown = false, helpWhilePrompt = false, helpAfter = false;
        int32_t countWhilePrompt = -1, countAfter = -1;
        std::string message;
    } seen;
    auto* application = new cScriptedApplication(
        kStartupCoverFrames + 120,
        [&](cScriptedApplication&, int frame) {
            const bool importing = cMainUI::GetInstance()->GetOpenURL()->GetState() == 0;
            const bool help = Startup()->GetIntroHelp() && Startup()->GetIntroHelp()->IsShown();
            if (importing)
            {
                seen.promptShown = true;
                seen.helpWhilePrompt = seen.helpWhilePrompt || help;
                seen.countWhilePrompt = gSettings.introHelp;
            }
            else if (seen.promptShown && help)
            {
                seen.helpAfter = true;
                seen.countAfter = gSettings.introHelp;
            }
            const std::string message = cMainUI::GetInstance()->GetStatusBar()->GetMessageText();
            if (!message.empty())
                seen.message = message;
            if (frame == kStartupCoverFrames + 10)
            {
                PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN);
                PushKey(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN);
            }
        },
        2, arguments);
    ASSERT_EQ(RunInProcess(application), kExitNormal);
    EXPECT_TRUE(seen.promptShown);
    EXPECT_FALSE(seen.helpWhilePrompt);
    EXPECT_EQ(seen.countWhilePrompt, 0) << "not counted while it waits";
    EXPECT_TRUE(seen.helpAfter);
    EXPECT_EQ(seen.countAfter, 1);
    EXPECT_EQ(seen.message, "Copied 'Groove.mid' to User/MIDI Files") << "into the MIDI folder a new data home lacks";
    EXPECT_TRUE(std::filesystem::exists(InProcessDocuments() + "/User/MIDI Files/Groove.mid"));
}

// Two files handed to the program on a start that loads the recent project,
// whose load ends while the first prompt is up: each file is offered in turn,
// and all the while a prompt is up the status bar shows its title, which
// names where the file goes; the project's note and the copies' are told
// after the last prompt.
TEST(StartupPageTest, HandedFilesAreOfferedInTurnEachUnderItsOwnTitle)
{
    SaveSong();
    WriteSettings("IntroHelp=\"3\" RecentProject=\"User/Projects/Song.prj\"");
    const std::string folder = InProcessDataHome() + "/handed";
    std::filesystem::create_directories(folder);
    const std::string groove = folder + "/Groove.mid", kick = folder + "/Kick.wav";
    for (const std::string& file : {groove, kick})
        std::ofstream(file, std::ios::binary) << "copied as it is";
    const char* arguments[] = {"-desktop", groove.c_str(), kick.c_str()};
    struct
    {
        std::vector<std::string> prompted, shownOverPrompts, messages;
        bool loadedDuringPrompt = false;
        int promptFrames = 0, loadedFrames = 0;
    } seen;
    auto* application = new cScriptedApplication(
        kStartupCoverFrames + 400,
        [&](cScriptedApplication&, int) {
            cMainUI* ui = cMainUI::GetInstance();
            cWidgetStatusBar* bar = ui->GetStatusBar();
            const cProject* project = cProjectList::GetInstance()->GetCurrentProject();
            const bool loaded = Startup()->GetState() != cWidgetStartup::kLoading && project &&
                                std::string(project->GetPath().CStr()) == "User/Projects/Song.prj";
            const std::string shown = bar->GetMessageTimer() > 0.0f ? bar->GetMessageText()
                                                                    : bar->GetTitleText().CStr();
            if (ui->GetOpenURL()->GetState() == 0 && ui->GetKeyboard()->IsOpen())
            {
                if (seen.prompted.empty() || seen.prompted.back() != ui->GetOpenURL()->GetHandedFile())
                {
                    seen.prompted.emplace_back(ui->GetOpenURL()->GetHandedFile());
                    seen.promptFrames = seen.loadedFrames = 0;
                }
                // The prompt writes its title as it draws, from its first frame on.
                if (++seen.promptFrames > 1)
                    seen.shownOverPrompts.push_back(shown);
                seen.loadedDuringPrompt = seen.loadedDuringPrompt || (loaded && seen.prompted.size() == 1);
                if (loaded && ++seen.loadedFrames == 30)
                {
                    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN);
                    PushKey(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN);
                }
            }
            else if (bar->GetMessageTimer() > 0.0f && (seen.messages.empty() || seen.messages.back() != shown))
                seen.messages.push_back(shown);
        },
        3, arguments);
    ASSERT_EQ(RunInProcess(application), kExitNormal);
    EXPECT_EQ(seen.prompted, (std::vector<std::string>{groove, kick}));
    EXPECT_TRUE(seen.loadedDuringPrompt) << "the project was loaded before the first prompt showed";
    ASSERT_FALSE(seen.shownOverPrompts.empty());
    for (const std::string& shown : seen.shownOverPrompts)
        ASSERT_EQ(shown.rfind("Copy '", 0), 0u) << shown;
    EXPECT_TRUE(std::filesystem::exists(InProcessDocuments() + "/User/MIDI Files/Groove.mid"));
    EXPECT_TRUE(std::filesystem::exists(InProcessDocuments() + "/User/Samples/Kick.wav"));
    EXPECT_EQ(seen.messages, (std::vector<std::string>{"Copied 'Groove.mid' to User/MIDI Files",
                                                       "Loaded Project 'Song'", "Copied 'Kick.wav' to User/Samples"}));
}

namespace
{
// What a start showed of the alert that tells the handed files not taken.
struct cRefusalsSeen
{
    std::string lines;
    bool stillShownAfterHold = false;
    bool shownOverHelp = false;
    bool helpAfter = false;
    bool copied = false;
};

// A start with the files handed over, on a start that shows the intro help:
// Return copies a file whose name is asked; the help shown first is closed
// with Escape; the alert of the files not taken, once up, is left alone for
// far longer than a status line lasts, then answered.
cRefusalsSeen RunWithHandedFiles(const std::vector<std::string>& files)
{
    std::vector<const char*> arguments{"-desktop"};
    for (const std::string& file : files)
        arguments.push_back(file.c_str());
    constexpr int kHoldFrames = 200;
    cRefusalsSeen seen;
    int shownAt = -1, answeredAt = -1, helpFrames = 0;
    auto* application = new cScriptedApplication(
        kSettleFrameBound,
        [&](cScriptedApplication&, int frame) {
            cMainUI* ui = cMainUI::GetInstance();
            const bool help = Startup()->GetIntroHelp() && Startup()->GetIntroHelp()->IsShown();
            const bool told = Alert()->IsShown() && std::string(Alert()->GetName()) == "Import Failed";
            if (ui->GetOpenURL()->IsImportRunning() && frame == kStartupCoverFrames + 10)
            {
                PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN);
                PushKey(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN);
            }
            if (help && shownAt < 0 && ++helpFrames == 30)
            {
                PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
                PushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
            }
            seen.shownOverHelp = seen.shownOverHelp || (told && help);
            if (told && shownAt < 0)
            {
                shownAt = frame;
                seen.lines = std::string(Alert()->firstLine.CStr()) + " / " + Alert()->secondLine.CStr();
            }
            if (shownAt >= 0 && frame == shownAt + kHoldFrames)
            {
                seen.stillShownAfterHold = told;
                ClickWidget(Alert()->GetButton(kAlertOK));
                answeredAt = frame;
            }
            seen.helpAfter = seen.helpAfter || (answeredAt >= 0 && help);
            if (answeredAt >= 0 && frame == answeredAt + 60)
                PushQuit();
        },
        int(arguments.size()), arguments.data());
    application->RunQuickly();
    EXPECT_EQ(RunInProcess(application), kExitNormal);
    EXPECT_GE(shownAt, 0) << "the files not taken were never shown in an alert";
    seen.copied = std::filesystem::exists(InProcessDocuments() + "/User/MIDI Files/Groove.mid");
    return seen;
}
} // namespace

// A file handed over and not taken stays on screen until the user has seen
// it: in an alert after the last prompt, before the help that waited for the
// import; and, when nothing is offered, after the help the start shows first,
// which it never covers.
TEST(StartupPageTest, HandedFilesNotTakenAreShownUntilTheUserHasSeenThem)
{
    const std::string folder = InProcessDataHome() + "/handed";
    std::filesystem::create_directories(folder);
    const std::string notes = folder + "/notes.txt", groove = folder + "/Groove.mid";
    for (const std::string& file : {notes, groove})
        std::ofstream(file, std::ios::binary) << "copied as it is";

    EmptyInProcessDocuments();
    WriteSettings("IntroHelp=\"0\" RecentProject=\"\"");
    const cRefusalsSeen afterACopy = RunWithHandedFiles({notes, groove});
    EXPECT_TRUE(afterACopy.copied);
    EXPECT_EQ(afterACopy.lines, "Not copied: 'notes.txt' (not .qpk, MIDI or WAV) / ");
    EXPECT_TRUE(afterACopy.stillShownAfterHold);
    EXPECT_FALSE(afterACopy.shownOverHelp);
    EXPECT_TRUE(afterACopy.helpAfter) << "the help that waited for the import shows once the alert is answered";

    EmptyInProcessDocuments();
    WriteSettings("IntroHelp=\"0\" RecentProject=\"\"");
    const cRefusalsSeen nothingTaken = RunWithHandedFiles({notes, folder + "/missing.wav"});
    EXPECT_EQ(nothingTaken.lines,
              "Not copied: 'notes.txt' (not .qpk, MIDI or WAV) / Not copied: 'missing.wav' (not found)");
    EXPECT_TRUE(nothingTaken.stillShownAfterHold);
    EXPECT_FALSE(nothingTaken.shownOverHelp);
}
