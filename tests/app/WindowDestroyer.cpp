/*
 * Acts as an outside X client, each function passing its Xlib calls to SendRequests and returning
 * that call's result.
 */
#include "WindowDestroyer.h"

#include <X11/Xlib.h>

#include <cstdlib>

#include "DisplayConnection.h"

bool DestroyWindowFromOutside(const std::string& display, const std::string& authority, const std::string& window)
{
    return SendRequests(display, authority, [&](Display* connection) {
        XDestroyWindow(connection, std::strtoul(window.c_str(), nullptr, 10));
    });
}

bool MoveFocusAndPointerOff(const std::string& display, const std::string& authority)
{
    return SendRequests(display, authority, [](Display* connection) {
        const int screen = DefaultScreen(connection);
        // With no focus window, keystrokes are discarded until a client sets the focus again.
        XSetInputFocus(connection, None, RevertToNone, CurrentTime);
        // Coordinates start at 0, so on a 1280x960 screen the pointer lands at 1279, 959.
        XWarpPointer(connection, None, RootWindow(connection, screen), 0, 0, 0, 0, DisplayWidth(connection, screen) - 1,
                     DisplayHeight(connection, screen) - 1);
    });
}
