#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AutoSaveSlots.h"
#include "ChildTestProgram.h"
#include "LockOfAnotherRun.h"
#include "OtherRun.h"
#include "support/ManualPage.h"
#include "app/MainUI.h"
#include "app/SetupUI.h"
#include "app/WidgetKeyboard.h"
#include "ui/WidgetEditLabel.h"
#include "app/WidgetMainMenu.h"
#include "app/WidgetStatusBar.h"
#include "base/CommitGroup.h"
#include "base/RecoveryFiles.h"
#include "base/StaleTemporaries.h"
#include "base/StatusNotice.h"
#include "project/ProjectFolders.h"
#include "project/ProjectLock.h"
#include "sampler/Mixdown.h"
#include "project/ui/SetupPanelProject.h"
#include "project/ui/WidgetFileBrowser.h"
#include "ui/WidgetTabView.h"
#include "ScratchFolderLacks.h"

// A project is open in one run at a time, over several starts of the real
// program on one data home, with another run beside them: a second window
// waits for the project the first has open, and so does a restart while the
// last run's close still writes; what that run kept is then offered. A run
// acts only on an auto-save it met: the project page offers one the run has
// not, in the start's words, so that its close replaces only that one. A
// new project a kill ended before its first save opens again by its name.
namespace OneRunPerProject
{
namespace
{
using namespace OtherRun;

constexpr const char* kWaitingForAnotherWindow = "Waiting for another Quilwright window to finish with 'K'";

bool IsWaiting() { return StatusText().rfind("Waiting for ", 0) == 0; }

// Who holds K as this run reads it from the lock file, checked to name the
// other run on this machine.
std::string HolderOfK(const cOtherRun& run)
{
    const std::string holder = cProjectLock::DescribeHolder(cGenString(kProject));
    EXPECT_EQ(holder, WindowOf(run));
    return holder;
}

// Projects' locks behave as on a mount of another kind for a scope's length.
struct cProjectLocksAs
{
    explicit cProjectLocksAs(eFileLocks locks) { SetFileLocks(locks, kProjectLockName); }
    ~cProjectLocksAs() { SetFileLocks(eFileLocks::kReal); }
};

// The help page's words for what the screen says of project K, for its
// example project "My Song" and its example of the window that holds it.
std::string AsTheManualSaysIt(std::string text, const std::string& holder = "")
{
    for (size_t at; (at = text.find("'K'")) != std::string::npos;)
        text.replace(at, 3, "'My Song'");
    if (const size_t at = text.find(holder); !holder.empty() && at != std::string::npos)
        text.replace(at, holder.size(), "another Quilwright window (process 4711)");
    return text;
}

// The help page's sentence that holds the phrase quotes the screen's texts
// as they are and names its buttons.
void ExpectTheManualQuotes(const std::string& phrase, const std::vector<std::string>& texts,
                           const std::vector<std::string>& buttons)
{
    const cManualPage page("QuilWeb00-Home.html");
    ASSERT_TRUE(page.IsRead()) << "the generator wrote no help page";
    const std::string sentence = page.SentenceWith(phrase);
    EXPECT_EQ(cManualPage::Quotes(sentence), texts) << sentence;
    const std::vector<std::string> named = cManualPage::Emphasised(sentence);
    for (const std::string& button : buttons)
        EXPECT_NE(std::find(named.begin(), named.end(), button), named.end()) << button << ": " << sentence;
}

// What the bar said once the start had settled, shown or still to show.
std::string Told()
{
    const std::string shown = cMainUI::GetInstance()->GetStatusBar()->GetMessageText();
    cGenStringFixed<512> notice;
    return shown.empty() && TakeStatusNotice(notice) ? std::string(notice.CStr()) : shown;
}

// The next start opens the project named, as a later start of the
// program would after the user had last closed it.
void MakeRecent(const char* project)
{
    const std::string settings = InProcessDocuments() + "/GlobalSettings.dat";
    std::ifstream in(settings, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << std::regex_replace(
        text, std::regex("RecentProject=\"[^\"]*\""), "RecentProject=\"" + std::string(project) + "\"");
}

// K saved, then changed and closed by an earlier run: its auto-save is
// there, and the recent project is another one, which no longer exists.
void AutoSaveKThenOpenAnotherProject()
{
    SaveK();
    RunStart({[](cWidgetAlert&) { return kAlertNo; }, [] { Change(kAuto); }});
    MakeRecent("User/Projects/Elsewhere.prj");
}

cSetupPanelProject* ProjectPage()
{
    auto* setup = dynamic_cast<cSetupUI*>(cMainUI::GetInstance()->GetSetupPage());
    return setup ? static_cast<cSetupPanelProject*>(setup->GetTabView()->GetPage(cSetupUI::kProjectTab)) : nullptr;
}

// As the user does it: the project page's Load, the project's row, accept.
void LoadFromTheProjectPage(const char* row)
{
    cSetupPanelProject* page = ProjectPage();
    ASSERT_NE(page, nullptr);
    page->OnButton(0, page->GetButton(cSetupPanelProject::kButtonLoad));
    cWidgetFileBrowser* browser = cMainUI::GetInstance()->GetFileBrowser();
    ASSERT_TRUE(browser->SelectByName(row));
    browser->Accept();
}

// One start that, once settled, loads K's plain row from the project page,
// answering its auto-save's offer as asked, then changes K and closes; every
// alert on the way is kept, and a held close is answered "Don't Save".
struct cPageLoad
{
    std::vector<std::string> alerts;
    cOpened opened;
};

cPageLoad LoadKFromTheProjectPageAndChangeIt(int32_t answerToTheOffer)
{
    cPageLoad seen;
    enum class eStep
    {
        kStarting,
        kLoading,
        kClosing,
    } step = eStep::kStarting;
    cAlertAnswerer alerts;
    auto* application = new cScriptedApplication(ProgramStarts::kFrameLimit * 2, [&](cScriptedApplication&, int) {
        cMainUI* ui = cMainUI::GetInstance();
        if (alerts.Answer([&](cWidgetAlert& alert) {
                seen.alerts.push_back(alert.GetName());
                seen.opened.offered = seen.opened.offered || IsOffer(alert);
                return IsOffer(alert) ? answerToTheOffer : kAlertNo;
            }))
            return;
        if (step == eStep::kClosing || ui->GetStartup()->GetState() != cWidgetStartup::kFinished ||
            ui->GetProgress()->IsShown())
            return;
        if (step == eStep::kStarting)
        {
            step = eStep::kLoading;
            LoadFromTheProjectPage("K.prj");
            return;
        }
        step = eStep::kClosing;
        Record(seen.opened);
        Change(kAutoAgain);
        PushQuit();
    });
    application->RunQuickly();
    EXPECT_EQ(RunInProcess(application), kExitNormal);
    EXPECT_EQ(step, eStep::kClosing) << "the page's load never settled";
    return seen;
}
// Types the name on the keyboard once it has shown for a while, and
// presses Done; false until then.
bool TypeOnceShown(const char* name, int& keyboardFrames)
{
    cWidgetKeyboard* keyboard = cMainUI::GetInstance()->GetKeyboard();
    if (!keyboard->IsOpen() || ++keyboardFrames < ProgramStarts::kAlertFrames)
        return false;
    keyboard->GetEditField()->SetText(name, false);
    ClickWidget(keyboard->GetFunctionKey(cWidgetKeyboard::kDone));
    return true;
}

// No alert, keyboard, browser or job at work: the user's last act is done.
bool IsIdle()
{
    cMainUI* ui = cMainUI::GetInstance();
    return !ui->GetAlert()->IsShown() && !ui->GetKeyboard()->IsOpen() && !ui->GetFileBrowser()->IsOpen() &&
           !ui->GetProgress()->IsShown();
}

// What a new project named by the user came to: every alert on the way,
// what the bar said, and the project it opened.
struct cNewNamed
{
    std::vector<std::string> alerts;
    std::string told;
    std::string path;
};

// One start that, once settled, makes a new project on the project page,
// types its name on the keyboard and answers the question that follows
// with OK, then changes the new project to the version given (none: leaves
// it untouched) and closes; an alert of the close is answered "Don't Save".
cNewNamed NewProjectNamedAndChanged(const char* name, const cVersion* work)
{
    cNewNamed seen;
    enum class eStep
    {
        kStarting,
        kNaming,
        kCreating,
        kClosing,
    } step = eStep::kStarting;
    cAlertAnswerer alerts;
    int keyboardFrames = 0;
    auto* application = new cScriptedApplication(ProgramStarts::kFrameLimit * 2, [&](cScriptedApplication&, int) {
        cMainUI* ui = cMainUI::GetInstance();
        if (alerts.Answer([&](cWidgetAlert& alert) {
                seen.alerts.push_back(std::string(alert.GetName()) + ": " + AlertText(alert));
                return step == eStep::kCreating ? kAlertOK : kAlertNo;
            }))
            return;
        cWidgetKeyboard* keyboard = ui->GetKeyboard();
        if (step == eStep::kClosing || ui->GetStartup()->GetState() != cWidgetStartup::kFinished ||
            ui->GetProgress()->IsShown())
            return;
        if (step == eStep::kStarting)
        {
            step = eStep::kNaming;
            ProjectPage()->OnButton(0, ProjectPage()->GetButton(cSetupPanelProject::kButtonNew));
        }
        else if (step == eStep::kNaming && TypeOnceShown(name, keyboardFrames))
            step = eStep::kCreating;
        else if (step == eStep::kCreating && !keyboard->IsOpen() && !ui->GetFileBrowser()->IsOpen())
        {
            step = eStep::kClosing;
            seen.told = ui->GetStatusBar()->GetMessageText();
            seen.path = CurrentProject()->GetPath().CStr();
            if (work)
                Change(*work);
            PushQuit();
        }
    });
    application->RunQuickly();
    EXPECT_EQ(RunInProcess(application), kExitNormal);
    EXPECT_EQ(step, eStep::kClosing) << "the new project was never made";
    return seen;
}

// What a project folder holds: the names of its last save, or "(none)";
// and any auto-save, an earlier version's file or this version's folder,
// which no close of a new project writes.
std::string SaveIn(const std::string& project)
{
    const std::string folder = InProcessDocuments() + "/" + project;
    std::string held;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        const std::string name = entry.path().filename().string();
        if (name == "Package.prj" || name.find(".as") != std::string::npos || name == AutoSaveSlots::kFolderName)
            held += (held.empty() ? "" : " ") + name;
    }
    return held.empty() ? "(none)" : held;
}

// The untitled projects of "User/Projects" and what each holds.
std::map<std::string, std::string> UntitledProjects()
{
    std::map<std::string, std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(InProcessDocuments() + "/User/Projects", error))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Untitled", 0) == 0)
            found[name] = SaveIn("User/Projects/" + name);
    }
    return found;
}

