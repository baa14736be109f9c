#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

#include "AppTestSupport.h"
#include "ChildTestProgram.h"
#include "app/GlobalSettings.h"
#include "app/MainUI.h"
#include "app/WidgetStartup.h"
#include "app/WidgetStatusBar.h"
#include "audio/Transport.h"
#include "base/CriticalSection.h"
#include "base/ProjectModified.h"
#include "platform/GlobalSettingValues.h"
#include "project/Project.h"
#include "project/ProjectList.h"
#include "sequencer/Sequencer.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetProgress.h"

// The program closed with a changed project that was saved before is killed
// at random moments of its exit auto-save: every next start reads its
// settings without damage and loads the project as it was last saved.
namespace
{

constexpr char kProject[] = "User/Projects/Untitled-01.prj";
constexpr float kSavedTempo = 100.0f;
constexpr int kRounds = 16;
// A start that never settles has failed; the frame loop is not left running.
constexpr int kFrameLimit = 600;

// What a start found, as one line for the parent.
struct cFound
{
    bool damageNotice = false;
    bool loaded = false;
    float tempo = 0.0f;
    std::string error;
};

std::string Describe(const cFound& found)
{
    char line[256];
    std::snprintf(line, sizeof(line), "damage=%d loaded=%d tempo=%.1f error=%s", int(found.damageNotice),
                  int(found.loaded), double(found.tempo), found.error.c_str());
    return line;
}

void WriteAll(int fd, const std::string& text)
{
    if (write(fd, text.data(), text.size()) < 0)
        _exit(3);
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[256];
    ssize_t count;
    while ((count = read(fd, buffer, sizeof(buffer))) > 0)
        text.append(buffer, size_t(count));
    return text;
}

void Click(cWidget* widget)
{
    const cRect& r = widget->GetRect();
    const int x = int((r.xMin + r.xMax) * 0.5f), y = int((r.yMin + r.yMax) * 0.5f);
    SDL_Event event = {};
    event.button.button = SDL_BUTTON_LEFT;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.state = SDL_PRESSED;
    SDL_PushEvent(&event);
    event.type = SDL_MOUSEBUTTONUP;
    event.button.state = SDL_RELEASED;
    SDL_PushEvent(&event);
}

// One start in a child: once start-up has settled (the auto-save offer
// answered with "My Last Save", so the last save is what loads), the
// project is opened as it was last saved when start-up did not open it,
// what was found goes down the report pipe, the project is changed and the
// program closed. The mark goes down the timing pipe as the exit begins
// and again when its save has ended.
class cClosingApplication : public cScriptedApplication
{
public:
    cClosingApplication(int reportFd, int timingFd, float changedTempo)
        : cScriptedApplication(kFrameLimit, [this](cScriptedApplication&, int frame) { OnFrame(frame); })
        , mReportFd(reportFd)
        , mTimingFd(timingFd)
        , mChangedTempo(changedTempo)
    {
    }

    bool HandleTerminate() override
    {
        WriteAll(mTimingFd, "S");
        const bool result = cScriptedApplication::HandleTerminate();
        WriteAll(mTimingFd, "E");
        return result;
    }

private:
    void OnFrame(int frame)
    {
        if (mDone)
            return;
        cMainUI* ui = cMainUI::GetInstance();
        const std::string message = ui->GetStatusBar()->GetMessageText();
        if (message.rfind("SETTINGS DAMAGED", 0) == 0)
            mFound.damageNotice = true;
        cWidgetAlert* alert = ui->GetAlert();
        if (alert->IsShown())
        {
            if (++mAlertFrames == 20)
                Click(alert->GetButton(kAlertNo));
            return;
        }
        if (ui->GetStartup()->GetState() != cWidgetStartup::kFinished || ui->GetProgress()->IsShown())
        {
            if (frame == kFrameLimit - 1)
                Report("start-up never settled");
            return;
        }
        OpenAndChange();
    }

    // Only the start itself opening the project counts as loaded: the
    // recent project must survive the kill. One the start did not open is
    // opened here all the same, so the rounds after go on.
    void OpenAndChange()
    {
        cProject* project = cProjectList::GetInstance()->GetCurrentProject();
        mFound.loaded = project && std::string(project->GetPath().CStr()) == kProject;
        bool opened = mFound.loaded;
        if (project && !opened)
        {
            project->Deactivate();
            opened = project->Load(cGenString(kProject));
            if (!opened)
                mFound.error = project->GetErrorText().CStr();
            project->Activate();
            cGlobalSettings::GetInstance()->SetRecentProject(kProject);
        }
        mFound.tempo = gTransport.tempo.load();
        Report("");
        if (opened)
        {
            cSequencer* sequencer = cSequencer::GetInstance();
            cScopedLock lock(sequencer->GetLock());
            sequencer->SetTempo(mChangedTempo);
        }
        MarkProjectModified();
        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }

