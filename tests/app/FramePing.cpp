/*
 * Sends numbered window-manager pings over its own X connection and later matches the answers that
 * arrive at the root window. Send() opens the connection when needed and returns the ping's
 * number; Answered() drains the waiting events and compares that number with the highest one
 * answered.
 */
#include "FramePing.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <utility>

#include "QuietXErrors.h"

cFramePing::cFramePing(std::string display, std::string authority)
    : mConnection(std::move(display), std::move(authority))
{
}

bool cFramePing::Open()
{
    // The atoms and the event selection belong to the connection, so they are set up once; after a
    // failure the next ping tries again.
    if (mConnection.Opened())
        return true;
    Display* connection = mConnection.Open();
    if (!connection)
        return false;
    mProtocols = XInternAtom(connection, "WM_PROTOCOLS", False);
    mPing = XInternAtom(connection, "_NET_WM_PING", False);
    mRoot = DefaultRootWindow(connection);
    // SDL sends its answer to the root window for whoever watches its
    // children, as a window manager does.
    XSelectInput(connection, mRoot, SubstructureNotifyMask);
    XSync(connection, False);
    return true;
}

uint32_t cFramePing::Send(const std::string& window)
{
    if (!Open())
        return 0;
    // The window may have gone, and Xlib's default handler ends the process on an X error. Such an
    // error can arrive as late as the reading in Answered(), which has a guard too.
    const cQuietXErrors quiet;
    XEvent ping = {};
    ping.xclient.type = ClientMessage;
    ping.xclient.window = std::strtoul(window.c_str(), nullptr, 10);
    ping.xclient.message_type = mProtocols;
    ping.xclient.format = 32;
    ping.xclient.data.l[0] = long(mPing);
    // The ping's time stamp, which the answer carries back: its number.
    ping.xclient.data.l[1] = long(++mSent);
    ping.xclient.data.l[2] = long(ping.xclient.window);
    XSendEvent(mConnection.Opened(), ping.xclient.window, False, NoEventMask, &ping);
    XFlush(mConnection.Opened());
    return mSent;
}

bool cFramePing::Answered(uint32_t ping)
{
    Display* connection = mConnection.Opened();
    if (!connection)
        return false;
    const cQuietXErrors quiet;
    // Takes other events off the queue as well, since the root window's selection also reports
    // windows being mapped, moved or destroyed.
    while (XPending(connection) > 0)
    {
        XEvent event;
        XNextEvent(connection, &event);
        const bool answer = event.type == ClientMessage && event.xclient.window == mRoot &&
                            event.xclient.message_type == mProtocols && event.xclient.format == 32 &&
                            Atom(event.xclient.data.l[0]) == mPing;
        // Pings are answered in the order they were sent.
        if (answer && uint32_t(event.xclient.data.l[1]) > mAnswered)
            mAnswered = uint32_t(event.xclient.data.l[1]);
    }
    // An answer to ping 3 also settles 1 and 2. Zero is Send()'s failure and must not pass as
    // answered while mAnswered is still 0.
    return mAnswered >= ping && ping > 0;
}