// A start that opens the recent project with no alert, untouched.
void ExpectTheNextTwoStartsOpen(const char* project, const cVersion& version)
{
    for (const char* label : {"the next start", "the start after"})
    {
        SCOPED_TRACE(label);
        std::vector<std::string> asked;
        const cOpened next = RunStart({[&](cWidgetAlert& alert) {
                                           asked.push_back(alert.GetName());
                                           return kAlertNo;
                                       },
                                       nullptr});
        EXPECT_EQ(asked, std::vector<std::string>{});
        EXPECT_EQ(next.path, project);
        EXPECT_EQ(next.tempo, version.tempo);
        EXPECT_EQ(next.sound, version.sound);
    }
}
// A new project, made and never saved, that a kill ended.
constexpr char kFresh[] = "User/Projects/Fresh.prj";
constexpr char kNewUntilKilledChild[] = "OneRunPerProjectTest.DISABLED_NewProjectUntilKilled";
// What the other run does in "Fresh" before its close's first save.
constexpr cVersion kFirstWork = {130.0f, "First work"};

// Where the other run stands when it is killed.
enum class eKilled
{
    // Never saving.
    kBeforeItsFirstSave,
    // Changed and closed, its close's first save of "Fresh" about to put
    // its journal in place: every document written aside.
    kBeforeItsFirstCommit,
};

