#pragma once

#include <string>

struct _XDisplay;

// A connection of the trial's own to its display, opened at its first use
// with the cookie of the display's authority file, closed with it.
class cDisplayConnection
{
public:
    cDisplayConnection(std::string display, std::string authority);
    ~cDisplayConnection();
    cDisplayConnection(const cDisplayConnection&) = delete;
    cDisplayConnection& operator=(const cDisplayConnection&) = delete;

    // The connection, opened now if it was not; null when the display could
    // not be reached.
    _XDisplay* Open();
    // The connection once opened; null before.
    _XDisplay* Opened() const { return mConnection; }

private:
    const std::string mDisplayName;
    const std::string mAuthority;
    _XDisplay* mConnection = nullptr;
};
