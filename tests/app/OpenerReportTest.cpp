#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "ScopedEnv.h"
#include "SdlEvents.h"
#include "WaitingOpener.h"
#include "app/MainUI.h"
#include "app/OpenerReport.h"
#include "app/WidgetStatusBar.h"
#include "app/WidgetStatusBarScreen.h"
#include "base/GenString.h"
#include "base/RootPaths.h"
#include "platform/PlatformServices.h"
#include "render/FontHandle.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"

// What becomes of an address handed to the desktop's opener, in the running
// program: the bar says the opener is at work while it runs; a failure is
// told with the address to open by hand, on the alert where the user is
// still where they asked, else on the bar, where a tap tells it whole, and
// the opener's own words go to the error output only.
namespace
{
cWidgetAlert* ShownAlert() { return cMainUI::GetInstance()->GetAlert(); }
cWidgetStatusBar* Bar() { return cMainUI::GetInstance()->GetStatusBar(); }
std::string BarMessage() { return Bar()->GetMessageTimer() > 0.0f ? Bar()->GetMessageText() : ""; }

struct cShownAlert
{
    std::string title, first, second;
    bool operator==(const cShownAlert&) const = default;
};

std::ostream& operator<<(std::ostream& out, const cShownAlert& a)
{
    return out << "'" << a.title << "' / '" << a.first << "' / '" << a.second << "'";
}

void ForgetEarlierFailures()
{
    for (sFailedOpen earlier; TakeFailedOpen(earlier);)
        ;
}

// What the program showed from the open on, in order: each alert, each
// message of the bar ("" where it showed none), and each notice the bar
// kept for the user to read ("" where it kept none).
struct cShown
{
    std::vector<cShownAlert> alerts;
    std::vector<std::string> messages;
    std::vector<std::string> kept;
};

template <class T>
void NoteChange(std::vector<T>& seen, const T& now)
{
    if (seen.empty() || !(seen.back() == now))
        seen.push_back(now);
}

// An open tried in the running program from the frame the start-up cover is
// gone: open() then, meanwhile() at each frame after until the outcome,
// which is there two frames after the opener has ended (the next frame's
// report has told it, wherever it went); then after() at each frame from
// the outcome's until it is true. The run ends at the outcome, whatever it
// is, and the test judges it there: no test waits for the outcome it wants.
struct cOpening
{
    std::function<void()> open;
    std::function<void(int frame)> meanwhile = [](int) {};
    std::function<bool(int frame)> after = [](int) { return true; };
};

cShown RunOpening(const cOpening& opening)
{
    ForgetEarlierFailures();
    EmptyInProcessDocumentsOfAReturningUser();
    cShown shown;
    bool quitting = false;
    int ended = -1;
    // Only a hung opener, which the test releases at a fixed frame, could
    // keep the run from its outcome this long.
    constexpr int kFrameBound = 100000;
    auto* application = new cScriptedApplication(kFrameBound, [&](cScriptedApplication&, int frame) {
        if (frame < kStartupCoverFrames || quitting)
            return;
        if (frame == kStartupCoverFrames)
            opening.open();
        NoteChange(shown.messages, BarMessage());
        NoteChange(shown.kept, std::string(Bar()->GetKeptNotice()));
        if (const cWidgetAlert* alert = ShownAlert(); alert->IsShown())
            NoteChange(shown.alerts, {alert->GetName(), alert->firstLine.CStr(), alert->secondLine.CStr()});
        if (ended < 0 && RunningOpens().empty())
            ended = frame;
        if (ended < 0 || frame < ended + 2)
            opening.meanwhile(frame);
        else if (opening.after(frame - ended - 2))
        {
            quitting = true;
            PushQuit();
        }
    });
    EXPECT_EQ(RunInProcess(application), kExitNormal);
    return shown;
}

std::string ManualAddress()
{
    cGenStringFixed<1024> address;
    GetManualPageURL(address);
    return address.CStr();
}

// Openers first on the path: none, one that fails at once, and one that
// waits until the test releases it.
class OpenerReportTest : public ::testing::Test
{
protected:
    OpenerReportTest()
    {
        for (const std::string& folder : {mNone, mFailing})
            std::filesystem::create_directories(folder);
        std::ofstream(mFailing + "/xdg-open") << "#!/bin/sh\nexit 3\n";
        std::filesystem::permissions(mFailing + "/xdg-open", std::filesystem::perms::owner_all);
    }
    ~OpenerReportTest() override
    {
        std::filesystem::remove_all(mNone);
        std::filesystem::remove_all(mFailing);
    }

