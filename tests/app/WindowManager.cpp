/*
 * Runs openbox on a trial's display and holds the constructor until the screen is claimed or an
 * error is recorded. After checking that the tool is there, it starts it with a scratch home, then
 * polls the root window over a connection of its own while watching the process for an early end.
 * mPid ties the steps together: it is positive only while there is a child to stop, which the
 * destructor relies on.
 */
#include "WindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "BuildPaths.h"
#include "DisplayConnection.h"
#include "VirtualDisplay.h"

namespace
{
constexpr char kProgram[] = "openbox";

// A window manager claims the screen by naming its own window on the root,
// as the desktop's conventions ask (_NET_SUPPORTING_WM_CHECK).
bool ScreenClaimed(Display* connection)
{
    const Atom check = XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    const bool read = XGetWindowProperty(connection, DefaultRootWindow(connection), check, 0, 1, False, XA_WINDOW,
                                         &type, &format, &items, &after, &value) == Success;
    if (value)
        XFree(value);
    // An absent property also reads as Success, with type None and no items, so type and count
    // decide.
    return read && type == XA_WINDOW && items == 1;
}
} // namespace

cWindowManager::cWindowManager(const cVirtualDisplay& display)
    : mHome(TestScratchFolder() + "/window-manager-" + std::to_string(getpid()))
{
    if (!HasTool(kProgram))
    {
        mError = std::string(kProgram) + " is not installed; scripts/setup-deps --test installs it";
        return;
    }
    Start(display);
    if (mError.empty())
        WaitUntilItClaimsTheScreen(display);
}

cWindowManager::~cWindowManager()
{
    if (mPid > 0)
    {
        kill(mPid, SIGTERM);
        waitpid(mPid, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(mHome, ignored);
}

void cWindowManager::Start(const cVirtualDisplay& display)
{
    std::filesystem::create_directories(mHome);
    std::vector<std::string> environment = display.ClientEnvironment();
    // A nonempty environment replaces the test program's own instead of adding to it, so PATH has
    // to be handed on here.
    environment.insert(environment.end(), {"HOME=" + mHome, "XDG_CACHE_HOME=" + mHome, "XDG_CONFIG_HOME=" + mHome,
                                           "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "")});
    mPid = StartOwnedProgram({kProgram, "--sm-disable"}, environment);
    if (mPid < 0)
        mError = std::string("couldn't start ") + kProgram;
}

// However long a busy machine makes it take: it claims the screen or ends.
void cWindowManager::WaitUntilItClaimsTheScreen(const cVirtualDisplay& display)
{
    cDisplayConnection connection(display.Name(), display.Authority());
    if (!connection.Open())
    {
        mError = "the display " + display.Name() + " could not be reached";
        return;
    }
    for (;;)
    {
        if (ScreenClaimed(connection.Opened()))
            return;
        int status = 0;
        if (waitpid(mPid, &status, WNOHANG) == mPid)
        {
            // The child is already reaped, so the destructor must not signal a number the system
            // may reuse.
            mPid = -1;
            // An exit keeps its code, 127 when openbox could not be executed; a signal adds 128,
            // so SIGTERM (15) reads 143.
            mError = std::string(kProgram) + " ended before it managed the display, with status " +
                     std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
            return;
        }
        usleep(20000);
    }
}
