#pragma once

#include <cstdint>

// When input happened, on the program clock (base/Clock), from the stamp the
// window system put on it: a frame held off by a busy machine reads events
// long after they happened, and a double tap is told by how far apart its
// taps were made, not read.
//
// The window server stamps events with a millisecond clock of its own, which
// wraps at 2^32 and may stand anywhere beside ours (another machine's). As
// no event is read before it happened, the smallest gap seen between the
// reading and the stamp is the best guess of where the server's clock
// stands; the guess only ever tightens. Main thread only.
class cServerEventClock
{
public:
    // An event stamped at serverMilliseconds, read now (program seconds).
    double ToProgramSeconds(uint32_t serverMilliseconds, double now);

private:
    bool mStarted = false;
    uint32_t mLastStamp = 0;
    double mLastServerSeconds = 0.0; // the stamp counted on past its wraps
    double mOffset = 0.0;            // program seconds less server seconds
};

// An event stamped by SDL when it took the event from the window system:
// SDL's millisecond ticks at the stamp and now, and the program clock now.
double SdlStampToProgramSeconds(uint32_t stampTicks, uint32_t nowTicks, double now);
