#include "WindowCloseMessage.h"

#include <X11/Xlib.h>

#include <cstdlib>

#include "ScopedEnv.h"

namespace
{
// A window gone meanwhile (the program ended at once) is a failed send, not
// the end of the test program, which Xlib's own handler would make it.
int sErrors = 0;
int CountError(Display*, XErrorEvent*)
{
    ++sErrors;
    return 0;
}
} // namespace

bool SendWindowCloseMessage(const std::string& display, const std::string& authority, const std::string& window)
{
    // The cookie is read from the authority file as the connection opens.
    const cScopedEnv cookie("XAUTHORITY", authority.c_str());
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        return false;
    sErrors = 0;
    const auto previous = XSetErrorHandler(&CountError);
    XEvent message = {};
    message.xclient.type = ClientMessage;
    message.xclient.window = std::strtoul(window.c_str(), nullptr, 10);
    message.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = long(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(connection, message.xclient.window, False, NoEventMask, &message) != 0;
    XSync(connection, False);
    XCloseDisplay(connection);
    XSetErrorHandler(previous);
    return sent && sErrors == 0;
}
