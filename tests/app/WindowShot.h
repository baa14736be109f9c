#pragma once

#include <memory>
#include <string>

#include "DisplayConnection.h"
#include "Screenshot.h"

// Screenshots of a window of the trial's display, read by a connection of
// the trial's own straight into memory: no tool is started for a shot, which
// a trial takes after nearly every input. Where the display shares memory
// with the trial (the server on this machine) the pixels come through one
// segment of shared memory, kept from shot to shot, rather than over the
// connection: a shot then costs the reading of the window's pixels and
// nothing more. One connection, opened at the first shot.
class cWindowShot
{
public:
    cWindowShot(std::string display, std::string authority);
    ~cWindowShot();
    cWindowShot(const cWindowShot&) = delete;
    cWindowShot& operator=(const cWindowShot&) = delete;

    // What the window (xdotool's decimal id) shows, as the display holds it;
    // empty when the display, the window or its pixels could not be reached
    // (the window gone, or not on the screen whole).
    cScreenshot Take(const std::string& window);

private:
    struct cShared;

    cDisplayConnection mConnection;
    std::unique_ptr<cShared> mShared;
    bool mSharing = true;
};
