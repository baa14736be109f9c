#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BuildPaths.h"
#include "ChildTestProgram.h"
#include "PipeLine.h"
#include "VirtualDisplay.h"
#include "WindowCloseMessage.h"
#include "platform/ApplicationBase.h"
#include "platform/InputTarget.h"
#include "platform/PlatformShell.h"
#include "platform/os/Window.h"

// Last: the X headers define many short names as macros.
#include <SDL_syswm.h>

// A desktop's close that comes while a frame holds the frame loop (a
// software-rendered frame lasts seconds on a loaded machine, most of all at
// the end of the start-up, where every frame is new) takes the window off
// the screen at once, and the program ends by itself once the frame is over.
// A tap the user gave before closing reaches the program before the close:
// handed over after it, a tap meant for the page would land on what the close
// puts up instead (a button of the question about changes that could not be
// saved). A close taken while the program closes for another reason (the
// user's answer to that question) is kept, and acted on once the window is
// back.
namespace
{
constexpr char kTest[] = "HeldFrameCloseTrialTest.ACloseWhileAFrameHoldsTheLoopTakesTheWindowOffTheScreenAtOnce";
constexpr char kAnotherCloseTest[] =
    "HeldFrameCloseTrialTest.ACloseTakenAsTheProgramClosesForAnotherReasonIsActedOnOnceTheWindowIsBack";
constexpr char kChildVariable[] = "QUIL_HELD_FRAME_CHILD";
// Far longer than a close needs to leave the screen; the frame ends at once
// when it has.
constexpr auto kHoldLimit = std::chrono::seconds(20);
constexpr int kHeldFrame = 3;
// A close handed over comes at the next frame: a program held this many
// frames after its close came back would run on for good.
constexpr int kFramesAfterTheHeldClose = 60;

// What the program does at its held frame.
enum class eHeldFrame
{
    // The frame's drawing is held; the program then ends by itself.
    kDrawing,
    // The frame's update is held, after the frame has read its events, and
    // then closes the program, as the user's answer to the question about
    // unsaved changes does; the program holds that close (its save failed
    // again) and ends by itself a while after if nothing closes it.
    kUpdateThatCloses,
};

// Reports the touches the window's input makes, a line each.
class cReportingInputTarget : public cInputTarget
{
public:
    explicit cReportingInputTarget(int reportFd) : mReportFd(reportFd) {}

    cMouseEmulationState& GetMouseState() override { return mState; }
    bool TouchBegan(int32_t, float, float, double) override
    {
        ReportToParent(mReportFd, "touch began");
        return true;
    }
    void TouchMoved(int32_t, float, float, bool) override {}
    void TouchEnded(int32_t, float, float) override { ReportToParent(mReportFd, "touch ended"); }
    void OnKey(int32_t, int32_t, int32_t) override {}
    void OnChar(int32_t, int32_t, int32_t) override {}
    void ReleaseAllKeys() override {}

private:
    int mReportFd;
    cMouseEmulationState mState;
};

// Holds its third frame until the window is off the screen or the limit has
// passed, watching the window from a connection of its own; reports its
// window, what it saw and each terminate, a line each.
class cHeldFrameApplication : public cApplicationBase
{
public:
    cHeldFrameApplication(int reportFd, eHeldFrame held) : cApplicationBase(""), mReportFd(reportFd), mHeld(held)
    {
        mTitle = "Held Frame";
        mWindowWidth = 320;
        mWindowHeight = 240;
    }

    void HandleWindowCreated(cOsWindow* window) override { mWindow = window; }
    bool Update() override
    {
        ++mFrames;
        if (mHeld == eHeldFrame::kUpdateThatCloses && mFrames == kHeldFrame)
        {
            HoldUntilOffTheScreen();
            RequestClose();
        }
        if (mHeldCloseFrame > 0 && mFrames == mHeldCloseFrame + kFramesAfterTheHeldClose)
        {
            ReportToParent(mReportFd, "ran on after the held close");
            RequestClose();
        }
        return true;
    }
    // The program ends after the held frame even when no close came.
    bool Render() override
    {
        if (mHeld == eHeldFrame::kDrawing && mFrames == kHeldFrame)
        {
            HoldUntilOffTheScreen();
            RequestClose();
        }
        return true;
    }
    bool HandleTerminate() override
    {
        ReportToParent(mReportFd, "terminate");
        if (mHeld != eHeldFrame::kUpdateThatCloses || mHeldCloseFrame > 0)
            return true;
        mHeldCloseFrame = mFrames;
        return false;
    }

private:
    void HoldUntilOffTheScreen()
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        Display* watcher = XOpenDisplay(nullptr);
        if (!SDL_GetWindowWMInfo(mWindow->GetSdlWindow(), &info) || info.subsystem != SDL_SYSWM_X11 || !watcher)
        {
            ReportToParent(mReportFd, "no X window to watch");
            return;
        }
        const Window window = info.info.x11.window;
        ReportToParent(mReportFd, std::to_string(window));
        const auto limit = std::chrono::steady_clock::now() + kHoldLimit;
        bool mapped = true;
        while (mapped && std::chrono::steady_clock::now() < limit)
        {
            XWindowAttributes attributes;
            mapped = XGetWindowAttributes(watcher, window, &attributes) != 0 && attributes.map_state != IsUnmapped;
            if (mapped)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        XCloseDisplay(watcher);
        ReportToParent(mReportFd,
                       mapped ? "on the screen for the whole frame" : "off the screen while the frame was held");
    }