// Another run makes "Fresh" on the project page and stands, never saving,
// until it is killed as a crash or a power cut ends a program; or changes
// it and closes, killed as its first save is about to commit. Its folder is
// of the kind the environment names, where given.
void MakeFreshInAnotherRunAndKillIt(eKilled killed = eKilled::kBeforeItsFirstSave,
                                    std::vector<std::string> environment = {})
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    KeepFromChildren(ready[0]);
    const bool closes = killed == eKilled::kBeforeItsFirstCommit;
    environment.push_back("QUIL_NEW_UNTIL_KILLED=" + std::to_string(ready[1]) + " " + InProcessDataHome() +
                          (closes ? " close" : ""));
    const pid_t run = StartChildTest(kNewUntilKilledChild, environment);
    close(ready[1]);
    ASSERT_GT(run, 0) << "the other run did not start";
    char mark = 0;
    const bool made = read(ready[0], &mark, 1) == 1 && mark == 'R';
    close(ready[0]);
    if (made && closes)
    {
        EXPECT_NO_FATAL_FAILURE(WaitUntilHeld(cOtherRun{run}));
    }
    kill(run, SIGKILL);
    int status = 0;
    EXPECT_EQ(waitpid(run, &status, 0), run);
    ASSERT_TRUE(made) << "the other run never made 'Fresh'";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

// The project's folder holds a temporary of a save.
bool HoldsATemporary(const char* project)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(InProcessDocuments() + "/" + project, error))
        if (IsTemporaryName(entry.path().filename().c_str()))
            return true;
    return false;
}

// This run holds the project: another run's try at its lock fails. Never
// tried from this run itself: on a network mount its own lock is no hold
// against it, and a close of the file here would let go of it.
bool AnotherRunMeetsItHeld(const char* project)
{
    return !HoldAsAnotherRun(InProcessDocuments() + "/" + project).IsHeld();
}
} // namespace

// The project page's New, named as an existing project and its overwrite
// confirmed, takes that project: the close keeps the new work beside K's
// last save as an auto-save the next two starts offer, never as one made
// from another save that only "My Last Save" can answer.
TEST(OneRunPerProjectTest, ANewProjectNamedAsAnExistingOneKeepsItsWorkAtTheCloseOverTheNextTwoStarts)
{
    constexpr cVersion kNewWork = {150.0f, "New work"};
    ASSERT_NO_FATAL_FAILURE(SaveK());
    const cNewNamed made = NewProjectNamedAndChanged("K", &kNewWork);
    EXPECT_EQ(made.alerts,
              std::vector<std::string>{
                  "New Project: A file with the name 'K.prj' already exists. Do you want to overwrite it?"})
        << "no other alert, at the close least";
    EXPECT_EQ(made.told, "Created 'K'");
    EXPECT_EQ(made.path, kProject);
    ExpectTheNextTwoStartsOffer(kNewWork);
}

// Two windows started at the same moment with no recent project each get a
// project of their own, and each close keeps its work there as a save:
// neither writes into a folder the other made.
TEST(OneRunPerProjectTest, TwoWindowsStartedTogetherWithNoRecentProjectGetTwoProjects)
{
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        EmptyInProcessDocumentsOfAReturningUser();
        cOtherRun first = LaunchOtherRun(false);
        cOtherRun second = LaunchOtherRun(true);
        WaitUntilSettled(first);
        WaitUntilSettled(second);
        for (cOtherRun* run : {&first, &second})
            TellToClose(*run, true);
        WaitUntilEnded(first);
        WaitUntilEnded(second);
        const std::map<std::string, std::string> expected = {{"Untitled-01.prj", "Package.prj"},
                                                             {"Untitled-02.prj", "Package.prj"}};
        ASSERT_EQ(UntitledProjects(), expected);
    }
}

