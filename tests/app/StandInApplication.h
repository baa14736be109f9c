#pragma once

#include <string>
#include <sys/types.h>

#include "platform/ApplicationBase.h"

class cOsWindow;
class cVirtualDisplay;

// The application of a copy of a test program that stands in for the
// program on a trial's display: a 320 x 240 window under its title. Its
// second frame reports the window's X id to the test that started it, each
// later frame "frame", a line each.
class cStandInApplication : public cApplicationBase
{
public:
    cStandInApplication(const char* title, int reportFd);

    void HandleWindowCreated(cOsWindow* window) override { mWindow = window; }
    bool Update() override;

protected:
    const int mReportFd;

private:
    int mFrames = 0;
    cOsWindow* mWindow = nullptr;
};

// A copy of this test program started to stand in: its process, and the
// read end of the pipe it reports on, the caller's to close.
struct cStandInProcess
{
    pid_t pid = -1;
    int report = -1;
};

// Starts the copy that runs the test on the display, the variable telling
// it the descriptor it reports on and what follows ("<descriptor><what>");
// the leaks X's libraries make are kept apart under the name given. A pid
// of -1 when it could not start.
cStandInProcess StartStandIn(const char* test, const cVirtualDisplay& display, const char* variable,
                             const std::string& what, const std::string& leaksName);
