#pragma once

#include <string>

#include "DisplayConnection.h"

// The windows of the trial's display looked up by their title, by a
// connection of the trial's own: a look is a walk of the window tree, no
// tool started, so a trial waiting for a window to show may look again
// within milliseconds (xdotool's own wait looks twice a second). One
// connection, opened at the first look.
class cWindowSearch
{
public:
    cWindowSearch(std::string display, std::string authority);
    cWindowSearch(const cWindowSearch&) = delete;
    cWindowSearch& operator=(const cWindowSearch&) = delete;

    // A window on the screen (viewable: it and every window above it
    // mapped) whose title holds the text, as xdotool's decimal id; empty
    // when none shows now or the display could not be reached.
    std::string FindShown(const std::string& title);

private:
    cDisplayConnection mConnection;
};
