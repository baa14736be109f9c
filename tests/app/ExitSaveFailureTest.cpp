#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "AlertAnswerer.h"
#include "AppTestSupport.h"
#include "AutoSaveStarts.h"
#include "LockOfAnotherRun.h"
#include "OtherRun.h"
#include "app/MainUI.h"
#include "app/WidgetStartup.h"
#include "audio/AudioManager.h"
#include "base/FileTestFolder.h"
#include "base/JobQueue.h"
#include "base/ProjectModified.h"
#include "base/RecoveryFiles.h"
#include "midi/MIDIManager.h"
#include "platform/GlobalSettingValues.h"
#include "project/Project.h"
#include "project/ProjectList.h"
#include "sampler/Mixdown.h"
#include "sampler/WidgetMixdown.h"
#include "sequencer/Sequencer.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetProgress.h"
#include "ui/WidgetSpinButton.h"

// Closing with unsaved changes on a full disk: the exit auto-save fails, and
// the close waits, window on screen, for the user's answer; meanwhile and
// whatever is answered, the project's last save stays as it was.
namespace
{
// Writes beyond this size fail, as on a nearly full disk: the project's
// files are larger, what the program says on its error output is not.
constexpr rlim_t kRoomLeft = 2048;
// The alert zooms in before it takes taps.
constexpr int kAlertFrames = 20;
// A close that never ends has failed; the test then lets the program go.
constexpr int kFrameLimit = 1500;

enum eAnswer
{
    kRetryAfterFreeing,
    kCancelThenClose,
    kDontSave,
};

using tFiles = std::map<std::string, std::string>;

// What a run found while its close was held.
struct cFound
{
    std::string folder;
    tFiles lastSave;
    int heldCloses = 0;
    std::string alertTitle, alertReason, alertAdvice, alertButtons;
    bool shown = false, lastSaveKept = false, running = false;
    bool modifiedAfterCancel = false;
    bool letGo = false;
};

// Saves the new project once, changes it and closes on a full disk; the
// alert that follows gets a Retry while the disk is still full (which fails
// again), then the answer: Retry once space is freed, Cancel, or Don't
// Save. Save As..., its first button, is the read-only folder's test's
// (ProjectFolderStartTest).
class cFullDiskClose : public cScriptedApplication
{
public:
    cFullDiskClose(eAnswer answer, cFound& found)
        : cScriptedApplication(0, [this](cScriptedApplication&, int frame) { OnFrame(frame); })
        , mAnswer(answer)
        , mFound(found)
    {
    }

    bool HandleTerminate() override
    {
        const bool closing = cScriptedApplication::HandleTerminate();
        if (!closing)
            ++mFound.heldCloses;
        return closing;
    }

private:
    void OnFrame(int frame)
    {
        if (frame == kFrameLimit)
            LetGo();
        cMainUI* ui = cMainUI::GetInstance();
        if (ui->GetStartup()->GetState() != cWidgetStartup::kFinished || ui->GetProgress()->IsShown())
            return;
        cWidgetAlert* alert = ui->GetAlert();
        if (mStep == 0)
            SaveChangeAndClose();
        else if (alert->IsShown() && ++mAlertFrames == kAlertFrames)
            Answer(alert);
        else if (mCancelled && !alert->IsShown())
            CloseAfterCancel();
    }

    void SaveChangeAndClose()
    {
        mStep = 1;
        cProject* project = cProjectList::GetInstance()->GetCurrentProject();
        ASSERT_TRUE(project->Save(project->GetPath(), eGeneration::kLastSave)) << project->GetErrorText().CStr();
        mFound.folder = InProcessDocuments() + "/" + project->GetPath().CStr();
        mFound.lastSave = ProgramStarts::FilesUnder(mFound.folder);
        MarkProjectModified();
        mFull = std::make_unique<cFileSizeLimit>(kRoomLeft);
        PushQuit();
    }

    void Answer(cWidgetAlert* alert)
    {
        mAlertFrames = 0;
        if (++mStep == 2)
        {
            RecordHeldClose(alert);
            ClickWidget(alert->GetButton(kAlertOther));
            return;
        }
        if (mAnswer == kCancelThenClose && !mCancelled)
        {
            mCancelled = true;
            ClickWidget(alert->GetButton(kAlertCancel));
            return;
        }
        mFull.reset();
        ClickWidget(alert->GetButton(mAnswer == kDontSave ? kAlertNo : kAlertOther));
    }

