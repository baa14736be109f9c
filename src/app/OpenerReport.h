#pragma once

#include <cstdint>
#include <string>
#include <vector>

class cFontHandle;
class cGenString;
class cMainUI;
class cWidget;
struct sFailedOpen;
struct sRunningOpen;

// Says what becomes of each address handed to the desktop's opener (a folder
// from "Show File" or the file browser, the manual, a web page). While the
// opener runs, the status bar says it is at work. A failure is said with
// the address, to be opened by hand; the opener's own words (its name, its
// exit status) go to the error output only. The failure comes on the alert
// only where the user is still where they asked: nothing pressed since, the
// same layers on top and no alert up. Anywhere else an alert would come over
// a page the user has opened since and take a tap meant for it, so the
// failure goes to the status bar, which takes none: its line names a folder
// as the project page does and stands until it could be read, and a tap on
// it brings the alert with the whole address. Main thread, once a frame.
class cOpenerReport
{
public:
    void Update(cMainUI* ui);

private:
    // What the user has on screen and has done: the layers on top of the
    // root and of the main window, and the presses made so far.
    struct sPlace
    {
        const cWidget* rootTop = nullptr;
        int rootLayers = 0;
        const cWidget* windowTop = nullptr;
        int windowLayers = 0;
        uint32_t presses = 0;
        bool operator==(const sPlace&) const = default;
    };
    // An open seen running: where the user was then, and what the bar said
    // of it.
    struct sWatched
    {
        uint64_t serial;
        sPlace place;
        std::string atWork;
    };

    static sPlace PlaceOf(cMainUI* ui);
    void Watch(const sRunningOpen& open, const sPlace& here, cMainUI* ui);
    void Report(const sFailedOpen& failed, const sPlace& here, cMainUI* ui);
    // The watched ones no longer running, now that their failures are taken.
    void ForgetEnded(const std::vector<sRunningOpen>& running, cMainUI* ui);
    static void EndAtWork(const sWatched& watched, cMainUI* ui);

    std::vector<sWatched> mWatched;
};

// The alert's lines for an address that could not be opened: how to open it
// by hand above the address when each fits a line of the width; else the
// address whole where it can be, over both lines when it needs them, broken
// after a "/" where one fits.
void DescribeFailedOpen(const char* address, const cFontHandle& font, float width, cGenString& first,
                        cGenString& second);
