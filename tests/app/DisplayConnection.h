#pragma once

#include <functional>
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

// Requests made on a connection of their own to the trial's display, opened
// with the cookie of its authority file, sent whole and closed. A window gone
// meanwhile (the program ended at once) is a failed request, not the end of
// the test program, which Xlib's own handler would make it. False when the
// display could not be reached or a request failed.
bool SendRequests(const std::string& display, const std::string& authority,
                  const std::function<void(_XDisplay*)>& requests);
