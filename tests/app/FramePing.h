#pragma once

#include <cstdint>
#include <string>

#include "DisplayConnection.h"

// The program's frames told from outside, as a window manager tells that a
// window still answers: a ping (_NET_WM_PING) sent to the program's window
// is answered by SDL's event pump, which only the frame loop runs, to the
// root window, where this connection reads the answer. The program reads
// its connection on other threads too (the close watch, every 50 ms), so
// that its connection has been read tells nothing of its frames; an answer
// tells that the frame loop has taken every event sent before the ping.
// One connection to the trial's display, opened at the first ping.
class cFramePing
{
public:
    cFramePing(std::string display, std::string authority);
    cFramePing(const cFramePing&) = delete;
    cFramePing& operator=(const cFramePing&) = delete;

    // A ping to the window (xdotool's decimal id): its number, or 0 when the
    // display could not be reached.
    uint32_t Send(const std::string& window);
    // Whether that ping has been answered; reads the answers that have come,
    // without waiting for more.
    bool Answered(uint32_t ping);

private:
    bool Open();

    cDisplayConnection mConnection;
    unsigned long mProtocols = 0;
    unsigned long mPing = 0;
    unsigned long mRoot = 0;
    uint32_t mSent = 0;
    uint32_t mAnswered = 0;
};