    void Report(const char* failure)
    {
        if (*failure)
            mFound.error = failure;
        WriteAll(mReportFd, Describe(mFound));
        close(mReportFd);
        mDone = true;
    }

    int mReportFd, mTimingFd;
    float mChangedTempo;
    cFound mFound;
    int mAlertFrames = 0;
    bool mDone = false;
};

struct cChild
{
    pid_t pid = -1;
    int reportFd = -1, timingFd = -1;
};

constexpr char kChildTest[] = "ExitAutoSaveKillTest.DISABLED_OneStartAndClose";

// Each start is a new copy of this test program running only the disabled
// test below.
cChild StartChild(float changedTempo)
{
    int report[2], timing[2];
    cChild child;
    if (pipe(report) != 0 || pipe(timing) != 0)
        return child;
    child.pid = StartChildTest(kChildTest,
                               {"QUIL_EXIT_SAVE_CHILD=" + std::to_string(report[1]) + " " + std::to_string(timing[1]) +
                                " " + std::to_string(changedTempo) + " " + InProcessDataHome()});
    close(report[1]);
    close(timing[1]);
    child.reportFd = report[0];
    child.timingFd = timing[0];
    return child;
}

// The start a parent asked for, its pipes and the data home named in the
// environment; it leaves with the program's exit status.
TEST(ExitAutoSaveKillTest, DISABLED_OneStartAndClose)
{
    const char* request = std::getenv("QUIL_EXIT_SAVE_CHILD");
    ASSERT_NE(request, nullptr);
    int reportFd = -1, timingFd = -1;
    float changedTempo = 0.0f;
    char dataHome[4096] = {};
    ASSERT_EQ(std::sscanf(request, "%d %d %f %4095s", &reportFd, &timingFd, &changedTempo, dataHome), 4);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("XDG_DATA_HOME", dataHome, 1);
    int status = 0;
    {
        cPlatformShell shell(new cClosingApplication(reportFd, timingFd, changedTempo), GetProgramRendererHooks());
        status = shell.Run();
    }
    _exit(status);
}

bool ReadMark(int fd, char expected)
{
    char mark = 0;
    return read(fd, &mark, 1) == 1 && mark == expected;
}

const char kExpected[] = "damage=0 loaded=1 tempo=100.0 error=";

TEST(ExitAutoSaveKillTest, AKilledExitSaveLeavesReadableSettingsAndTheLastSave)
{
    EmptyInProcessDocumentsOfAReturningUser();
    {
        SCOPED_TRACE("the first save, and how long an exit save takes");
        cChild first = StartChild(kSavedTempo);
        ASSERT_GT(first.pid, 0);
        // The new project, changed to the saved tempo; its first save is a full one.
        const std::string found = ReadAll(first.reportFd);
        close(first.reportFd);
        EXPECT_TRUE(ReadMark(first.timingFd, 'S') && ReadMark(first.timingFd, 'E'));
        close(first.timingFd);
        int status = 0;
        waitpid(first.pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << found;
        ASSERT_TRUE(std::filesystem::exists(InProcessDocuments() + "/" + kProject + "/Package.prj"));
    }

    // Each start finds what the killed one before it left, then changes the
    // project and is killed during its exit save.
    std::mt19937 random(26);
    double longestSave = 0.0;
    int killedWhileClosing = 0;
    for (int round = 0; round <= kRounds; ++round)
    {
        SCOPED_TRACE(round);
        const bool kill = round > 0 && round < kRounds;
        cChild child = StartChild(round % 2 ? 150.0f : 70.0f);
        ASSERT_GT(child.pid, 0);
        const std::string found = ReadAll(child.reportFd);
        close(child.reportFd);
        EXPECT_EQ(found, kExpected);
        ASSERT_TRUE(ReadMark(child.timingFd, 'S'));
        const auto begun = std::chrono::steady_clock::now();
        if (kill)
        {
            std::uniform_real_distribution<double> moment(0.0, longestSave * 1.1);
            std::this_thread::sleep_for(std::chrono::duration<double>(moment(random)));
            ::kill(child.pid, SIGKILL);
        }
        else
        {
            EXPECT_TRUE(ReadMark(child.timingFd, 'E'));
            longestSave =
                std::max(longestSave, std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count());
        }
        close(child.timingFd);
        int status = 0;
        waitpid(child.pid, &status, 0);
        EXPECT_TRUE(kill ? WIFSIGNALED(status) || WIFEXITED(status) : WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (kill && WIFSIGNALED(status))
            ++killedWhileClosing;
    }
    // Most kills land before the exit has ended; a few may come too late.
    EXPECT_GE(killedWhileClosing, kRounds / 2);
}
} // namespace