    const std::string mNone = InProcessDataHome() + "/no-opener";
    const std::string mFailing = InProcessDataHome() + "/failing-opener";
    const cWaitingOpener mWaiting{InProcessDataHome() + "/waiting-opener"};
};
} // namespace

// An opener that fails at once, or none at all: the alert, as nothing was
// pressed since, says what could not be opened and how to open it by hand,
// and never names the opener nor its status; the error output does.
TEST_F(OpenerReportTest, AnOpenerThatFailsAtOnceIsToldOnTheAlertWithTheAddressAlone)
{
    // A folder whose name fits one line of the alert wherever the build
    // sits: a longer one goes over both lines (DescribeFailedOpen's test).
    const std::string folder = "/";
    const struct
    {
        const char* what;
        std::string path, address;
        cShownAlert alert;
        const char* said;
    } cases[] = {
        {"no opener, a folder",
         mNone,
         folder,
         {"Couldn't Show the Folder", "Open it by hand in a file manager:", folder},
         "xdg-open is not installed"},
        {"a failing opener, a folder",
         mFailing,
         folder,
         {"Couldn't Show the Folder", "Open it by hand in a file manager:", folder},
         "xdg-open failed with status 3"},
        {"no opener, the manual",
         mNone,
         ManualAddress(),
         {"Couldn't Open the Manual", "", ""},
         "xdg-open is not installed"},
        {"a failing opener, a page",
         mFailing,
         "https://example.org/",
         {"Couldn't Open the Page", "Open it by hand in a web browser:", "https://example.org/"},
         "xdg-open failed with status 3"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        cScopedEnv path("PATH", c.path.c_str());
        testing::internal::CaptureStderr();
        const cShown shown = RunOpening({[&] { OpenURLInBrowser(c.address.c_str()); }});
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_EQ(shown.alerts.size(), 1u);
        EXPECT_EQ(shown.alerts[0].title, c.alert.title);
        if (!c.alert.first.empty())
        {
            EXPECT_EQ(shown.alerts[0], c.alert);
        }
        // The address is there whole, on one line or over both.
        const std::string lines = shown.alerts[0].first + shown.alerts[0].second;
        EXPECT_NE(lines.find(c.address), std::string::npos) << shown.alerts[0];
        EXPECT_EQ(lines.find("xdg-open"), std::string::npos) << shown.alerts[0];
        EXPECT_EQ(lines.find("status"), std::string::npos) << shown.alerts[0];
        EXPECT_NE(said.find("couldn't open " + c.address + ": " + c.said), std::string::npos) << said;
    }
}

// While the opener runs the bar says it is at work, from the frame after
// the open was asked. Its end says where the user now is: an opener that
// opened ends the bar's word; one that failed with nothing pressed since
// and nothing come on top is told on the alert; one that failed after a
// press, or with an alert come up meanwhile, is told on the bar, which
// takes no tap, and the alert up keeps its words. The bar keeps its notice
// for the user to read: a folder outside the documents by its own name.
TEST_F(OpenerReportTest, TheBarSaysTheOpenerIsAtWorkAndItsEndIsToldWhereTheUserIsNow)
{
    const std::string folder = "/home/user/Mixdowns";
    const std::string atWork = "Showing the folder 'Mixdowns'...";
    const std::string notice = "Couldn't show the folder 'Mixdowns': tap here for its path";
    const cShownAlert failedAlert = {"Couldn't Show the Folder", "Open it by hand in a file manager:", folder};
    const cShownAlert otherAlert = {"Exported Project 'Song.qpk'", "", ""};
    const struct
    {
        const char* what;
        // Done while the opener runs, once the bar has said it is at work.
        std::function<void()> meanwhile;
        int status;
        std::vector<cShownAlert> alerts;
        std::vector<std::string> kept;
    } cases[] = {
        {"opened", [] {}, 0, {}, {""}},
        {"failed, nothing pressed since", [] {}, 3, {failedAlert}, {""}},
        {"failed after a key was pressed",
         [] {
             PushKey(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
             PushKey(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
         },
         3,
         {},
         {"", notice}},
        {"failed with an alert come up meanwhile",
         [] {
             cWidgetAlert* alert = ShownAlert();
             alert->Reset(0);
             alert->SetName("Exported Project 'Song.qpk'");
             alert->SetButton(kAlertOK, "OK");
             alert->Show(cDelegate());
         },
         3,
         {otherAlert},
         {"", notice}},
    };
    cScopedEnv path("PATH", mWaiting.SearchPath().c_str());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        mWaiting.Rearm();
        std::string said;
        const cShown shown = RunOpening({[&] { OpenURLInBrowser(folder.c_str()); },
                                         [&](int frame) {
                                             // The frame after the open says so; the frame after what was
                                             // done meanwhile takes it; the opener ends after that.
                                             if (frame == kStartupCoverFrames + 1)
                                             {
                                                 said = BarMessage();
                                                 c.meanwhile();
                                             }
                                             if (frame == kStartupCoverFrames + 3)
                                                 mWaiting.Release(c.status);
                                         }});
        ASSERT_EQ(said, atWork) << "the frame after the open";
        EXPECT_EQ(shown.alerts, c.alerts);
        const auto from = std::find(shown.messages.begin(), shown.messages.end(), atWork);
        EXPECT_EQ(std::vector<std::string>(from, shown.messages.end()), (std::vector<std::string>{atWork, ""}));
        EXPECT_EQ(shown.kept, c.kept);
    }
}

// A folder in the documents that could not be shown, told on the bar as the
// user had pressed a key meanwhile: the bar names it as the project page
// does, below "User", where it can be read, so its time runs, and a tap on
// its words brings the alert with the whole path, and ends the bar's
// notice.
TEST_F(OpenerReportTest, AFailureOnTheBarNamesTheFolderAsTheProjectPageDoesAndATapThereTellsTheWholePath)
{
    std::string folder;
    std::string said;
    bool readable = false;
    cScopedEnv path("PATH", mWaiting.SearchPath().c_str());
    mWaiting.Rearm();
    const cShown shown = RunOpening({[&] {
                                         folder = std::string(GetDocumentsFolderPath()) + "/User/Mixdowns/Song Stems/";
                                         OpenURLInBrowser(folder.c_str());
                                     },
                                     [&](int frame) {
                                         if (frame == kStartupCoverFrames + 1)
                                         {
                                             said = BarMessage();
                                             PushKey(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
                                             PushKey(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
                                         }
                                         if (frame == kStartupCoverFrames + 3)
                                             mWaiting.Release(3);
                                     },
                                     [&](int frame) {
                                         const cRect& screen = Bar()->GetScreen()->GetRect();
                                         const Sint32 x = Sint32(screen.xMin) + 40;
                                         const Sint32 y = Sint32((screen.yMin + screen.yMax) * 0.5f);
                                         if (frame == 0)
                                         {
                                             readable = Bar()->CanBeRead();
                                             PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, x, y);
                                         }
                                         if (frame == 1)
                                             PushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, x, y);
                                         return frame == 3;
                                     }});
    EXPECT_EQ(said, "Showing the folder 'Mixdowns/Song Stems'...");
    EXPECT_TRUE(readable) << "the bar, nothing over the main screens";
    EXPECT_EQ(shown.kept, (std::vector<std::string>{
                              "", "Couldn't show the folder 'Mixdowns/Song Stems': tap here for its path", ""}));
    ASSERT_EQ(shown.alerts.size(), 1u) << "the tap on the bar's words";
    EXPECT_EQ(shown.alerts[0].title, "Couldn't Show the Folder");
    EXPECT_EQ(shown.alerts[0].first + shown.alerts[0].second, folder);
}

// The lines at narrow widths, in the alert's font: the address stays whole
// as long as two lines hold it, broken after a "/".
TEST(OpenerReportLinesTest, AnAddressTooWideForALineGoesOverBoth)
{
    const std::string byHand = "Open it by hand in a file manager:";
    const std::string address = "/home/user/.local/share/Quilwright/Documents/User/Mixdowns";
    const std::string head = "/home/user/.local/share/Quilwright/";
    bool checked = false;
    auto* application = new cScriptedApplication(1, [&](cScriptedApplication&, int) {
        const cFontHandle& font = ShownAlert()->textFont;
        ASSERT_TRUE(font.IsValid());
        const auto width = [&](const std::string& text) { return font.GetTextWidth(text.c_str()); };
        const std::string shortAddress = "/home/user/Mixdowns";
        ASSERT_LT(width(shortAddress), width(byHand));
        const struct
        {
            const char* what;
            std::string address;
            float width;
            std::string first, second;
        } cases[] = {
            {"both fit", address, std::max(width(byHand), width(address)), byHand, address},
            {"the words do not fit", shortAddress, width(shortAddress), shortAddress, ""},
            {"the address needs two lines", address, width(head) + 1.0f, head, address.substr(head.size())},
        };
        for (const auto& c : cases)
        {
            cGenStringFixed<260> first, second;
            DescribeFailedOpen(c.address.c_str(), font, c.width, first, second);
            EXPECT_EQ(first.CStr(), c.first) << c.what;
            EXPECT_EQ(second.CStr(), c.second) << c.what;
        }
        checked = true;
    });
    EXPECT_EQ(RunInProcess(application), kExitNormal);
    EXPECT_TRUE(checked);
}
