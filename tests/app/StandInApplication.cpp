/*
 * Starts a copy of the test program with the write end of a pipe, its number passed in an
 * environment variable, and gives that copy an application that reports its window and frames
 * through it.
 */
#include "StandInApplication.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "BuildPaths.h"
#include "ChildTestProgram.h"
#include "VirtualDisplay.h"
#include "platform/os/Window.h"

// Last: the X headers define many short names as macros.
#include <SDL_syswm.h>

cStandInApplication::cStandInApplication(const char* title, int reportFd) : cApplicationBase(""), mReportFd(reportFd)
{
    mTitle = title;
    mWindowWidth = 320;
    mWindowHeight = 240;
}

bool cStandInApplication::Update()
{
    if (++mFrames == 2)
    {
        SDL_SysWMinfo info;
        // SDL reads this version to know the structure's layout, so it is filled in before the
        // call.
        SDL_VERSION(&info.version);
        SDL_GetWindowWMInfo(mWindow->GetSdlWindow(), &info);
        ReportToParent(mReportFd, std::to_string(info.info.x11.window));
    }
    else if (mFrames > 2)
        ReportToParent(mReportFd, "frame");
    return true;
}

cStandInProcess StartStandIn(const char* test, const cVirtualDisplay& display, const char* variable,
                             const std::string& what, const std::string& leaksName)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return {};
    // The copy's end above the standard three, open across its start.
    const int childEnd = fcntl(ends[1], F_DUPFD, 3);
    // The duplicate does not inherit the close-on-exec flag, so it alone reaches the started copy.
    close(ends[1]);
    std::vector<std::string> environment = display.ClientEnvironment();
    environment.push_back("SDL_VIDEODRIVER=x11");
    environment.push_back(LeakOptionsForX11(TestScratchFolder() + "/" + leaksName));
    environment.push_back(std::string(variable) + "=" + std::to_string(childEnd) + what);
    const cStandInProcess started = {StartChildTest(test, environment), ends[0]};
    // With this copy closed, the reader sees the end of the pipe once the child is gone.
    close(childEnd);
    return started;
}
