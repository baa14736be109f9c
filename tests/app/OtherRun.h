#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <regex>
#include <iterator>
#include <fstream>
#include <string>
#include <utility>
#include <vector>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AutoSaveStarts.h"
#include "ChildTestProgram.h"
#include "CommitStepKill.h"
#include "base/RecoveryFiles.h"
#include "app/MainUI.h"
#include "app/WidgetStartup.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetProgress.h"

// Two runs of the program on one data home: another run, a copy of this
// test program running AutoSaveOfferInstancesTest.DISABLED_OneInstance,
// beside starts of the program in this process. The other run takes the
// auto-save offered or declines it, tells when its start has settled, then
// waits for the word to close, changing the project first or not; its exit
// may be held at the renames named, as on a slow disk. Where asked, the
// locks of projects are out of its reach and of this process's, as on a
// mount that does not show another machine's.
namespace OtherRun
{
using namespace AutoSaveStarts;

// What the other run changes K to before it closes.
inline constexpr cVersion kOtherRun = {140.0f, "Other run"};
inline constexpr char kOtherRunChild[] = "AutoSaveOfferInstancesTest.DISABLED_OneInstance";

// Another run of the program on the same data home, a copy of this test
// program: it takes the auto-save offered or declines it, tells when its
// start has settled, then waits for the word to close, changing the project
// first or not. Its exit may be held at the renames named.
struct cOtherRun
{
    pid_t pid = -1;
    int ready = -1;
    int command = -1;
    bool ended = false;
};

// The locks of projects out of this process's reach and the other run's for
// a test's length, as on a mount that does not show them.
struct cUnseenProjectLocks
{
    cUnseenProjectLocks() { SetFileLocks(eFileLocks::kUnseen, kProjectLockName); }
    ~cUnseenProjectLocks() { SetFileLocks(eFileLocks::kReal); }
};

inline void KeepFromChildren(int fd) { fcntl(fd, F_SETFD, FD_CLOEXEC); }

// Started, not yet settled: runs launched one after another start together.
// Its projects' locks behave as asked (SetFileLocks), as on a mount of
// another kind.
inline cOtherRun LaunchOtherRunWithLocks(eFileLocks locks, bool take, const char* holds = "",
                                         std::vector<std::string> environment = {})
{
    cOtherRun run;
    int ready[2], command[2];
    if (pipe(ready) != 0 || pipe(command) != 0)
        return run;
    KeepFromChildren(ready[0]);
    KeepFromChildren(command[1]);
    environment.push_back("QUIL_INSTANCE_CHILD=" + std::to_string(ready[1]) + " " + std::to_string(command[0]) + " " +
                          (take ? "take" : "decline") + " " + InProcessDataHome());
    environment.push_back(std::string("QUIL_INSTANCE_HOLDS=") + holds);
    environment.push_back(std::string("QUIL_PROJECT_LOCKS=") + FileLocksName(locks));
    run.pid = StartChildTest(kOtherRunChild, environment);
    close(ready[1]);
    close(command[0]);
    run.ready = ready[0];
    run.command = command[1];
    return run;
}

inline void WaitUntilSettled(const cOtherRun& run)
{
    char mark = 0;
    if (run.pid < 0 || read(run.ready, &mark, 1) != 1 || mark != 'R')
        ADD_FAILURE() << "the other run's start never settled";
}

inline cOtherRun LaunchOtherRun(bool take, const char* holds = "", bool unseenLocks = false)
{
    return LaunchOtherRunWithLocks(unseenLocks ? eFileLocks::kUnseen : eFileLocks::kReal, take, holds);
}

inline cOtherRun StartOtherRunWithLocks(eFileLocks locks, bool take, const char* holds = "")
{
    cOtherRun run = LaunchOtherRunWithLocks(locks, take, holds);
    WaitUntilSettled(run);
    return run;
}

inline cOtherRun StartOtherRun(bool take, const char* holds = "", bool unseenLocks = false)
{
    return StartOtherRunWithLocks(unseenLocks ? eFileLocks::kUnseen : eFileLocks::kReal, take, holds);
}

// The settings of the in-process data home name the project as the recent
// one, which the next start opens.
inline void NameRecentProject(const char* project)
{
    const std::string settings = InProcessDocuments() + "/GlobalSettings.dat";
    std::ifstream in(settings, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << std::regex_replace(
        text, std::regex("RecentProject=\"[^\"]*\""), std::string("RecentProject=\"") + project + "\"");
}

// How the screen names the other run where it holds a project: a window
// of this computer, by its process.
inline std::string WindowOf(const cOtherRun& run)
{
    return "another Quilwright window (process " + std::to_string(run.pid) + ")";
}

// The other run closes, with its change or without.
inline void TellToClose(cOtherRun& run, bool changed)
{
    const char command = changed ? 'E' : 'C';
    EXPECT_EQ(write(run.command, &command, 1), 1);
}

// Until its exit stands still at the next rename held.
inline void WaitUntilHeld(const cOtherRun& run)
{
    int status = 0;
    ASSERT_EQ(waitpid(run.pid, &status, WUNTRACED), run.pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the other run ended before its exit was held: " << status;
}

inline void LetGoOn(const cOtherRun& run)
{
    if (!run.ended)
        kill(run.pid, SIGCONT);
}

inline void WaitUntilEnded(cOtherRun& run)
{
    if (run.ended)
        return;
    run.ended = true;
    close(run.command);
    close(run.ready);
    int status = 0;
    EXPECT_EQ(waitpid(run.pid, &status, 0), run.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kExitNormal) << status;
}

// Where the other run stands once it no longer runs, or has settled:
// ended (status says how), stood still at a rename held, stood still at a
// question of the close that it leaves unanswered, as a user gone leaves
// one (asked to, with QUIL_INSTANCE_LEAVES_QUESTIONS, it tells so, then
// stops), or settled at the main screen without standing still at all (a
// start whose answer wrote nothing where it holds).
enum class eCloseState
{
    kEnded,
    kHeld,
    kAsking,
    kSettled,
};

// Between looks at whether the other run stood still or ended: it tells
// nothing when it stops at a rename held.
inline constexpr int kLookMilliseconds = 20;

inline eCloseState WaitForTheClose(cOtherRun& run, int& status)
{
    status = 0;
    for (;;)
    {
        // A question and a settled start are told before the run stops or
        // waits; a run that ended has closed the pipe.
        pollfd told = {run.ready, POLLIN, 0};
        char mark = 0;
        const bool pipeEnded = poll(&told, 1, kLookMilliseconds) == 1 && read(run.ready, &mark, 1) != 1;
        if (mark == 'R')
            return eCloseState::kSettled;
        bool asked = mark == 'Q';
        const pid_t changed = waitpid(run.pid, &status, asked || pipeEnded ? WUNTRACED : WUNTRACED | WNOHANG);
        if (changed == 0)
            continue;
        if (changed != run.pid || !WIFSTOPPED(status))
        {
            run.ended = true;
            close(run.command);
            close(run.ready);
            return eCloseState::kEnded;
        }
        // Stopped between two looks: a question's mark came before the stop.
        pollfd after = {run.ready, POLLIN, 0};
        asked = asked || (poll(&after, 1, 0) == 1 && read(run.ready, &mark, 1) == 1 && mark == 'Q');
        return asked ? eCloseState::kAsking : eCloseState::kHeld;
    }
}

// The alerts a start may meet about K's auto-save and its close.
inline bool IsOffer(cWidgetAlert& alert) { return std::string(alert.GetButton(kAlertOK)->GetName()) == "Auto Save"; }
inline bool OffersTryAgain(cWidgetAlert& alert)
{
    return std::string(alert.GetButton(kAlertOK)->GetName()) == "Try Again";
}
inline bool IsHeldClose(cWidgetAlert& alert)
{
    return std::string(alert.GetName()).rfind("Failed to Save Project '", 0) == 0 ||
           std::string(alert.GetName()).rfind("Other Save of Project '", 0) == 0;
}

// What the user does at a start: the button each alert gets, once
// whatever must happen first has happened; and, once the start has
// settled, what the user does before closing; and, each frame the progress
// overlay shows before then, what the user does meanwhile.
struct cUser
{
    cUser(std::function<int32_t(cWidgetAlert& alert)> answerWith, std::function<void()> whenSettled = nullptr,
          std::function<void(cWidgetProgress& overlay)> whileShown = nullptr)
        : answer(std::move(answerWith))
        , settled(std::move(whenSettled))
        , meanwhile(std::move(whileShown))
    {
    }

    std::function<int32_t(cWidgetAlert& alert)> answer;
    std::function<void()> settled;
    std::function<void(cWidgetProgress& overlay)> meanwhile;
};

// The overlay's status line.
inline std::string StatusText()
{
    cGenStringFixed<260> text;
    cWidgetProgress::GetStatusText(text);
    return text.CStr();
}

// One start in this process, closed once settled; alerts of the close are
// answered too.
inline cOpened RunStart(const cUser& user)
{
    cOpened opened;
    cAlertAnswerer alerts;
    bool closing = false;
    auto* application = new cScriptedApplication(ProgramStarts::kFrameLimit * 2, [&](cScriptedApplication&, int) {
        cMainUI* ui = cMainUI::GetInstance();
        if (alerts.Answer([&](cWidgetAlert& alert) {
                opened.offered = opened.offered || (!closing && IsOffer(alert));
                return user.answer(alert);
            }))
            return;
        if (!closing && ui->GetProgress()->IsShown() && user.meanwhile)
            user.meanwhile(*ui->GetProgress());
        if (closing || ui->GetStartup()->GetState() != cWidgetStartup::kFinished || ui->GetProgress()->IsShown())
            return;
        closing = true;
        Record(opened);
        if (user.settled)
            user.settled();
        PushQuit();
    });
    application->RunQuickly();
    EXPECT_EQ(RunInProcess(application), kExitNormal);
    EXPECT_TRUE(opened.settled) << "the start never settled";
    return opened;
}

// Takes what is offered, declines what is not, and closes untouched.
inline cOpened TakeWhatIsOffered()
{
    return RunStart({[](cWidgetAlert& alert) { return IsOffer(alert) ? kAlertOK : kAlertNo; }, nullptr});
}

// The next two starts each offer the other run's auto-save (or the version
// expected) and open it; taken and closed untouched, it stays offered.
inline void ExpectTheNextTwoStartsOffer(const cVersion& version)
{
    for (const char* label : {"the next start", "the start after"})
    {
        SCOPED_TRACE(label);
        const cOpened next = TakeWhatIsOffered();
        EXPECT_TRUE(next.offered) << "the other run's work is no longer offered";
        ExpectOpened(next, version);
    }
}
} // namespace OtherRun
