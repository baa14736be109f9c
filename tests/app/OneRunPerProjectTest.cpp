#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "OtherRun.h"
#include "support/ManualPage.h"
#include "app/MainUI.h"
#include "app/SetupUI.h"
#include "app/WidgetMainMenu.h"
#include "app/WidgetStatusBar.h"
#include "base/RecoveryFiles.h"
#include "base/StatusNotice.h"
#include "project/ProjectLock.h"
#include "project/ui/SetupPanelProject.h"
#include "project/ui/WidgetFileBrowser.h"
#include "ui/WidgetTabView.h"

// A project is open in one run at a time, over several starts of the real
// program on one data home, with another run beside them: a second window
// waits for the project the first has open, and so does a restart while the
// last run's close still writes; what that run kept is then offered. A run
// acts only on an auto-save it met: the project page offers one the run has
// not, in the start's words, so that its close replaces only that one.
namespace OneRunPerProject
{
namespace
{
using namespace OtherRun;

constexpr const char* kWaitingForTheOtherWindow = "Waiting for the other Quilwright window to finish with 'K'";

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
        text.replace(at, holder.size(), "Quilwright on 'studio' (process 4711)");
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

// K saved, then changed and closed by an earlier run: its auto-save is
// there, and the recent project is another one, which no longer exists.
void AutoSaveKThenOpenAnotherProject()
{
    SaveK();
    RunStart({[](cWidgetAlert&) { return kAlertNo; }, [] { Change(kAuto); }});
    const std::string settings = InProcessDocuments() + "/GlobalSettings.dat";
    std::ifstream in(settings, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << std::regex_replace(
        text, std::regex("RecentProject=\"[^\"]*\""), "RecentProject=\"User/Projects/Elsewhere.prj\"");
}

// As the user does it: the project page's Load, the project's row, accept.
void LoadFromTheProjectPage(const char* row)
{
    cMainUI* ui = cMainUI::GetInstance();
    auto* setup = dynamic_cast<cSetupUI*>(ui->GetSetupPage());
    ASSERT_NE(setup, nullptr);
    auto* page = static_cast<cSetupPanelProject*>(setup->GetTabView()->GetPage(cSetupUI::kProjectTab));
    page->OnButton(0, page->GetButton(cSetupPanelProject::kButtonLoad));
    cWidgetFileBrowser* browser = ui->GetFileBrowser();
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
    int alertFrames = 0;
    auto* application = new cScriptedApplication(ProgramStarts::kFrameLimit * 2, [&](cScriptedApplication&, int) {
        cMainUI* ui = cMainUI::GetInstance();
        cWidgetAlert* alert = ui->GetAlert();
        if (alert->IsShown())
        {
            if (++alertFrames < ProgramStarts::kAlertFrames)
                return;
            alertFrames = 0;
            seen.alerts.push_back(alert->GetName());
            seen.opened.offered = seen.opened.offered || IsOffer(*alert);
            ClickWidget(alert->GetButton(IsOffer(*alert) ? answerToTheOffer : kAlertNo));
            return;
        }
        alertFrames = 0;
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
    EXPECT_EQ(RunInProcess(application), kExitNormal);
    EXPECT_EQ(step, eStep::kClosing) << "the page's load never settled";
    return seen;
}
} // namespace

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
        ExpectTheManualQuotes("Waiting for the other Quilwright window",
                              {AsTheManualSaysIt(kWaitingForTheOtherWindow), AsTheManualSaysIt(waited, holder)},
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
    std::optional<cProjectLocksAs> network(eFileLocks::kNeedWriting);
    cOtherRun first = StartOtherRunWithLocks(eFileLocks::kNeedWriting, false);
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
    EXPECT_EQ(waited.rfind("Waiting for Quilwright on '", 0), 0u) << "never waited: " << waited;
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
    EXPECT_EQ(RunInProcess(application), kExitNormal);
    EXPECT_TRUE(waited);
    EXPECT_TRUE(Files(kLastSaveFiles) == lastSave) << "the closed window wrote into the project";
    TellToClose(first, true);
    WaitUntilEnded(first);
    ExpectTheNextTwoStartsOffer(kAuto);
}

// A restart while the last run's close still writes its auto-save (a slow
// disk holds it inside its commit) waits for that close, then offers what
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
// without a word of another run. The next two starts offer that change.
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
} // namespace OneRunPerProject
