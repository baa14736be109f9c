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
// saved).
namespace
{
constexpr char kTest[] = "HeldFrameCloseTrialTest.ACloseWhileAFrameHoldsTheLoopTakesTheWindowOffTheScreenAtOnce";
constexpr char kChildVariable[] = "QUIL_HELD_FRAME_CHILD";
// Far longer than a close needs to leave the screen; the frame ends at once
// when it has.
constexpr auto kHoldLimit = std::chrono::seconds(20);
constexpr int kHeldFrame = 3;

void Report(int fd, const std::string& line)
{
    const std::string text = line + "\n";
    if (write(fd, text.data(), text.size()) < 0)
        _exit(3);
}

bool CreateNoRenderer() { return true; }
void DestroyNoRenderer() {}

// Reports the touches the window's input makes, a line each.
class cReportingInputTarget : public cInputTarget
{
public:
    explicit cReportingInputTarget(int reportFd) : mReportFd(reportFd) {}

    cMouseEmulationState& GetMouseState() override { return mState; }
    bool TouchBegan(int32_t, float, float, double) override
    {
        Report(mReportFd, "touch began");
        return true;
    }
    void TouchMoved(int32_t, float, float, bool) override {}
    void TouchEnded(int32_t, float, float) override { Report(mReportFd, "touch ended"); }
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
    explicit cHeldFrameApplication(int reportFd) : cApplicationBase(""), mReportFd(reportFd)
    {
        mTitle = "Held Frame";
        mWindowWidth = 320;
        mWindowHeight = 240;
    }

    void HandleWindowCreated(cOsWindow* window) override { mWindow = window; }
    // The program ends after the held frame even when no close came.
    bool Render() override
    {
        if (++mFrames == kHeldFrame)
        {
            HoldUntilOffTheScreen();
            RequestClose();
        }
        return true;
    }
    bool HandleTerminate() override
    {
        Report(mReportFd, "terminate");
        return true;
    }

private:
    void HoldUntilOffTheScreen()
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        Display* watcher = XOpenDisplay(nullptr);
        if (!SDL_GetWindowWMInfo(mWindow->GetSdlWindow(), &info) || info.subsystem != SDL_SYSWM_X11 || !watcher)
        {
            Report(mReportFd, "no X window to watch");
            return;
        }
        const Window window = info.info.x11.window;
        Report(mReportFd, std::to_string(window));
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
        Report(mReportFd, mapped ? "on the screen for the whole frame" : "off the screen while the frame was held");
    }

    int mReportFd;
    int mFrames = 0;
    cOsWindow* mWindow = nullptr;
};

// The program in a copy of this test program of its own, which runs this
// test as the program: the video system stays loaded for the process, and
// this one must be X's.
pid_t StartProgram(const cVirtualDisplay& display, int reportFd)
{
    std::vector<std::string> environment = display.ClientEnvironment();
    environment.push_back("SDL_VIDEODRIVER=x11");
    environment.push_back(LeakOptionsForX11(TestScratchFolder() + "/held-frame-leaks.supp"));
    environment.push_back(std::string(kChildVariable) + "=" + std::to_string(reportFd));
    return StartChildTest(kTest, environment);
}

// The next line the program reports; empty once it has closed its end.
std::string ReadLine(int fd)
{
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

// The program the test starts; it leaves with its exit status.
[[noreturn]] void RunHeldFrameProgram(int reportFd)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    int status = 0;
    cReportingInputTarget input(reportFd);
    SetInputTarget(&input);
    {
        cPlatformShell shell(new cHeldFrameApplication(reportFd),
                             {&CreateNoRenderer, &DestroyNoRenderer, nullptr, nullptr});
        status = shell.Run();
    }
    SetInputTarget(nullptr);
    _exit(status);
}
} // namespace

TEST(HeldFrameCloseTrialTest, ACloseWhileAFrameHoldsTheLoopTakesTheWindowOffTheScreenAtOnce)
{
    if (const char* program = std::getenv(kChildVariable))
        RunHeldFrameProgram(std::atoi(program));
    ASSERT_TRUE(HasTool("Xvfb") && HasTool("xauth") && HasTool("xdotool"))
        << "Xvfb, xauth and xdotool are needed: scripts/setup-deps --test installs them";
    const cVirtualDisplay display;
    ASSERT_TRUE(display.WaitUntilReady()) << "no virtual display: " << display.Error();
    int report[2];
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    const int childEnd = fcntl(report[1], F_DUPFD, 3); // kept over the exec
    close(report[1]);
    const pid_t program = StartProgram(display, childEnd);
    close(childEnd);
    ASSERT_GT(program, 0);

    const std::string window = ReadLine(report[0]);
    // xdotool's requests have all been carried out once it has ended: the
    // tap's events are on their way to the program ahead of the close.
    const bool tapped = display.Run("xdotool mousemove --window " + window + " 20 20 mousedown 1 mouseup 1") == 0;
    const bool sent = SendWindowCloseMessage(display.Name(), display.Authority(), window);
    std::vector<std::string> lines;
    for (std::string line = ReadLine(report[0]); !line.empty(); line = ReadLine(report[0]))
        lines.push_back(line);
    close(report[0]);
    int status = -1;
    waitpid(program, &status, 0);

    EXPECT_TRUE(tapped) << "xdotool could not tap window '" << window << "'";
    EXPECT_TRUE(sent) << "no close reached window '" << window << "'";
    const std::vector<std::string> expected = {"off the screen while the frame was held", "touch began", "touch ended",
                                               "terminate"};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}