    void RecordHeldClose(cWidgetAlert* alert)
    {
        mFound.alertTitle = alert->GetName();
        mFound.alertReason = alert->firstLine.CStr();
        mFound.alertAdvice = alert->secondLine.CStr();
        for (const int32_t button : {kAlertOK, kAlertOther, kAlertCancel, kAlertNo})
            mFound.alertButtons += std::string(alert->GetButton(button)->GetName()) + "|";
        mFound.shown = (SDL_GetWindowFlags(SDL_GL_GetCurrentWindow()) & SDL_WINDOW_SHOWN) != 0;
        mFound.lastSaveKept = ProgramStarts::FilesUnder(mFound.folder) == mFound.lastSave;
        // Nothing the close stopped stays stopped while the user chooses.
        mFound.running = !cAudioManager::Get()->IsPaused() && cMIDIManager::GetInstance()->GetSuspendCount() == 0 &&
                         JobQueue::gJobQueue->AddJob(&mProbeJob);
        JobQueue::gJobQueue->WaitUntilIdle();
    }

    // Cancelled, the user frees space and closes again.
    void CloseAfterCancel()
    {
        mCancelled = false;
        mFound.modifiedAfterCancel = cProjectList::GetInstance()->GetCurrentProject()->IsModified();
        mFull.reset();
        PushQuit();
    }

    void LetGo()
    {
        mFound.letGo = true;
        mFull.reset();
        RequestClose();
    }

    class cProbeJob : public JobQueue::cJob
    {
        void Run(JobQueue::cJobQueue*) override {}
    };

    eAnswer mAnswer;
    cFound& mFound;
    std::unique_ptr<cFileSizeLimit> mFull;
    cProbeJob mProbeJob;
    int mStep = 0;
    int mAlertFrames = 0;
    bool mCancelled = false;
};
} // namespace

TEST(ExitSaveFailureTest, AFullDiskHoldsTheCloseUntilTheUserChoosesAndTheLastSaveStays)
{
    struct cCase
    {
        eAnswer answer;
        const char* name;
        int heldCloses;
        bool changesKept;
    };
    const cCase cases[] = {
        {kRetryAfterFreeing, "Retry once space is freed", 2, true},
        {kCancelThenClose, "Cancel, then close once space is freed", 2, true},
        {kDontSave, "Don't Save", 2, false},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EmptyInProcessDocumentsOfAReturningUser();
        cFound found;
        testing::internal::CaptureStderr();
        const int status = RunInProcess(new cFullDiskClose(c.answer, found));
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_FALSE(found.letGo) << "the close never ended";
        EXPECT_EQ(status, 0);
        EXPECT_EQ(found.heldCloses, c.heldCloses) << "one close held, then a Retry on the still full disk";
        EXPECT_NE(said.find("couldn't save the changes to project"), std::string::npos) << said;
        EXPECT_EQ(found.alertTitle.rfind("Failed to Save Project '", 0), 0u) << found.alertTitle;
        EXPECT_EQ(found.alertReason, "Couldn't write into the project's folder: File too large.");
        EXPECT_EQ(found.alertAdvice, "Save As on another disk, free some space and retry, or close with Don't Save.");
        EXPECT_EQ(found.alertButtons, "Save As...|Retry|Cancel|Don't Save|");
        EXPECT_TRUE(found.shown) << "the window stayed off the screen while the close waited";
        EXPECT_TRUE(found.lastSaveKept) << "the failed auto-save changed the project's last save";
        EXPECT_TRUE(found.running) << "audio, MIDI or the jobs stayed stopped while the close waited";
        if (c.answer == kCancelThenClose)
        {
            EXPECT_TRUE(found.modifiedAfterCancel) << "cancelled, the changes no longer count as unsaved";
        }

        const tFiles after = ProgramStarts::FilesUnder(found.folder);
        for (const auto& [name, bytes] : found.lastSave)
        {
            EXPECT_EQ(after.count(name) ? after.at(name) : "(gone)", bytes) << name;
        }
        EXPECT_EQ(AutoSaveSlots::SlotsOf(found.folder).size(), c.changesKept ? 1u : 0u);
        EXPECT_EQ(gSettings.autoSaved, c.changesKept);
    }
}

