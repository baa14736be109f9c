#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

#include "MainScreenFixture.h"
#include "ProgramTrial.h"
#include "WindowCloseMessage.h"
#include "WindowManager.h"
#include "app/ExitSaveAlert.h"
#include "app/SetupUI.h"
#include "app/WidgetStatusBar.h"
#include "project/Project.h"
#include "project/ui/SetupPanelProject.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetSpinButton.h"
#include "ui/WidgetTabView.h"
#include "ScratchFolderLacks.h"

// The close's question as a user meets it, on a virtual display: a project
// whose folder the user, without root, may not write is changed and the
// window closed; the question's Save As... and a name keep the work in a
// folder the user may write, and the program ends as the user asked, the
// next start opening the work. The clicks are aimed by the layout the same
// screens have in this process.
namespace CloseQuestionTrial
{
namespace
{
namespace fs = std::filesystem;

constexpr char kFirst[] = "User/Projects/Untitled-01.prj";
constexpr char kKept[] = "User/Projects/Kept.prj";

struct cPoint
{
    int x, y;
};

cPoint Middle(const cRect& rect) { return {int((rect.xMin + rect.xMax) * 0.5f), int((rect.yMin + rect.yMax) * 0.5f)}; }

// Where things are on a 1024 x 768 desktop window: MANAGE, the project
// page's key transpose (its up arrow, and the spin, where a step shows), the
// close's question's first button and a spot of its body left of its text,
// and the OK of an alert that only tells, as the start's do.
struct cLayout
{
    cPoint manage;
    cPoint transposeUp;
    cTrialRegion transpose;
    cPoint saveAs;
    cPoint questionBody;
    cPoint toldOK;
};

class cLayoutScreen : public MainScreenFixture
{
public:
    cLayout Read()
    {
        cLayout layout = {};
        layout.manage = Middle(bar->GetButton(cWidgetStatusBar::kManage)->GetTouchRect());
        TapButton(cWidgetStatusBar::kManage);
        Frame();
        auto* setup = static_cast<cSetupUI*>(ui->GetSetupPage());
        setup->GetTabView()->SelectPage(cSetupUI::kProjectTab, false);
        Frame();
        cWidgetSpinButton* spin = setup->GetProjectPage()->GetTransposeSpin();
        const cRect& rect = spin->GetRect();
        layout.transposeUp = Middle(spin->GetUpZone());
        layout.transpose = {"the key transpose", int(rect.xMin), int(rect.yMin), int(rect.xMax - rect.xMin),
                            int(rect.yMax - rect.yMin)};
        cProject project;
        // The question's words on the error output are the program's, not these.
        testing::internal::CaptureStderr();
        AskAboutFailedExitSave(ui->GetAlert(), project, cDelegate());
        testing::internal::GetCapturedStderr();
        Frame(30);
        layout.saveAs = Middle(ui->GetAlert()->GetButton(kAlertOK)->GetTouchRect());
        const cRect& alert = ui->GetAlert()->GetRect();
        layout.questionBody = {int(alert.xMin) + 6, int((alert.yMin + alert.yMax) * 0.5f)};
        ui->GetAlert()->Reset(0);
        ui->GetAlert()->SetButton(kAlertOK, "OK");
        ui->GetAlert()->Show(cDelegate());
        Frame(30);
        layout.toldOK = Middle(ui->GetAlert()->GetButton(kAlertOK)->GetTouchRect());
        return layout;
    }

private:
    void TestBody() override {}
};

bool IsAlertGrey(const cRGB& c) { return c.r > 170 && std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 12; }

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CloseQuestionTrialTest : public cProgramTrial
{
protected:
    CloseQuestionTrialTest() : cProgramTrial("close-question-trial", "close-question-trial") {}

    void SetUp() override
    {
        cProgramTrial::SetUp();
        if (HasFatalFailure())
            return;
        mLayout = cLayoutScreen().Read();
        fs::create_directories(mBin);
    }
    void TearDown() override
    {
        std::error_code absent;
        fs::permissions(Documents(kFirst), fs::perms::owner_all, absent);
        cProgramTrial::TearDown();
        fs::remove_all(mBin);
    }

    // The program as a user without root starts it: root's right to pass
    // over a folder's permissions left out of its bounding set, so that the
    // program started never has it.
    std::string ProgramWithoutRootsRights()
    {
        if (geteuid() != 0)
            return BuildFile("bin/quilwright");
        RequireTools({"setpriv"});
        const std::string launcher = mBin + "/quilwright-without-root";
        std::ofstream(launcher) << "#!/bin/sh\nexec setpriv --bounding-set -dac_override,-dac_read_search,-fowner '"
                                << BuildFile("bin/quilwright") << "' \"$@\"\n";
        fs::permissions(launcher, fs::perms::owner_all);
        return launcher;
    }

    // MANAGE, which opens on the project page, and one step of its key
    // transpose: a change of the project.
    void StepTheTranspose()
    {
        Tap(mLayout.manage.x, mLayout.manage.y);
        StillShot("probe");
        EXPECT_TRUE(StepArrow(mLayout.transposeUp.x, mLayout.transposeUp.y, mLayout.transpose));
    }

    // The window leaves the screen as the close begins, and comes back once
    // the program has said what the close waits for: the question.
    [[nodiscard]] bool WaitUntilBackToAsk(cProgram& program)
    {
        return WaitUntil(
                   [&] { return program.ErrorOutput().find("The close waits for the answer") != std::string::npos; },
                   kExitSeconds) &&
               WaitUntil([&] { return mWindows.FindShown(kProgramTitle) == mWindow; });
    }

    // A first start's project, its key transpose stepped, is kept on closing;
    // then its folder is made read-only. The next start, as a user without
    // root, says so as the project opens, on the screen and in one line of its
    // error output; past its OK, the user steps the transpose again and closes
    // the window: the question says why, Save As... first; the user taps it,
    // types "Kept" and Return, and the program ends with status 0, the work in
    // Kept, which the next start opens with the transpose as the user left it;
    // the first project is as it was.
    void ExpectTheWorkKeptBySaveAsAtTheClosesQuestion()
    {
        {
            const std::unique_ptr<cProgram> program = StartProgram();
            ASSERT_FALSE(mWindow.empty()) << program->ErrorOutput();
            StepTheTranspose();
            Close(*program);
        }
        const std::string first = Transpose(kFirst);
        ASSERT_NE(first.find("Transpose=\"1\""), std::string::npos) << first;
        for (const fs::directory_entry& entry : fs::directory_iterator(Documents(kFirst)))
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::remove);
        fs::permissions(Documents(kFirst), fs::perms::owner_write, fs::perm_options::remove);

        std::string stepped;
        {
            const std::unique_ptr<cProgram> program = LaunchProgram("-desktop", {}, {}, ProgramWithoutRootsRights());
            ASSERT_FALSE(mWindow.empty()) << program->ErrorOutput();
            const cTrialPage told = {"the start's word that the project is read-only", [&](const cScreenshot& shot) {
                                         return IsAlertGrey(
                                             Pixel(shot, mLayout.questionBody.x, mLayout.questionBody.y));
                                     }};
            ASSERT_TRUE(WaitForPage(told)) << program->ErrorOutput();
            const std::string said = "/Untitled-01.prj' is open from a folder it cannot write into (Permission denied)";
            const std::string output = program->ErrorOutput();
            EXPECT_NE(output.find(said), std::string::npos) << output;
            EXPECT_EQ(output.find(said), output.rfind(said)) << output;
            EXPECT_EQ(output.find("/Untitled-01.prj' is open without its lock"), std::string::npos) << output;
            Tap(mLayout.toldOK.x, mLayout.toldOK.y);
            ASSERT_TRUE(WaitUntilUncovered()) << "the main screen never showed past the alert";
            StepTheTranspose();
            stepped = mLayout.transpose.Of(StillShot("stepped"));
            ASSERT_TRUE(SendWindowCloseMessage(mDisplay.Name(), mDisplay.Authority(), mWindow));
            ASSERT_TRUE(WaitUntilBackToAsk(*program)) << program->ErrorOutput();
            const cTrialPage question = {"the close's question", [&](const cScreenshot& shot) {
                                             return IsAlertGrey(
                                                 Pixel(shot, mLayout.questionBody.x, mLayout.questionBody.y));
                                         }};
            ASSERT_TRUE(WaitForPage(question)) << program->ErrorOutput();
            StillShot("question");
            Tap(mLayout.saveAs.x, mLayout.saveAs.y);
            StillShot("save-as");
            Input("type --delay 80 'Kept'");
            // The Return ends the program once the save is done: no frame is
            // waited for after it, which may never come.
            Send("xdotool key --clearmodifiers Return");
            ASSERT_TRUE(program->WaitForExit(kExitSeconds))
                << "the close did not go on after the Save As; see " << KeepShot("still-running");
            EXPECT_EQ(program->ExitStatus(), 0) << program->ErrorOutput();
            EXPECT_NE(program->ErrorOutput().find("couldn't save the changes to project 'Untitled-01' before closing: "
                                                  "Couldn't write into the project's folder: Permission denied."),
                      std::string::npos)
                << program->ErrorOutput();
        }
        EXPECT_NE(Transpose(kKept).find("Transpose=\"2\""), std::string::npos) << Transpose(kKept);
        EXPECT_EQ(Transpose(kFirst), first);
        EXPECT_NE(Bytes(Documents("GlobalSettings.dat")).find(std::string("RecentProject=\"") + kKept + "\""),
                  std::string::npos)
            << Bytes(Documents("GlobalSettings.dat"));

        const std::unique_ptr<cProgram> program = StartProgram();
        ASSERT_FALSE(mWindow.empty()) << program->ErrorOutput();
        Tap(mLayout.manage.x, mLayout.manage.y);
        EXPECT_EQ(mLayout.transpose.Of(StillShot("next-start")), stepped) << "the next start shows another transpose";
        Close(*program);
    }

    std::string Transpose(const char* project) { return Bytes(Documents(std::string(project) + "/Package.prj")); }

    cLayout mLayout = {};
    const std::string mBin = mData + "-bin";
};
} // namespace

TEST_F(CloseQuestionTrialTest, SaveAsAtTheClosesQuestionKeepsTheWorkAndTheProgramEnds)
{
    SKIP_WHERE_NO_FOLDER_IS_TOLD_READ_ONLY();
    ExpectTheWorkKeptBySaveAsAtTheClosesQuestion();
}

// The same under a window manager, as a user's desktop has one: the window
// the close took off the screen comes back through it to ask.
TEST_F(CloseQuestionTrialTest, SaveAsAtTheClosesQuestionUnderAWindowManagerKeepsTheWorkAndTheProgramEnds)
{
    SKIP_WHERE_NO_FOLDER_IS_TOLD_READ_ONLY();
    const cWindowManager manager(mDisplay);
    ASSERT_TRUE(manager.Error().empty()) << manager.Error();
    ExpectTheWorkKeptBySaveAsAtTheClosesQuestion();
}
} // namespace CloseQuestionTrial
