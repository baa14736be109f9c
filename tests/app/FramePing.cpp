#include "FramePing.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <utility>

#include "QuietXErrors.h"
#include "ScopedEnv.h"

cFramePing::cFramePing(std::string display, std::string authority)
    : mDisplayName(std::move(display))
    , mAuthority(std::move(authority))
{
}

cFramePing::~cFramePing()
{
    if (mConnection)
        XCloseDisplay(mConnection);
}

bool cFramePing::Open()
{
    if (mConnection)
        return true;
    // The cookie is read from the authority file as the connection opens.
    const cScopedEnv cookie("XAUTHORITY", mAuthority.c_str());
    mConnection = XOpenDisplay(mDisplayName.c_str());
    if (!mConnection)
        return false;
    mProtocols = XInternAtom(mConnection, "WM_PROTOCOLS", False);
    mPing = XInternAtom(mConnection, "_NET_WM_PING", False);
    mRoot = DefaultRootWindow(mConnection);
    // SDL sends its answer to the root window for whoever watches its
    // children, as a window manager does.
    XSelectInput(mConnection, mRoot, SubstructureNotifyMask);
    XSync(mConnection, False);
    return true;
}

uint32_t cFramePing::Send(const std::string& window)
{
    if (!Open())
        return 0;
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
    XSendEvent(mConnection, ping.xclient.window, False, NoEventMask, &ping);
    XFlush(mConnection);
    return mSent;
}

bool cFramePing::Answered(uint32_t ping)
{
    if (!mConnection)
        return false;
    const cQuietXErrors quiet;
    while (XPending(mConnection) > 0)
    {
        XEvent event;
        XNextEvent(mConnection, &event);
        const bool answer = event.type == ClientMessage && event.xclient.window == mRoot &&
                            event.xclient.message_type == mProtocols && event.xclient.format == 32 &&
                            Atom(event.xclient.data.l[0]) == mPing;
        // Pings are answered in the order they were sent.
        if (answer && uint32_t(event.xclient.data.l[1]) > mAnswered)
            mAnswered = uint32_t(event.xclient.data.l[1]);
    }
    return mAnswered >= ping && ping > 0;
}