namespace
{
// Bars of loop the mixdown renders, the whole song's length: the close
// finds it running.
constexpr int32_t kMixdownBars = 500;

// What a close held by another save at work, during a mixdown, showed.
struct cHeldDuringMixdown
{
    std::string title, firstLine, secondLine;
    bool questionStayed = true;
    std::string afterCancel, afterCancelLine;
    bool letGo = false;
};

// Saves the new project, changes it and starts a mixdown of a long loop;
// while it renders, another save holds the project's folder (as another
// instance's would) and the window is closed. The held close is answered
// Cancel and what the program says next is read; then the other save ends
// and the next close keeps the changes.
class cCloseDuringMixdown : public cScriptedApplication
{
public:
    explicit cCloseDuringMixdown(cHeldDuringMixdown& found)
        : cScriptedApplication(0, [this](cScriptedApplication&, int frame) { OnFrame(frame); })
        , mFound(found)
    {
    }

private:
    void OnFrame(int frame)
    {
        if (frame == kFrameLimit)
        {
            mFound.letGo = true;
            LetTheFolderGoAndClose();
        }
        cMainUI* ui = cMainUI::GetInstance();
        cWidgetAlert* alert = ui->GetAlert();
        switch (mStep)
        {
        case 0:
            if (ui->GetStartup()->GetState() == cWidgetStartup::kFinished && !ui->GetProgress()->IsShown())
                SaveChangeAndMixDown(ui);
            break;
        case 1:
            // The panel drops in before it takes taps.
            if (++mWaited == kAlertFrames)
                ClickWidget(ui->GetMixdown()->GetMixdownButton());
            if (ui->IsKeyboardOpen() && mWaited > kAlertFrames * 3)
            {
                PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN);
                PushKey(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN);
                mStep = 2;
            }
            break;
        case 2:
            if (ui->GetProgress()->IsShown() && ui->GetProgress()->GetBarValue() > 0.0f)
                HoldFolderAndClose();
            break;
        case 3:
            if (alert->IsShown())
                WatchTheQuestion(alert);
            break;
        case 4:
            // Something else said after the answer, or nothing for a while.
            if (alert->IsShown() && mFound.title != alert->GetName())
            {
                mFound.afterCancel = alert->GetName();
                mFound.afterCancelLine = alert->firstLine.CStr();
                ClickWidget(alert->GetButton(kAlertOK));
            }
            else if (++mWaited < kAlertFrames * 3)
                break;
            LetTheFolderGoAndClose();
            break;
        default:
            break;
        }
    }

    void SaveChangeAndMixDown(cMainUI* ui)
    {
        cProject* project = cProjectList::GetInstance()->GetCurrentProject();
        ASSERT_TRUE(project->Save(project->GetPath(), eGeneration::kLastSave)) << project->GetErrorText().CStr();
        mFolder = InProcessDocuments() + "/" + project->GetPath().CStr();
        cSequencer::GetInstance()->SetLoopRange(0, kMixdownBars * 1024);
        MarkProjectModified();
        cWidgetMixdown* mixdown = ui->GetMixdown();
        mixdown->Show();
        mixdown->GetRegion()->SetValue(cMixdown::kRegionSongLoop);
        mStep = 1;
    }

    void HoldFolderAndClose()
    {
        mOtherSave.emplace(mFolder + "/" + kCommitLockName);
        ASSERT_TRUE(mOtherSave->IsHeld());
        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        mWaited = 0;
        mStep = 3;
    }

    // The question as it first shows; it must stay until it is answered.
    void WatchTheQuestion(cWidgetAlert* alert)
    {
        if (mFound.title.empty())
        {
            mFound.title = alert->GetName();
            mFound.firstLine = alert->firstLine.CStr();
            mFound.secondLine = alert->secondLine.CStr();
        }
        mFound.questionStayed = mFound.questionStayed && mFound.title == alert->GetName();
        if (++mWaited < kAlertFrames)
            return;
        ClickWidget(alert->GetButton(mFound.questionStayed ? kAlertCancel : kAlertOK));
        mWaited = 0;
        mStep = 4;
    }

    // The other save ends; the next close keeps the changes and ends.
    void LetTheFolderGoAndClose()
    {
        mOtherSave.reset();
        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        mStep = 5;
    }

    cHeldDuringMixdown& mFound;
    std::string mFolder;
    // Another run's save at work in the folder.
    std::optional<cLockOfAnotherRun> mOtherSave;
    int mStep = 0;
    int mWaited = 0;
};
} // namespace

// The save that holds the close back is told as at work, with the advice
// that fits it; and the mixdown the close stopped is said to be cancelled
// once the user goes back to work, after the question, not in its place.
TEST(ExitSaveFailureTest, ACloseHeldByAnotherSaveAdvisesWaitingAndTellsOfTheMixdownItCancelled)
{
    EmptyInProcessDocumentsOfAReturningUser();
    cHeldDuringMixdown found;
    testing::internal::CaptureStderr();
    const int status = RunInProcess(new cCloseDuringMixdown(found));
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(found.letGo) << "the close never ended";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(found.title.rfind("Failed to Save Project '", 0), 0u) << found.title;
    EXPECT_NE(found.firstLine.find("is at work"), std::string::npos) << found.firstLine;
    EXPECT_EQ(found.secondLine, "Retry once it has ended, or close with Don't Save.");
    EXPECT_TRUE(found.questionStayed) << "the question gave way before it was answered";
    EXPECT_EQ(found.afterCancel, "Mixdown Cancelled");
    EXPECT_EQ(found.afterCancelLine, "No mixdown files were saved.");
}