// Window A works on a new untitled project; a second window opens and
// closes, and a third starts on a new project. The second's start sweeps
// nothing of A's, the third is not given A's name, and each close keeps
// its own work as a save of its own, which the next starts open.
TEST(OneRunPerProjectTest, AWindowsNewProjectIsNeitherSweptNorHandedOutByTheWindowsOpenedAfterIt)
{
    EmptyInProcessDocumentsOfAReturningUser();
    cOtherRun first = StartOtherRun(false);
    const cOpened second = RunStart({[](cWidgetAlert&) { return kAlertNo; }, nullptr});
    EXPECT_EQ(second.path, "User/Projects/Untitled-02.prj");
    EXPECT_TRUE(std::filesystem::exists(InProcessDocuments() + "/User/Projects/Untitled-01.prj"))
        << "the first window's project swept";
    cOtherRun third = StartOtherRun(true);
    TellToClose(first, true);
    WaitUntilEnded(first);
    TellToClose(third, true);
    WaitUntilEnded(third);
    const std::map<std::string, std::string> expected = {{"Untitled-01.prj", "Package.prj"},
                                                         {"Untitled-02.prj", "Package.prj"}};
    EXPECT_EQ(UntitledProjects(), expected);
    ExpectTheNextTwoStartsOpen("User/Projects/Untitled-02.prj", kOtherRun);
    MakeRecent("User/Projects/Untitled-01.prj");
    ExpectTheNextTwoStartsOpen("User/Projects/Untitled-01.prj", kAuto);
}

// Where no lock guards a project (a mount without locks), the chain above
// still gives the third window the first one's name. Its close then meets
// a save it never saw: it writes no auto-save over it, which no start
// would offer, but asks, and its Save As keeps this window's work under
// another name, which the next two starts open, and the close goes on; the
// first window's save stays as it wrote it.
TEST(OneRunPerProjectTest, WhereNoLockGuardsAProjectACloseOverASaveItNeverSawAsksAndSaveAsKeepsItsWork)
{
    // The chain's second start removes the first window's folder, whose
    // lock file that window holds open.
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kOpenFileRemoval);
    const cUnseenProjectLocks unseen;
    EmptyInProcessDocumentsOfAReturningUser();
    cOtherRun first = StartOtherRun(false, "", true);
    RunStart({[](cWidgetAlert&) { return kAlertNo; }, nullptr});
    enum class eStep
    {
        kStarting,
        kClosing,
        kNaming,
        kSaving,
    } step = eStep::kStarting;
    std::string asked, firstLine, saveAs;
    cAlertAnswerer alerts;
    int keyboardFrames = 0;
    bool letGo = false;
    auto* application = new cScriptedApplication(0, [&](cScriptedApplication&, int frame) {
        if (frame == ProgramStarts::kFrameLimit * 2)
        {
            letGo = true;
            PushQuit();
        }
        cMainUI* ui = cMainUI::GetInstance();
        if (alerts.Answer([&](cWidgetAlert& alert) {
                const bool held = step == eStep::kClosing && IsHeldClose(alert);
                if (held)
                {
                    asked = std::string(alert.GetName()) + ": " + AlertText(alert);
                    firstLine = alert.firstLine.CStr();
                    saveAs = alert.GetButton(kAlertOK)->GetName();
                    step = eStep::kNaming;
                }
                return held ? kAlertOK : kAlertNo;
            }))
            return;
        if (ui->GetStartup()->GetState() != cWidgetStartup::kFinished)
            return;
        if (step == eStep::kStarting && IsIdle())
        {
            step = eStep::kClosing;
            TellToClose(first, true);
            WaitUntilEnded(first);
            Change(kAutoAgain);
            PushQuit();
        }
        else if (step == eStep::kNaming && TypeOnceShown("Mine", keyboardFrames))
            step = eStep::kSaving;
    });
    EXPECT_EQ(RunInProcess(application), kExitNormal);
    WaitUntilEnded(first);
    EXPECT_EQ(asked, "Other Save of Project 'Untitled-01': 'Untitled-01' was saved elsewhere since this window "
                     "opened it. Keep these changes under another name with Save As, or close with Don't Save.");
    EXPECT_EQ(saveAs, "Save As...");
    const std::string asTheManualSaysIt = std::regex_replace(firstLine, std::regex("'Untitled-01'"), "'My Song'");
    ExpectTheManualQuotes("since this window opened it", {asTheManualSaysIt}, {saveAs, "Don't Save"});
    EXPECT_EQ(step, eStep::kSaving) << "the changes were never saved under another name";
    EXPECT_FALSE(letGo) << "the close did not go on after the Save As";
    EXPECT_EQ(SaveIn("User/Projects/Untitled-01.prj"), "Package.prj") << "an auto-save no start would offer";
    ExpectTheNextTwoStartsOpen("User/Projects/Mine.prj", kAutoAgain);
    MakeRecent("User/Projects/Untitled-01.prj");
    ExpectTheNextTwoStartsOpen("User/Projects/Untitled-01.prj", kAuto);
}

