#pragma once

#include <atomic>
#include <thread>

struct _XDisplay;

// Takes a desktop's close request (WM_DELETE_WINDOW) for the program's X
// window off the connection on a thread of its own, and takes the window off
// the screen at once. The frame loop reads events only between frames, and a
// software-rendered frame can last seconds on a loaded machine: the close
// would wait for it with the window on screen. The frame loop learns of the
// close at its next frame and closes the program as for any other.
//
// The window must be mapped while the watch runs, and nothing else may map
// or unmap it meanwhile: the window's owner ends the watch before it hides
// or shows the window itself.
class cWindowCloseWatch
{
public:
    // Xlib must have been made thread-safe (SDL's X11 driver does so).
    cWindowCloseWatch(_XDisplay* display, unsigned long window);
    ~cWindowCloseWatch();
    cWindowCloseWatch(const cWindowCloseWatch&) = delete;
    cWindowCloseWatch& operator=(const cWindowCloseWatch&) = delete;

    // Whether a close was taken since the last call.
    bool TakeClose() { return mClosed.exchange(false); }
    // Ends the watch; a close it took stays to be taken.
    void Stop();

private:
    void Run();

    _XDisplay* mDisplay;
    unsigned long mWindow;
    unsigned long mProtocols;
    unsigned long mDeleteWindow;
    int mScreen = 0;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mClosed{false};
    std::thread mThread;
};
