#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "ChildTestProgram.h"
#include "PipeLine.h"
#include "StandInApplication.h"
#include "VirtualDisplay.h"
#include "WindowCloseMessage.h"
#include "platform/PlatformShell.h"

namespace CloseStressTrial
{
namespace
{
constexpr char kTest[] =
    "CloseStressTrialTest.AWindowCloseAtARandomMomentEndsTheProgramThoughTheApplicationHoldsSomeCloses";
// Frames a close may take to reach the application: one that has not
// reached it after these many was dropped.
constexpr int kCloseFrames = 20;
constexpr char kChildVariable[] = "QUIL_CLOSE_STRESS_CHILD";

class cStressApplication : public cStandInApplication
{
public:
    cStressApplication(int reportFd, unsigned seed) : cStandInApplication("Close Stress", reportFd), mDraw(seed)
    {
        mHolds = int(mDraw() % 3);
    }
    bool Update() override
    {
        cStandInApplication::Update();
        // Frames as long as a busy machine's, so a close meets every part of one.
        if (mDraw() % 4 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(mDraw() % 120));
        return true;
    }
    bool HandleTerminate() override
    {
        ReportToParent(mReportFd, "terminate");
        std::this_thread::sleep_for(std::chrono::milliseconds(mDraw() % 50));
        if (mHolds-- > 0)
            return false;
        return true;
    }

private:
    std::mt19937 mDraw;
    int mHolds = 0;
};

// What the program reported before the close is read, so the frames
// counted after it are its own.
void DrainReports(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    char buffer[4096];
    while (read(fd, buffer, sizeof buffer) > 0)
    {
    }
    fcntl(fd, F_SETFL, flags);
}

[[noreturn]] void RunProgram(const char* request)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const int fd = std::atoi(request);
    const unsigned seed = unsigned(std::strtoul(std::strchr(request, ':') + 1, nullptr, 10));
    int status = 0;
    {
        cPlatformShell shell(new cStressApplication(fd, seed),
                             {&CreateNoRenderer, &DestroyNoRenderer, nullptr, nullptr});
        status = shell.Run();
    }
    _exit(status);
}
} // namespace

// A desktop's window close at a random moment of a program whose frames
// last up to 120 ms and whose application holds its first closes (as where
// its auto-save fails and it asks): each close reaches the application
// within a few frames, and the program ends with status 0 once one is not
// held. The seeds are printed; QUIL_STRESS_ROUNDS sets the rounds.
TEST(CloseStressTrialTest, AWindowCloseAtARandomMomentEndsTheProgramThoughTheApplicationHoldsSomeCloses)
{
    if (const char* request = std::getenv(kChildVariable))
        RunProgram(request);
    const cVirtualDisplay display;
    ASSERT_TRUE(display.WaitUntilReady());
    const unsigned first = std::random_device{}();
    std::printf("close stress seed %u\n", first);
    std::mt19937 draw(first);
    const int rounds = std::getenv("QUIL_STRESS_ROUNDS") ? std::atoi(std::getenv("QUIL_STRESS_ROUNDS")) : 50;
    for (int round = 0; round < rounds; ++round)
    {
        const unsigned seed = draw();
        const cStandInProcess started =
            StartStandIn(kTest, display, kChildVariable, ":" + std::to_string(seed), "close-stress-leaks.supp");
        const pid_t program = started.pid;
        const std::string window = ReadPipeLine(started.report);
        std::mt19937 moments(seed);
        int closes = 0;
        bool ended = false;
        for (;;)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(moments() % 300));
            DrainReports(started.report);
            // The window is gone once the last close was not held.
            SendWindowCloseMessage(display.Name(), display.Authority(), window);
            ++closes;
            int frames = 0;
            std::string line = ReadPipeLine(started.report);
            // A line the drain cut short is a frame's too.
            while (!line.empty() && line != "terminate" && frames <= kCloseFrames)
            {
                ++frames;
                line = ReadPipeLine(started.report);
            }
            if (frames > kCloseFrames)
            {
                ADD_FAILURE() << "close " << closes << " of the program of seed " << seed << " was dropped: it drew "
                              << kCloseFrames << " frames after it";
                kill(program, SIGKILL);
                break;
            }
            if (line.empty())
            {
                ended = true;
                break;
            }
        }
        close(started.report);
        int status = -1;
        waitpid(program, &status, 0);
        if (!ended)
            return;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "seed " << seed;
    }
}
} // namespace CloseStressTrial