// A second window whose recent project the first has open waits for it,
// saying so on the load overlay; it opens nothing of it meanwhile, never
// falls back to an untitled project unasked, and once the first has closed
// it offers what that close kept. The overlay's Cancel leads to the project
// page instead, with K unopened and said so. Either way the next two starts
// offer the first window's work.
TEST(OneRunPerProjectTest, ASecondWindowWaitsForTheProjectTheFirstHasOpenOverTheNextTwoStarts)
{
    for (const bool goElsewhere : {false, true})
    {
        SCOPED_TRACE(goElsewhere ? "the user goes to the project page" : "the first window closes");
        ASSERT_NO_FATAL_FAILURE(SaveK());
        cOtherRun first = StartOtherRun(false);
        std::string holder, waited, told, refused, cancel;
        int32_t page = -1;
        const cOpened second = RunStart({[](cWidgetAlert& alert) { return IsOffer(alert) ? kAlertOK : kAlertNo; },
                                         [&] {
                                             told = Told();
                                             page = cMainUI::GetInstance()->GetMainMenu()->GetPageType();
                                             if (!goElsewhere)
                                                 return;
                                             cProject probe;
                                             EXPECT_EQ(probe.Load(cGenString(kProject)), eLoadResult::kFailed);
                                             refused = probe.GetErrorText().CStr();
                                         },
                                         [&](cWidgetProgress& overlay) {
                                             if (!waited.empty() || !IsWaiting())
                                                 return;
                                             waited = StatusText();
                                             holder = HolderOfK(first);
                                             cancel = overlay.GetButton()->GetName();
                                             if (goElsewhere)
                                                 ClickWidget(overlay.GetButton());
                                             else
                                             {
                                                 TellToClose(first, true);
                                                 WaitUntilEnded(first);
                                             }
                                         }});
        EXPECT_EQ(waited, "Waiting for " + holder + " to finish with 'K'");
        ExpectTheManualQuotes("Waiting for another Quilwright window",
                              {AsTheManualSaysIt(kWaitingForAnotherWindow), AsTheManualSaysIt(waited, holder)},
                              {cancel});
        if (goElsewhere)
        {
            EXPECT_NE(second.path, kProject);
            EXPECT_FALSE(second.offered);
            EXPECT_EQ(told, "'K' did not open: it is open in another Quilwright window");
            EXPECT_EQ(page, cWidgetMainMenu::kPageManage);
            EXPECT_EQ(refused, "'K' is open in " + holder + ".");
            ExpectTheManualQuotes(
                "' is open in another Quilwright window.",
                {AsTheManualSaysIt("'K' is open in another Quilwright window."), AsTheManualSaysIt(refused, holder)},
                {"Load"});
            TellToClose(first, true);
            WaitUntilEnded(first);
        }
        else
        {
            EXPECT_TRUE(second.offered);
            ExpectOpened(second, kAuto);
        }
        WaitUntilEnded(first);
        ExpectTheNextTwoStartsOffer(kAuto);
    }
}

// On a network mount an exclusive lock needs the lock file open for
// writing: there too a second window waits for the project the first has
// open, and offers what the first kept once it has closed. Where the mount
// gives no lock at all, the project opens unguarded and the error output
// says so.
TEST(OneRunPerProjectTest, OnANetworkMountASecondWindowWaitsForTheProjectTheFirstHasOpen)
{
    ASSERT_NO_FATAL_FAILURE(SaveK());
    std::optional<cProjectLocksAs> network(eFileLocks::kNetwork);
    cOtherRun first = StartOtherRunWithLocks(eFileLocks::kNetwork, false);
    std::string waited;
    const cOpened second = RunStart({[](cWidgetAlert& alert) { return IsOffer(alert) ? kAlertOK : kAlertNo; }, nullptr,
                                     [&](cWidgetProgress&) {
                                         if (!waited.empty() || !IsWaiting())
                                             return;
                                         waited = StatusText();
                                         TellToClose(first, true);
                                         WaitUntilEnded(first);
                                     }});
    WaitUntilEnded(first);
    EXPECT_EQ(waited.rfind("Waiting for another Quilwright window (process ", 0), 0u) << "never waited: " << waited;
    EXPECT_TRUE(second.offered);
    ExpectOpened(second, kAuto);

    network.emplace(eFileLocks::kUnavailable);
    testing::internal::CaptureStderr();
    const cOpened unguarded = TakeWhatIsOffered();
    const std::string told = testing::internal::GetCapturedStderr();
    network.reset();
    ExpectOpened(unguarded, kAuto);
    EXPECT_NE(told.find("/K.prj' is open without its lock, so another window may open it too: the file system gave no "
                        "lock (" +
                        std::string(std::strerror(ENOLCK)) + ")"),
              std::string::npos)
        << told;
}

