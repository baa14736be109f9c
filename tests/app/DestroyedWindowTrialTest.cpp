#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "ChildTestProgram.h"
#include "FramePing.h"
#include "PipeLine.h"
#include "StandInApplication.h"
#include "VirtualDisplay.h"
#include "WindowDestroyer.h"
#include "platform/PlatformShell.h"

// Another program destroys a stand-in program's window, as a tool that
// destroys windows does where the desktop's close asks. The program ends
// with status 0, its application asked to close as for a close that cannot
// ask: a second time where it holds the first, as where its auto-save fails
// and it would ask. The program learns it either way: a request it makes on
// the window meets an error (it presents each frame), or none does (nothing
// new to draw, the focus elsewhere) and only the window's destruction
// tells. Before, the error ended the program at once through Xlib's own
// handler, nothing kept, and without one the program ran on with no window.
namespace DestroyedWindowTrial
{
namespace
{
constexpr char kTest[] =
    "DestroyedWindowTrialTest.AWindowAnotherProgramDestroysEndsTheProgramWhetherOrNotARequestMeetsAnError";
constexpr char kChildVariable[] = "QUIL_DESTROYED_WINDOW_CHILD";
// Frames the program may draw after its window was destroyed: one that runs
// on past these has not acted on it.
constexpr int kFramesAfter = 200;

struct cCase
{
    const char* name;
    bool presents;
    bool holds;
};

// Reports each terminate; holds the first close where asked, as where its
// auto-save fails and it would ask.
class cStandIn : public cStandInApplication
{
public:
    cStandIn(int reportFd, bool holds) : cStandInApplication("Destroyed Window", reportFd), mHolds(holds) {}
    bool HandleTerminate() override
    {
        ReportToParent(mReportFd, "terminate");
        return !std::exchange(mHolds, false);
    }

private:
    bool mHolds;
};

bool PresentEachFrame(bool) { return true; }
bool PresentWhenAsked(bool mustPresent) { return mustPresent; }

[[noreturn]] void RunProgram(const char* request)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const int fd = std::atoi(request);
    const bool presents = std::strstr(request, ":presents") != nullptr;
    const bool holds = std::strstr(request, ":holds") != nullptr;
    int status = 0;
    {
        cPlatformShell shell(new cStandIn(fd, holds), {&CreateNoRenderer, &DestroyNoRenderer, nullptr,
                                                       presents ? &PresentEachFrame : &PresentWhenAsked});
        status = shell.Run();
    }
    _exit(status);
}

// Until the program's frame loop has taken every event sent before now, and
// drawn the frame after: what the focus leaving the window asks to present
// is presented while the window still stands.
bool WaitForTheFrameAfter(const cVirtualDisplay& display, const std::string& window, int report)
{
    cFramePing ping(display.Name(), display.Authority());
    const uint32_t sent = ping.Send(window);
    if (sent == 0)
        return false;
    while (!ping.Answered(sent))
        if (ReadPipeLine(report).empty())
            return false;
    return ReadPipeLine(report) == "frame" && ReadPipeLine(report) == "frame";
}

// The window destroyed; then what the program reported until it ended, or
// until it had drawn kFramesAfter frames with the window gone.
struct cAfter
{
    int terminates = 0;
    bool ranOn = false;
};

cAfter ReadUntilTheEnd(int report)
{
    cAfter after;
    int frames = 0;
    for (std::string line = ReadPipeLine(report); !line.empty(); line = ReadPipeLine(report))
    {
        if (line == "terminate")
            ++after.terminates;
        else if (++frames > kFramesAfter)
        {
            after.ranOn = true;
            break;
        }
    }
    return after;
}
} // namespace

TEST(DestroyedWindowTrialTest, AWindowAnotherProgramDestroysEndsTheProgramWhetherOrNotARequestMeetsAnError)
{
    if (const char* request = std::getenv(kChildVariable))
        RunProgram(request);
    const cVirtualDisplay display;
    ASSERT_TRUE(display.WaitUntilReady());
    const cCase cases[] = {
        {"presenting each frame, the focus on the window", true, false},
        {"presenting each frame, the first close held", true, true},
        {"nothing new to draw, the focus elsewhere", false, false},
        {"nothing new to draw, the focus elsewhere, the first close held", false, true},
    };
    for (const cCase& which : cases)
    {
        SCOPED_TRACE(which.name);
        const cStandInProcess started =
            StartStandIn(kTest, display, kChildVariable,
                         std::string(which.presents ? ":presents" : "") + (which.holds ? ":holds" : ""),
                         "destroyed-window-leaks.supp");
        const pid_t program = started.pid;
        const std::string window = ReadPipeLine(started.report);
        ASSERT_FALSE(window.empty()) << "the program showed no window";
        if (!which.presents)
        {
            ASSERT_TRUE(MoveFocusAndPointerOff(display.Name(), display.Authority()));
            ASSERT_TRUE(WaitForTheFrameAfter(display, window, started.report))
                << "the program ended before the frame after the focus left";
        }
        ASSERT_TRUE(DestroyWindowFromOutside(display.Name(), display.Authority(), window));
        const cAfter after = ReadUntilTheEnd(started.report);
        close(started.report);
        if (after.ranOn)
            kill(program, SIGKILL);
        int status = -1;
        waitpid(program, &status, 0);
        EXPECT_FALSE(after.ranOn) << "the program drew " << kFramesAfter << " frames with its window gone and ran on";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status)) : "ended by a signal");
        EXPECT_EQ(after.terminates, which.holds ? 2 : 1) << "the times the application was asked to close";
    }
}
} // namespace DestroyedWindowTrial
