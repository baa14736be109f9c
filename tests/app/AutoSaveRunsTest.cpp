#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "AutoSaveStarts.h"
#include "ChildTestProgram.h"
#include "CommitStepKill.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetProgress.h"

// Two runs of the program on one project folder: a restart while the last
// run's exit auto-save is still at work (a slow disk holds it between two
// steps of its commit), or a second instance open beside the first. Each
// run acts only on the auto-save it read or was offered: a decline never
// hides the one another run wrote since, an alert that says to try again
// lets the user try again, and a close replaces another run's auto-save
// only when the user chooses to; over the next two starts the work the
// other run kept is still offered.
namespace
{
using namespace AutoSaveStarts;

// What the other run changes K to before it closes.
constexpr cVersion kOtherRun = {140.0f, "Other run"};
constexpr char kOtherRunChild[] = "AutoSaveOfferInstancesTest.DISABLED_OneInstance";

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

void KeepFromChildren(int fd) { fcntl(fd, F_SETFD, FD_CLOEXEC); }

cOtherRun StartOtherRun(bool take, const char* holds = "")
{
    cOtherRun run;
    int ready[2], command[2];
    if (pipe(ready) != 0 || pipe(command) != 0)
        return run;
    KeepFromChildren(ready[0]);
    KeepFromChildren(command[1]);
    run.pid = StartChildTest(kOtherRunChild,
                             {"QUIL_INSTANCE_CHILD=" + std::to_string(ready[1]) + " " + std::to_string(command[0]) +
                                  " " + (take ? "take" : "decline") + " " + InProcessDataHome(),
                              std::string("QUIL_INSTANCE_HOLDS=") + holds});
    close(ready[1]);
    close(command[0]);
    run.ready = ready[0];
    run.command = command[1];
    char mark = 0;
    if (run.pid < 0 || read(run.ready, &mark, 1) != 1 || mark != 'R')
        ADD_FAILURE() << "the other run's start never settled";
    return run;
}

// The other run closes, with its change or without.
void TellToClose(cOtherRun& run, bool changed)
{
    const char command = changed ? 'E' : 'C';
    EXPECT_EQ(write(run.command, &command, 1), 1);
}

// Until its exit stands still at the next rename held.
void WaitUntilHeld(const cOtherRun& run)
{
    int status = 0;
    ASSERT_EQ(waitpid(run.pid, &status, WUNTRACED), run.pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the other run ended before its exit was held: " << status;
}

void LetGoOn(const cOtherRun& run)
{
    if (!run.ended)
        kill(run.pid, SIGCONT);
}

void WaitUntilEnded(cOtherRun& run)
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

// The alerts a start may meet about K's auto-save and its close.
bool IsOffer(cWidgetAlert& alert) { return std::string(alert.GetButton(kAlertOK)->GetName()) == "Auto Save"; }
bool OffersTryAgain(cWidgetAlert& alert) { return std::string(alert.GetButton(kAlertOK)->GetName()) == "Try Again"; }
bool IsAboutAnotherRunsAutoSave(cWidgetAlert& alert)
{
    return std::string(alert.GetName()).rfind("Newer Auto-Save of Project '", 0) == 0;
}
bool IsHeldClose(cWidgetAlert& alert)
{
    return IsAboutAnotherRunsAutoSave(alert) || std::string(alert.GetName()).rfind("Failed to Save Project '", 0) == 0;
}

// What the user does at a start: the button each alert gets, once
// whatever must happen first has happened; and, once the start has
// settled, what the user does before closing.
struct cUser
{
    std::function<int32_t(cWidgetAlert& alert)> answer;
    std::function<void()> settled;
};

// One start in this process, closed once settled; alerts of the close are
// answered too.
cOpened RunStart(const cUser& user)
{
    cOpened opened;
    int alertFrames = 0;
    bool closing = false;
    auto* application = new cScriptedApplication(kFrameLimit * 2, [&](cScriptedApplication&, int) {
        cMainUI* ui = cMainUI::GetInstance();
        cWidgetAlert* alert = ui->GetAlert();
        if (alert->IsShown())
        {
            opened.offered = opened.offered || (!closing && IsOffer(*alert));
            if (++alertFrames == kAlertFrames)
                ClickWidget(alert->GetButton(user.answer(*alert)));
            return;
        }
        alertFrames = 0;
        if (closing || ui->GetStartup()->GetState() != cWidgetStartup::kFinished || ui->GetProgress()->IsShown())
            return;
        closing = true;
        Record(opened);
        if (user.settled)
            user.settled();
        PushQuit();
    });
    EXPECT_EQ(RunInProcess(application), kExitNormal);
    EXPECT_TRUE(opened.settled) << "the start never settled";
    return opened;
}

// Takes what is offered, declines what is not, and closes untouched.
cOpened TakeWhatIsOffered()
{
    return RunStart({[](cWidgetAlert& alert) { return IsOffer(alert) ? kAlertOK : kAlertNo; }, nullptr});
}

// K saved, then changed to the auto-saved version by a run that closed:
// its auto-save waits beside the last save.
void SaveAndAutoSaveK()
{
    ASSERT_NO_FATAL_FAILURE(SaveK());
    RunStart({[](cWidgetAlert&) { return kAlertNo; }, [] { Change(kAuto); }});
    ASSERT_TRUE(std::filesystem::exists(InProject("Package.prj.as")));
}

// The next two starts each offer the other run's auto-save (or the version
// expected) and open it; taken and closed untouched, it stays offered.
void ExpectTheNextTwoStartsOffer(const cVersion& version)
{
    for (const char* label : {"the next start", "the start after"})
    {
        SCOPED_TRACE(label);
        const cOpened next = TakeWhatIsOffered();
        EXPECT_TRUE(next.offered) << "the other run's work is no longer offered";
        ExpectOpened(next, version);
    }
}
} // namespace

// The other run a parent asked for, its pipes and the data home named in the
// environment, its exit held where asked; it leaves with the program's exit
// status.
TEST(AutoSaveOfferInstancesTest, DISABLED_OneInstance)
{
    const char* request = std::getenv("QUIL_INSTANCE_CHILD");
    const char* holds = std::getenv("QUIL_INSTANCE_HOLDS");
    ASSERT_NE(request, nullptr);
    int readyFd = -1, commandFd = -1;
    char answer[16] = {}, dataHome[4096] = {};
    ASSERT_EQ(std::sscanf(request, "%d %d %15s %4095s", &readyFd, &commandFd, answer, dataHome), 4);
    const bool take = std::string(answer) == "take";
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("XDG_DATA_HOME", dataHome, 1);
    fcntl(commandFd, F_SETFL, O_NONBLOCK);

    class cHeldApplication : public cScriptedApplication
    {
    public:
        using cScriptedApplication::cScriptedApplication;
        bool HandleTerminate() override
        {
            HoldAtRenamesTo(holds.c_str());
            return cScriptedApplication::HandleTerminate();
        }
        std::string holds;
    };
    bool ready = false, closing = false;
    int alertFrames = 0;
    auto* application = new cHeldApplication(0, [&](cScriptedApplication&, int) {
        cMainUI* ui = cMainUI::GetInstance();
        if (closing)
            return;
        if (cWidgetAlert* alert = ui->GetAlert(); alert->IsShown())
        {
            if (++alertFrames == kAlertFrames)
                ClickWidget(alert->GetButton(take && IsOffer(*alert) ? kAlertOK : kAlertNo));
            return;
        }
        if (!ready)
        {
            const char mark = 'R';
            ready = ui->GetStartup()->GetState() == cWidgetStartup::kFinished && !ui->GetProgress()->IsShown() &&
                    write(readyFd, &mark, 1) == 1;
            return;
        }
        char command = 0;
        const ssize_t count = read(commandFd, &command, 1);
        if (count == 1 && command == 'E')
            Change(take ? kOtherRun : kAuto);
        closing = count >= 0;
        if (closing)
            PushQuit();
    });
    application->holds = holds ? holds : "";
    int status = 0;
    {
        cPlatformShell shell(application, GetProgramRendererHooks());
        status = shell.Run();
    }
    _exit(status);
}

// Two instances with K open; one changes it and closes, the other closes
// untouched, in either order: the next start offers the change.
TEST(AutoSaveOfferInstancesTest, TheInstanceThatAutoSavedIsOfferedWhicheverClosesLast)
{
    for (const bool changedClosesFirst : {true, false})
    {
        SCOPED_TRACE(changedClosesFirst ? "the changed one closes first" : "the untouched one closes first");
        ASSERT_NO_FATAL_FAILURE(SaveK());
        cOtherRun untouched = StartOtherRun(false);
        cOtherRun changed = StartOtherRun(false);
        for (cOtherRun* run : changedClosesFirst ? std::initializer_list<cOtherRun*>{&changed, &untouched}
                                                 : std::initializer_list<cOtherRun*>{&untouched, &changed})
        {
            TellToClose(*run, run == &changed);
            WaitUntilEnded(*run);
        }
        const cOpened next = TakeWhatIsOffered();
        EXPECT_TRUE(next.offered);
        ExpectOpened(next, kAuto);
    }
}

// The other run took K's auto-save, changed it and is closing when this
// run starts and is offered the auto-save as it was. On a slow disk the
// other run's exit is held, first before its commit's journal, then inside
// the commit: "Auto Save" is then refused while that save is at work, and
// the alert lets the user try again, or open the last save declining
// nothing. With a second instance open, the other run's exit ends while the
// offer shows, and "My Last Save" declines the auto-save offered, which is
// no longer there. Either way the next two starts offer the other run's.
TEST(AutoSaveOfferInstancesTest, ADeclineOrARetryAtTheStartNeverHidesTheAutoSaveAnotherRunWrote)
{
    enum class eAfter
    {
        kMyLastSave,
        kTryAgain,
    };
    const struct
    {
        const char* name;
        bool slowDisk;
        eAfter after;
        cVersion opens;
    } rows[] = {
        {"a slow disk, My Last Save once refused", true, eAfter::kMyLastSave, kSaved},
        {"a slow disk, Try Again once refused", true, eAfter::kTryAgain, kOtherRun},
        {"a second instance, My Last Save", false, eAfter::kMyLastSave, kSaved},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(SaveAndAutoSaveK());
        cOtherRun other = StartOtherRun(true, row.slowDisk ? "Commit.journal Kest.bnk.as" : "");
        if (row.slowDisk)
        {
            TellToClose(other, true);
            ASSERT_NO_FATAL_FAILURE(WaitUntilHeld(other));
        }
        int offers = 0;
        std::string refusal;
        const cOpened opened = RunStart({[&](cWidgetAlert& alert) {
                                             if (IsOffer(alert) && ++offers == 1)
                                             {
                                                 if (!row.slowDisk)
                                                 {
                                                     TellToClose(other, true);
                                                     WaitUntilEnded(other);
                                                     return kAlertNo;
                                                 }
                                                 LetGoOn(other);
                                                 WaitUntilHeld(other);
                                                 return kAlertOK;
                                             }
                                             if (IsOffer(alert))
                                                 return kAlertOK;
                                             refusal = alert.firstLine.CStr();
                                             LetGoOn(other);
                                             WaitUntilEnded(other);
                                             return row.after == eAfter::kTryAgain && OffersTryAgain(alert) ? kAlertOK
                                                                                                            : kAlertNo;
                                         },
                                         nullptr});
        LetGoOn(other);
        WaitUntilEnded(other);
        EXPECT_EQ(offers, row.after == eAfter::kTryAgain ? 2 : 1);
        if (row.slowDisk)
        {
            EXPECT_EQ(refusal.rfind("Another save of 'K' is at work at this moment:", 0), 0u) << refusal;
        }
        ExpectOpened(opened, row.opens);
        ExpectTheNextTwoStartsOffer(kOtherRun);
    }
}

// This run took K's auto-save while the other run, which had taken it too,
// changed it and was closing (its exit held on a slow disk, or a second
// instance). Closed untouched, this run writes nothing over the other run's
// auto-save; changed, its close says another run auto-saved K since and
// lets the user replace that auto-save or close without these changes.
// The next two starts offer what the user chose to keep.
TEST(AutoSaveOfferInstancesTest, ACloseReplacesAnotherRunsAutoSaveOnlyWhenTheUserChooses)
{
    enum class eClose
    {
        kUntouched,
        kDontSave,
        kReplaceIt,
    };
    const struct
    {
        const char* name;
        bool slowDisk;
        eClose close;
        cVersion offered;
    } rows[] = {
        {"a slow disk, closed untouched", true, eClose::kUntouched, kOtherRun},
        {"a slow disk, changed, Don't Save", true, eClose::kDontSave, kOtherRun},
        {"a slow disk, changed, Replace It", true, eClose::kReplaceIt, kAutoAgain},
        {"a second instance, closed untouched", false, eClose::kUntouched, kOtherRun},
        {"a second instance, changed, Don't Save", false, eClose::kDontSave, kOtherRun},
        {"a second instance, changed, Replace It", false, eClose::kReplaceIt, kAutoAgain},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(SaveAndAutoSaveK());
        cOtherRun other = StartOtherRun(true, row.slowDisk ? "Commit.journal" : "");
        if (row.slowDisk)
        {
            TellToClose(other, true);
            ASSERT_NO_FATAL_FAILURE(WaitUntilHeld(other));
        }
        std::string asked, advice;
        const cOpened opened = RunStart({[&](cWidgetAlert& alert) {
                                             if (!IsHeldClose(alert))
                                                 return IsOffer(alert) ? kAlertOK : kAlertNo;
                                             // The close waits for the other run's save.
                                             LetGoOn(other);
                                             WaitUntilEnded(other);
                                             if (!IsAboutAnotherRunsAutoSave(alert))
                                                 return kAlertOK;
                                             asked = alert.firstLine.CStr();
                                             advice = alert.secondLine.CStr();
                                             return row.close == eClose::kReplaceIt ? kAlertOK : kAlertNo;
                                         },
                                         [&] {
                                             if (!row.slowDisk)
                                             {
                                                 TellToClose(other, true);
                                                 WaitUntilEnded(other);
                                             }
                                             if (row.close != eClose::kUntouched)
                                                 Change(kAutoAgain);
                                         }});
        LetGoOn(other);
        WaitUntilEnded(other);
        ExpectOpened(opened, kAuto);
        if (row.close == eClose::kUntouched)
        {
            EXPECT_EQ(asked, "");
        }
        else
        {
            EXPECT_EQ(asked, "Another run of Quilwright auto-saved 'K' meanwhile.");
            EXPECT_EQ(advice, "Replace it with these changes, or close with Don't Save.");
        }
        ExpectTheNextTwoStartsOffer(row.offered);
    }
}