// On a network mount a process's lock goes with the close of any of its
// descriptors of the lock file: the first window holds its project through
// a Save, a Save As, an import and a mixdown, and a second window started
// after each waits for it.
TEST(OneRunPerProjectTest, OnANetworkMountASecondWindowWaitsAfterTheFirstSavesSavesAsImportsAndMixesDown)
{
    ASSERT_NO_FATAL_FAILURE(SaveK());
    const cFileLocksAs network(eFileLocks::kNetwork);
    std::vector<std::string> notWaitedAfter;
    const auto secondWindowWaits = [&notWaitedAfter](const char* after) {
        NameRecentProject(CurrentProject()->GetPath().CStr());
        cOtherRun second = LaunchOtherRunWithLocks(eFileLocks::kNetwork, false, "",
                                                   {"QUIL_FOLDER_KIND=network", "QUIL_INSTANCE_TELLS_WAIT=1"});
        char mark = 0;
        if (read(second.ready, &mark, 1) != 1 || mark != 'W')
            notWaitedAfter.push_back(after);
        TellToClose(second, false);
        WaitUntilEnded(second);
    };
    const cOpened first =
        RunStart({[](cWidgetAlert&) { return kAlertNo; },
                  [&] {
                      cProject* project = CurrentProject();
                      Change(kAuto);
                      EXPECT_TRUE(project->Save(cGenString(kProject), eGeneration::kLastSave));
                      secondWindowWaits("a Save");
                      EXPECT_TRUE(project->Save(cGenString("User/Projects/Moved.prj"), eGeneration::kLastSave));
                      secondWindowWaits("a Save As");
                      cSetupPanelProject::cJobExportProject exported(project, cGenString("User/Projects/Moved.qpk"));
                      exported.Run(nullptr);
                      EXPECT_TRUE(exported.result) << exported.errorText.CStr();
                      project->Deactivate();
                      cSetupPanelProject::cJobLoadProject imported(project, cGenString("User/Projects/Moved.qpk"),
                                                                   eGeneration::kLastSave);
                      imported.Run(nullptr);
                      EXPECT_TRUE(imported.result) << imported.errorText.CStr();
                      project->Activate();
                      secondWindowWaits("an import");
                      cMixdown mixdown(0.0f, 1.0f, cDelegate());
                      int32_t files = 0;
                      EXPECT_EQ(mixdown.Render(cGenString("User/Mixdowns/Stems"), cMixdown::kRegionEntireSong,
                                               cMixdown::kOutputMixerChannels, false, &files),
                                cMixdown::kResultWritten);
                      secondWindowWaits("a mixdown");
                  }});
    EXPECT_TRUE(first.settled);
    EXPECT_EQ(notWaitedAfter, std::vector<std::string>{}) << "a second window opened the project the first holds";
}

// A window closed while it waits for a project another window has open
// closes at once, having opened and written nothing of it; the other
// window's work is what the next two starts offer.
TEST(OneRunPerProjectTest, AWindowClosedWhileItWaitsClosesAndTouchesNothingOfTheProject)
{
    ASSERT_NO_FATAL_FAILURE(SaveK());
    const tFiles lastSave = Files(kLastSaveFiles);
    cOtherRun first = StartOtherRun(false);
    bool waited = false;
    auto* application = new cScriptedApplication(ProgramStarts::kFrameLimit, [&](cScriptedApplication&, int) {
        if (waited || !cMainUI::GetInstance()->GetProgress()->IsShown() || !IsWaiting())
            return;
        waited = true;
        PushQuit();
    });
    application->RunQuickly();
    EXPECT_EQ(RunInProcess(application), kExitNormal);
    EXPECT_TRUE(waited);
    EXPECT_TRUE(Files(kLastSaveFiles) == lastSave) << "the closed window wrote into the project";
    TellToClose(first, true);
    WaitUntilEnded(first);
    ExpectTheNextTwoStartsOffer(kAuto);
}

// A restart while the last run's close still writes its auto-save (a slow
// disk holds it at a file of it) waits for that close, then offers what
// it kept: no "Try Again", no failed load, no untitled project. The next two
// starts offer it too.
TEST(OneRunPerProjectTest, ARestartDuringASlowCloseWaitsForItAndOffersWhatItKeptOverTheNextTwoStarts)
{
    ASSERT_NO_FATAL_FAILURE(SaveK());
    cOtherRun closing = StartOtherRun(false, "Kest.bnk.as");
    TellToClose(closing, true);
    WaitUntilHeld(closing);
    std::string holder, waited;
    std::vector<std::string> asked, offer;
    const cOpened restart = RunStart({[&](cWidgetAlert& alert) {
                                          asked.push_back(alert.GetName());
                                          if (IsOffer(alert))
                                              offer = {alert.firstLine.CStr(), alert.secondLine.CStr()};
                                          return IsOffer(alert) ? kAlertOK : kAlertNo;
                                      },
                                      nullptr,
                                      [&](cWidgetProgress&) {
                                          if (!waited.empty() || !IsWaiting())
                                              return;
                                          waited = StatusText();
                                          holder = HolderOfK(closing);
                                          LetGoOn(closing);
                                          WaitUntilEnded(closing);
                                      }});
    LetGoOn(closing);
    WaitUntilEnded(closing);
    EXPECT_EQ(waited, "Waiting for " + holder + " to finish with 'K'");
    EXPECT_EQ(asked, std::vector<std::string>{"Autosaved Project 'K'"});
    EXPECT_TRUE(restart.offered);
    ExpectOpened(restart, kAuto);
    ExpectTheManualQuotes("Quilwright automatically saved a more recent version.", offer,
                          {"Auto Save", "My Last Save"});
    ExpectTheNextTwoStartsOffer(kAuto);
}

