/*
 * Opens X11 connections with XAUTHORITY set for the opening: one kept for reuse by
 * cDisplayConnection, or one per SendRequests call, whose failed requests are counted.
 */
#include "DisplayConnection.h"

#include <X11/Xlib.h>

#include <utility>

#include "ScopedEnv.h"

namespace
{
// File-wide because an Xlib error handler gets no argument of the caller's; SendRequests zeroes it
// for each call.
int sErrors = 0;
int CountError(Display*, XErrorEvent*)
{
    ++sErrors;
    return 0;
}
} // namespace

cDisplayConnection::cDisplayConnection(std::string display, std::string authority)
    : mDisplayName(std::move(display))
    , mAuthority(std::move(authority))
{
}

cDisplayConnection::~cDisplayConnection()
{
    if (mConnection)
        XCloseDisplay(mConnection);
}

_XDisplay* cDisplayConnection::Open()
{
    if (mConnection)
        return mConnection;
    // The cookie is read from the authority file as the connection opens.
    const cScopedEnv cookie("XAUTHORITY", mAuthority.c_str());
    mConnection = XOpenDisplay(mDisplayName.c_str());
    return mConnection;
}

bool SendRequests(const std::string& display, const std::string& authority,
                  const std::function<void(_XDisplay*)>& requests)
{
    const cScopedEnv cookie("XAUTHORITY", authority.c_str());
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        return false;
    sErrors = 0;
    const auto previous = XSetErrorHandler(&CountError);
    requests(connection);
    // Errors arrive asynchronously: this waits until the server has handled every request, while
    // CountError is still installed.
    XSync(connection, False);
    XCloseDisplay(connection);
    XSetErrorHandler(previous);
    return sErrors == 0;
}
