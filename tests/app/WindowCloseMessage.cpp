/*
 * Builds a WM_DELETE_WINDOW client message and sends it to one window over a connection to the
 * given display.
 */
#include "WindowCloseMessage.h"

#include <X11/Xlib.h>

#include <cstdlib>

#include "DisplayConnection.h"

bool SendWindowCloseMessage(const std::string& display, const std::string& authority, const std::string& window)
{
    bool sent = false;
    const bool done = SendRequests(display, authority, [&](Display* connection) {
        XEvent message = {};
        message.xclient.type = ClientMessage;
        message.xclient.window = std::strtoul(window.c_str(), nullptr, 10);
        message.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = long(XInternAtom(connection, "WM_DELETE_WINDOW", False));
        message.xclient.data.l[1] = CurrentTime;
        // An empty mask delivers it to the client that created the window; a nonzero result only
        // tells that the event could be encoded, not that the window exists.
        sent = XSendEvent(connection, message.xclient.window, False, NoEventMask, &message) != 0;
    });
    return done && sent;
}
