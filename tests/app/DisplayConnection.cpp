#include "DisplayConnection.h"

#include <X11/Xlib.h>

#include <utility>

#include "ScopedEnv.h"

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