// K holds an auto-save an earlier run left, and the start opened another
// project. The user opens K's plain row on the project page: the page
// offers that auto-save in the start's words, so whatever the user chooses
// the run has met it, and its close, after a change, keeps the change
// without a word of another run: the auto-save was offered as a more recent
// version of the last save, which is what declining it let go. The next two
// starts offer that change.
TEST(OneRunPerProjectTest, AProjectPageLoadOffersAnAutoSaveItsRunHasNotMetOverTheNextTwoStarts)
{
    const struct
    {
        const char* name;
        int32_t answer;
        cVersion opens;
    } rows[] = {
        {"My Last Save", kAlertNo, kSaved},
        {"Auto Save", kAlertOK, kAuto},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(AutoSaveKThenOpenAnotherProject());
        const cPageLoad seen = LoadKFromTheProjectPageAndChangeIt(row.answer);
        EXPECT_EQ(seen.alerts, std::vector<std::string>{"Autosaved Project 'K'"})
            << "no other alert, at the close least";
        ExpectOpened(seen.opened, row.opens);
        ExpectTheNextTwoStartsOffer(kAutoAgain);
    }
}

// A new project named by the user and killed before its first save (a
// crash, a power cut) comes back by its name at the next start: the new
// project it was, held by that run and said as any load is. The work done
// in it is kept at the close in its folder, which the next two starts open.
TEST(OneRunPerProjectTest, ANewProjectKilledBeforeItsFirstSaveOpensByItsNameOverTheNextTwoStarts)
{
    constexpr cVersion kNewWork = {150.0f, "New work"};
    EmptyInProcessDocumentsOfAReturningUser();
    ASSERT_NO_FATAL_FAILURE(MakeFreshInAnotherRunAndKillIt());
    ASSERT_EQ(SaveIn(kFresh), "(none)");
    ASSERT_NE(ReadBytes(InProcessDocuments() + "/GlobalSettings.dat").find("RecentProject=\"User/Projects/Fresh.prj\""),
              std::string::npos);
    std::vector<std::string> asked;
    std::string told, name;
    bool held = false;
    const cOpened opened = RunStart({[&](cWidgetAlert& alert) {
                                         asked.push_back(std::string(alert.GetName()) + ": " + AlertText(alert));
                                         return kAlertNo;
                                     },
                                     [&] {
                                         told = Told();
                                         name = CurrentProject()->GetName().CStr();
                                         held = AnotherRunMeetsItHeld(kFresh);
                                         Change(kNewWork);
                                     }});
    EXPECT_EQ(asked, std::vector<std::string>{});
    EXPECT_EQ(told, "Loaded Project 'Fresh'");
    EXPECT_EQ(opened.path, kFresh);
    EXPECT_EQ(name, "Fresh");
    EXPECT_EQ(opened.tempo, 120.0f) << "not a new project's song";
    EXPECT_FALSE(opened.modified);
    EXPECT_TRUE(held) << "open, yet not held by the run";
    EXPECT_EQ(SaveIn(kFresh), "Package.prj") << "the close did not keep the work in its folder";
    ExpectTheNextTwoStartsOpen(kFresh, kNewWork);
}