    int mReportFd;
    eHeldFrame mHeld;
    int mFrames = 0;
    // The frame whose close the program held, once it has.
    int mHeldCloseFrame = 0;
    cOsWindow* mWindow = nullptr;
};

// The program in a copy of this test program of its own, which runs this
// test as the program: the video system stays loaded for the process, and
// this one must be X's.
pid_t StartProgram(const char* test, const cVirtualDisplay& display, int reportFd)
{
    std::vector<std::string> environment = display.ClientEnvironment();
    environment.push_back("SDL_VIDEODRIVER=x11");
    environment.push_back(LeakOptionsForX11(TestScratchFolder() + "/held-frame-leaks.supp"));
    environment.push_back(std::string(kChildVariable) + "=" + std::to_string(reportFd));
    return StartChildTest(test, environment);
}

// The program the test starts; it leaves with its exit status.
[[noreturn]] void RunHeldFrameProgram(int reportFd, eHeldFrame held)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    int status = 0;
    cReportingInputTarget input(reportFd);
    SetInputTarget(&input);
    {
        cPlatformShell shell(new cHeldFrameApplication(reportFd, held),
                             {&CreateNoRenderer, &DestroyNoRenderer, nullptr, nullptr});
        status = shell.Run();
    }
    SetInputTarget(nullptr);
    _exit(status);
}

// The test's program on a display of its own: once it has reported its
// window, a tap there (xdotool's actions after moving to the window, or
// none) and then a desktop's close; what it reports after its window is
// the lines expected, and it ends with status 0.
void ExpectReported(const char* test, const std::string& tap, const std::vector<std::string>& expected)
{
    ASSERT_TRUE(HasTool("Xvfb") && HasTool("xauth") && HasTool("xdotool"))
        << "Xvfb, xauth and xdotool are needed: scripts/setup-deps --test installs them";
    const cVirtualDisplay display;
    ASSERT_TRUE(display.WaitUntilReady()) << "no virtual display: " << display.Error();
    int report[2];
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    const int childEnd = fcntl(report[1], F_DUPFD, 3); // kept over the exec
    close(report[1]);
    const pid_t program = StartProgram(test, display, childEnd);
    close(childEnd);
    ASSERT_GT(program, 0);

    const std::string window = ReadPipeLine(report[0]);
    // xdotool's requests have all been carried out once it has ended: the
    // tap's events are on their way to the program ahead of the close.
    const bool tapped = tap.empty() || display.Run("xdotool mousemove --window " + window + " " + tap) == 0;
    const bool sent = SendWindowCloseMessage(display.Name(), display.Authority(), window);
    std::vector<std::string> lines;
    for (std::string line = ReadPipeLine(report[0]); !line.empty(); line = ReadPipeLine(report[0]))
        lines.push_back(line);
    close(report[0]);
    int status = -1;
    waitpid(program, &status, 0);

    EXPECT_TRUE(tapped) << "xdotool could not tap window '" << window << "'";
    EXPECT_TRUE(sent) << "no close reached window '" << window << "'";
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}
} // namespace

TEST(HeldFrameCloseTrialTest, ACloseWhileAFrameHoldsTheLoopTakesTheWindowOffTheScreenAtOnce)
{
    if (const char* program = std::getenv(kChildVariable))
        RunHeldFrameProgram(std::atoi(program), eHeldFrame::kDrawing);
    ExpectReported(kTest, "20 20 mousedown 1 mouseup 1",
                   {"off the screen while the frame was held", "touch began", "touch ended", "terminate"});
}

// The desktop's close comes in the frame in which the program closes for a
// reason of its own (the user's answer to the question about unsaved
// changes), after that frame has read its events: the close the program
// makes is held (the save failed again) and the window comes back. The
// desktop's close, which the watch took and withdrew the window for, is
// acted on at the next frame: the program is asked again, and ends.
TEST(HeldFrameCloseTrialTest, ACloseTakenAsTheProgramClosesForAnotherReasonIsActedOnOnceTheWindowIsBack)
{
    if (const char* program = std::getenv(kChildVariable))
        RunHeldFrameProgram(std::atoi(program), eHeldFrame::kUpdateThatCloses);
    ExpectReported(kAnotherCloseTest, "", {"off the screen while the frame was held", "terminate", "terminate"});
}