// A close held for another cause than space (a file where the folder of the
// project's auto-saves goes) says that cause, advises no freeing of space,
// and writes nothing into the project's folder.
TEST(ExitSaveFailureTest, AHeldCloseSaysItsCauseAndAdvisesFreeingSpaceOnlyForAFullDisk)
{
    EmptyInProcessDocumentsOfAReturningUser();
    std::string folder, title, reason, advice;
    tFiles before;
    cAlertAnswerer alerts;
    bool closing = false;
    auto* application = new cScriptedApplication(kFrameLimit, [&](cScriptedApplication&, int) {
        cMainUI* ui = cMainUI::GetInstance();
        if (alerts.Answer([&](cWidgetAlert& alert) {
                title = alert.GetName();
                reason = alert.firstLine.CStr();
                advice = alert.secondLine.CStr();
                return kAlertNo;
            }))
            return;
        if (closing || ui->GetStartup()->GetState() != cWidgetStartup::kFinished || ui->GetProgress()->IsShown())
            return;
        closing = true;
        cProject* project = cProjectList::GetInstance()->GetCurrentProject();
        ASSERT_TRUE(project->Save(project->GetPath(), eGeneration::kLastSave)) << project->GetErrorText().CStr();
        folder = InProcessDocuments() + "/" + project->GetPath().CStr();
        std::ofstream(folder + "/" + AutoSaveSlots::kFolderName) << "my notes\n";
        before = ProgramStarts::FilesUnder(folder);
        MarkProjectModified();
        PushQuit();
    });
    testing::internal::CaptureStderr();
    const int status = RunInProcess(application);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(title.rfind("Failed to Save Project '", 0), 0u) << title;
    constexpr char kCause[] = "Couldn't write the auto-save: 'Auto-saved' in the project's folder is not a folder of "
                              "its own.";
    // The alert cuts a line longer than its box to fit, marking the cut; the
    // error output says it whole.
    const std::string shown = reason.size() > 2 && reason.ends_with("..") ? reason.substr(0, reason.size() - 2)
                                                                          : reason;
    EXPECT_EQ(std::string(kCause).rfind(shown, 0), 0u) << reason;
    EXPECT_GT(shown.size(), std::strlen("Couldn't write the auto-save: 'Auto-saved'")) << reason;
    EXPECT_EQ(advice, "Retry, or close with Don't Save.");
    EXPECT_NE(
        said.find(std::string("before closing: ") + kCause + " The close waits for the answer to \"" + title + "\".\n"),
        std::string::npos)
        << said;
    EXPECT_TRUE(ProgramStarts::FilesUnder(folder) == before) << "the close wrote into the project's folder";
}

// K's last save changed by another window since this one opened it (no lock
// kept them apart: the project file rewritten, still reading), then this
// window changed and closed. Nothing failed: the close asks which way to
// keep the changes, and its one line on the error output says that it asks,
// naming the question, never that the changes could not be saved.
TEST(ExitSaveFailureTest, TheErrorOutputCallsTheClosesQuestionAQuestionOnce)
{
    ASSERT_NO_FATAL_FAILURE(AutoSaveStarts::SaveK());
    std::string asked;
    testing::internal::CaptureStderr();
    OtherRun::RunStart({[&](cWidgetAlert& alert) {
                            asked = alert.GetName();
                            return kAlertNo;
                        },
                        [] {
                            const std::string file = AutoSaveStarts::InProject("Package.prj");
                            std::string project = AutoSaveStarts::ReadBytes(file);
                            project.insert(project.find("SaveVersion=\"") + std::strlen("SaveVersion=\""), "7");
                            std::ofstream(file, std::ios::binary | std::ios::trunc) << project;
                            AutoSaveStarts::Change(AutoSaveStarts::kAuto);
                        }});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(asked, "Other Save of Project 'K'");
    const std::string question = "Quilwright: asks before closing project 'K': 'K' was saved elsewhere since this "
                                 "window opened it. The close waits for the answer to \"Other Save of Project "
                                 "'K'\".\n";
    const size_t at = said.find(question);
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(question, at + 1), std::string::npos) << "said twice: " << said;
    EXPECT_EQ(said.find("couldn't save the changes"), std::string::npos) << said;
}