// A new project named by the user and closed untouched leaves nothing
// behind, and the close names it no more: the next two starts open as with
// no recent project, a new untitled one, without a word of it. So too for
// one a kill ended before its first save, at the start after the one that
// opened it by its name and was closed untouched.
TEST(OneRunPerProjectTest, ANewProjectClosedUntouchedIsNeverToldMissingOverTheNextTwoStarts)
{
    const struct
    {
        const char* name;
        std::function<void(std::string& path)> make;
    } cases[] = {
        {"made with New and closed at once",
         [](std::string& path) {
             const cNewNamed made = NewProjectNamedAndChanged("Fresh", nullptr);
             EXPECT_EQ(made.alerts, std::vector<std::string>{});
             EXPECT_EQ(made.told, "Created 'Fresh'");
             path = made.path;
         }},
        {"made with New in a run a kill ended, opened by its name and closed at once",
         [](std::string& path) {
             ASSERT_NO_FATAL_FAILURE(MakeFreshInAnotherRunAndKillIt());
             std::string told;
             const cOpened opened = RunStart({[](cWidgetAlert&) { return kAlertNo; }, [&told] { told = Told(); }});
             EXPECT_EQ(told, "Loaded Project 'Fresh'");
             EXPECT_FALSE(opened.modified);
             path = opened.path;
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EmptyInProcessDocumentsOfAReturningUser();
        std::string made;
        ASSERT_NO_FATAL_FAILURE(c.make(made));
        EXPECT_EQ(made, kFresh);
        EXPECT_FALSE(std::filesystem::exists(InProcessDocuments() + "/" + kFresh)) << "the close left its folder";
        EXPECT_NE(ReadBytes(InProcessDocuments() + "/GlobalSettings.dat").find("RecentProject=\"\""), std::string::npos)
            << "the settings still name it";
        for (const char* label : {"the next start", "the start after"})
        {
            SCOPED_TRACE(label);
            std::vector<std::string> asked;
            std::string told;
            const cOpened next = RunStart({[&asked](cWidgetAlert& alert) {
                                               asked.push_back(alert.GetName());
                                               return kAlertNo;
                                           },
                                           [&told] { told = Told(); }});
            EXPECT_EQ(asked, std::vector<std::string>{});
            EXPECT_EQ(told, "");
            EXPECT_TRUE(IsUntitledProjectFolder(cGenString(next.path.c_str()))) << next.path;
            EXPECT_FALSE(next.modified);
        }
    }
}

// A new project named by the user, changed and closed, whose close's first
// save a kill cut short before its journal was in place (its documents
// written aside, beside the project's and the commit's locks) comes back
// by its name at the next two starts, as New made it, said as any load is;
// the work then done in it is kept in its folder, which the start after
// opens. On a network mount and one without locks as on a local disk.
TEST(OneRunPerProjectTest, ANewProjectWhoseFirstSaveAKillCutShortBeforeItsCommitOpensByItsNameOverTheNextTwoStarts)
{
    constexpr cVersion kNewWork = {150.0f, "New work"};
    const struct
    {
        eFileLocks locks;
        std::vector<std::string> environment;
    } kinds[] = {{eFileLocks::kReal, {}},
                 {eFileLocks::kNetwork, {"QUIL_FOLDER_KIND=network"}},
                 {eFileLocks::kUnavailable, {"QUIL_FOLDER_KIND=no-locks"}}};
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(FileLocksName(kind.locks));
        EmptyInProcessDocumentsOfAReturningUser();
        ASSERT_NO_FATAL_FAILURE(MakeFreshInAnotherRunAndKillIt(eKilled::kBeforeItsFirstCommit, kind.environment));
        ASSERT_EQ(SaveIn(kFresh), "(none)");
        ASSERT_TRUE(HoldsATemporary(kFresh)) << "the kill left no save cut short";
        const cFileLocksAs mount(kind.locks);
        for (const char* label : {"the next start", "the start after"})
        {
            SCOPED_TRACE(label);
            const bool last = std::string(label) == "the start after";
            std::vector<std::string> asked;
            std::string told;
            const cOpened opened =
                RunStart({[&](cWidgetAlert& alert) {
                              asked.push_back(std::string(alert.GetName()) + ": " + AlertText(alert));
                              return kAlertNo;
                          },
                          [&] {
                              told = Told();
                              if (last)
                                  Change(kNewWork);
                          }});
            EXPECT_EQ(asked, std::vector<std::string>{});
            EXPECT_EQ(told, "Loaded Project 'Fresh'");
            EXPECT_EQ(opened.path, kFresh);
            EXPECT_EQ(opened.tempo, 120.0f) << "not a new project's song";
            EXPECT_FALSE(opened.modified);
        }
        EXPECT_EQ(SaveIn(kFresh), "Package.prj") << "the close did not keep the work in its folder";
        const cOpened kept = RunStart({[](cWidgetAlert&) { return kAlertNo; }, nullptr});
        EXPECT_EQ(kept.path, kFresh);
        EXPECT_EQ(kept.tempo, kNewWork.tempo);
        EXPECT_EQ(kept.sound, kNewWork.sound);
    }
}

// The other run of the tests above, its pipe and the data home named in the
// environment: a returning user's start that makes "Fresh" on the project
// page, tells the parent, and stands, never saving, until it is killed; or,
// asked to close, changes it and closes, its close's first save standing
// still as it would put its journal in place.
TEST(OneRunPerProjectTest, DISABLED_NewProjectUntilKilled)
{
    const char* request = std::getenv("QUIL_NEW_UNTIL_KILLED");
    ASSERT_NE(request, nullptr);
    int readyFd = -1;
    char dataHome[4096] = {}, then[16] = {};
    ASSERT_GE(std::sscanf(request, "%d %4095s %15s", &readyFd, dataHome, then), 2);
    const bool closes = std::strcmp(then, "close") == 0;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("XDG_DATA_HOME", dataHome, 1);
    enum class eStep
    {
        kStarting,
        kNaming,
        kCreating,
        kMade,
    } step = eStep::kStarting;
    int keyboardFrames = 0;
    auto* application = new cScriptedApplication(0, [&](cScriptedApplication&, int frame) {
        if (step == eStep::kStarting && cMainUI::GetInstance()->GetStartup()->GetState() == cWidgetStartup::kFinished &&
            IsIdle())
        {
            step = eStep::kNaming;
            ProjectPage()->OnButton(0, ProjectPage()->GetButton(cSetupPanelProject::kButtonNew));
        }
        else if (step == eStep::kNaming && TypeOnceShown("Fresh", keyboardFrames))
            step = eStep::kCreating;
        else if (step == eStep::kCreating && IsIdle() && std::string(CurrentProject()->GetPath().CStr()) == kFresh)
        {
            step = eStep::kMade;
            const char mark = 'R';
            if (write(readyFd, &mark, 1) != 1)
                _exit(3);
            if (closes)
            {
                Change(kFirstWork);
                HoldAtRenamesTo(kCommitJournalName);
                PushQuit();
            }
        }
        // Never made: the parent's wait ends with nothing read.
        else if (step != eStep::kMade && frame > ProgramStarts::kFrameLimit * 2)
            _exit(3);
    });
    int status = 0;
    {
        cPlatformShell shell(application, UndrawnRendererHooks());
        status = shell.Run();
    }
    _exit(status);
}
} // namespace OneRunPerProject
