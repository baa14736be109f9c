#pragma once

#include <sys/types.h>

#include <string>

class cVirtualDisplay;

// A window manager on a trial's display, as a user's desktop has one: it
// frames the program's window, maps it when the program shows it and lets
// it go when the program, or its close watch, takes it off the screen. A
// trial's display has none otherwise, and there the window's maps and
// unmaps reach the server directly. Ready once it has claimed the screen;
// it ends with the trial, or with the test program should that be killed.
class cWindowManager
{
public:
    explicit cWindowManager(const cVirtualDisplay& display);
    ~cWindowManager();
    cWindowManager(const cWindowManager&) = delete;
    cWindowManager& operator=(const cWindowManager&) = delete;

    // Empty once it manages the display; else why it does not.
    const std::string& Error() const { return mError; }

private:
    void Start(const cVirtualDisplay& display);
    void WaitUntilItClaimsTheScreen(const cVirtualDisplay& display);

    // Where it keeps its cache and looks for its settings: none of the user's.
    const std::string mHome;
    pid_t mPid = -1;
    std::string mError;
};
