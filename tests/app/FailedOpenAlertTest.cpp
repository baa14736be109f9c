/*
 * Runs the real program in this process with a scripted callback on its frames, makes it open an
 * address with no working xdg-open, and checks what the alert then says. RunOpening() does the
 * running for the first two tests: it reads the alert frame by frame, presses OK, and returns the
 * texts it saw in order. PATH decides how the opening fails, so a test sets it before the run
 * starts. The last test calls DescribeFailedOpen() directly, inside a running program only because
 * it needs the alert's font.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "ScopedEnv.h"
#include "SdlEvents.h"
#include "app/FailedOpenAlert.h"
#include "app/MainUI.h"
#include "base/GenString.h"
#include "platform/PlatformServices.h"
#include "render/FontHandle.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"

// A manual or folder the desktop's opener could not open is told on the
// alert, with the address to open by hand, in the running program.
namespace
{
// The main UI's one alert, whether or not it is on screen: callers that care check IsShown().
cWidgetAlert* ShownAlert() { return cMainUI::GetInstance()->GetAlert(); }

// The alert's three texts copied at one frame, so that they outlast the alert's next use; two are
// equal when all three texts are.
struct cShownAlert
{
    std::string title, first, second;
    bool operator==(const cShownAlert&) const = default;
};

// Lets gtest print the texts when a comparison fails.
std::ostream& operator<<(std::ostream& out, const cShownAlert& a)
{
    return out << "'" << a.title << "' / '" << a.first << "' / '" << a.second << "'";
}

// Each alert the program showed, in order, each pressed OK after a while.
std::vector<cShownAlert> RunOpening(const std::function<void()>& open, bool alertFirst = false)
{
    // Failures left by earlier openings in this process would be told in this run too and be
    // counted as its own, so they are taken out first.
    for (sFailedOpen earlier; TakeFailedOpen(earlier);)
        ;
    EmptyInProcessDocumentsOfAReturningUser();
    std::vector<cShownAlert> shown;
    int alertFrames = 0;
    // The callback keeps references to the locals above, so the run has to end before this
    // function returns. The 120 frames after the cover leave room for two alerts of 20 frames
    // each.
    auto* application = new cScriptedApplication(kStartupCoverFrames + 120, [&](cScriptedApplication&, int frame) {
        cWidgetAlert* alert = ShownAlert();
        if (frame == kStartupCoverFrames)
        {
            // Shown before the opening, so that the failure finds the alert already in use.
            if (alertFirst)
            {
                alert->Reset(0);
                alert->SetName("Exported Project 'Song.qpk'");
                alert->SetButton(kAlertOK, "OK");
                alert->Show(cDelegate());
            }
            open();
        }
        if (!alert->IsShown())
            return;
        const cShownAlert now{alert->GetName(), alert->firstLine.CStr(), alert->secondLine.CStr()};
        // A text is recorded only when it differs from the last one, since the same alert is seen
        // on many frames. Two equal alerts in a row would therefore count as one, and the second
        // would get no click.
        if (shown.empty() || !(shown.back() == now))
        {
            shown.push_back(now);
            alertFrames = 0;
        }
        // Equality, not "at least", gives one click per recorded alert; the count starts again
        // when the text changes.
        if (++alertFrames == 20)
            ClickWidget(alert->GetButton(kAlertOK));
    });
    EXPECT_EQ(RunInProcess(application), kExitNormal);
    return shown;
}

// Asked of the program, because the manual's address depends on where the build sits.
std::string ManualAddress()
{
    cGenStringFixed<1024> address;
    GetManualPageURL(address);
    return address.CStr();
}
} // namespace

TEST(FailedOpenAlertTest, AMissingOrFailingOpenerIsToldWithTheAddress)
{
    // Stays empty: with PATH naming only this folder, an xdg-open installed on the machine is not
    // found.
    const std::string folder = InProcessDataHome() + "/bin";
    std::filesystem::create_directories(folder);
    const std::string failing = InProcessDataHome() + "/failing";
    std::filesystem::create_directories(failing);
    // Runs even with PATH cut down to its folder, as the shell is named by its full path and exit
    // is built into it.
    std::ofstream(failing + "/xdg-open") << "#!/bin/sh\nexit 3\n";
    std::filesystem::permissions(failing + "/xdg-open", std::filesystem::perms::owner_all);
    // A folder whose name fits one line of the alert wherever the build
    // sits: a longer one goes over both lines (DescribeFailedOpen's test).
    const std::string shortFolder = "/";
    // An empty first line in the expected alert means that only the title and the presence of the
    // address are checked, as for the manual, whose address has no fixed length.
    const struct
    {
        const char* what;
        std::string path, address;
        cShownAlert alert;
    } cases[] = {
        {"no opener, a folder",
         folder,
         shortFolder,
         {"Couldn't Open the Folder", "xdg-open is not installed; open it by hand:", shortFolder}},
        {"a failing opener, a folder",
         failing,
         shortFolder,
         {"Couldn't Open the Folder", "xdg-open failed with status 3; open it by hand:", shortFolder}},
        {"no opener, the manual", folder, ManualAddress(), {"Couldn't Open the Manual", "", ""}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        cScopedEnv path("PATH", c.path.c_str());
        const std::vector<cShownAlert> shown = RunOpening([&] { OpenURLInBrowser(c.address.c_str()); });
        // Stops here on a wrong count, as shown[0] below needs an entry.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, c.alert.title);
        if (!c.alert.first.empty())
        {
            EXPECT_EQ(shown[0], c.alert);
        }
        // The address is there whole, on one line or over both.
        const std::string lines = shown[0].first + shown[0].second;
        EXPECT_NE(lines.find(c.address), std::string::npos) << shown[0];
    }
}

// An alert the user has not answered is never replaced: the failure waits.
TEST(FailedOpenAlertTest, AFailureWaitsForTheAlertOnScreen)
{
    // No test here creates this folder, so the opener is missing.
    cScopedEnv path("PATH", (InProcessDataHome() + "/none").c_str());
    const std::vector<cShownAlert> shown = RunOpening([] { OpenURLInBrowser("/home/user/Mixdowns"); }, true);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, "Exported Project 'Song.qpk'");
    EXPECT_EQ(shown[1].title, "Couldn't Open the Folder");
    EXPECT_EQ(shown[1].second, "/home/user/Mixdowns");
}

// The lines at narrow widths, in the alert's font: the address stays whole
// as long as two lines hold it, broken after a "/".
TEST(FailedOpenAlertTest, AnAddressTooWideForALineGoesOverBoth)
{
    // The whole first line as expected; DescribeFailedOpen() is given only the part before the
    // semicolon and adds the rest.
    const std::string reason = "xdg-open is not installed; open it by hand:";
    const std::string address = "/home/user/.local/share/Quilwright/Documents/User/Mixdowns";
    const std::string head = "/home/user/.local/share/Quilwright/";
    // Set at the callback's end: a failed ASSERT inside the lambda leaves only the lambda, and a
    // callback that never ran would otherwise pass unseen.
    bool checked = false;
    auto* application = new cScriptedApplication(1, [&](cScriptedApplication&, int) {
        const cFontHandle& font = ShownAlert()->textFont;
        ASSERT_TRUE(font.IsValid());
        const auto width = [&](const std::string& text) { return font.GetTextWidth(text.c_str()); };
        const std::string shortAddress = "/home/user/Mixdowns";
        // The second case needs a width that holds this address but not the reason.
        ASSERT_LT(width(shortAddress), width(reason));
        // The widths are exact, so a text just as wide as the line must count as fitting. In the
        // third case one unit more than the head's width leaves no room for the next folder: the
        // first line ends after the head's 35 characters, and the second is
        // "Documents/User/Mixdowns".
        const struct
        {
            const char* what;
            std::string address;
            float width;
            std::string first, second;
        } cases[] = {
            {"both fit", address, std::max(width(reason), width(address)), reason, address},
            {"the reason does not fit", shortAddress, width(shortAddress), shortAddress, ""},
            {"the address needs two lines", address, width(head) + 1.0f, head, address.substr(head.size())},
        };
        for (const auto& c : cases)
        {
            cGenStringFixed<260> first, second;
            DescribeFailedOpen({c.address, "xdg-open is not installed"}, font, c.width, first, second);
            EXPECT_EQ(first.CStr(), c.first) << c.what;
            EXPECT_EQ(second.CStr(), c.second) << c.what;
        }
        checked = true;
    });
    EXPECT_EQ(RunInProcess(application), kExitNormal);
    EXPECT_TRUE(checked);
}
