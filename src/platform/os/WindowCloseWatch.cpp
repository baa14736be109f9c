#include "platform/os/WindowCloseWatch.h"

#include <cstdio>

#include "base/Thread.h"

// Last: the X headers define many short names as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
// Often enough that a close looks taken at once, seldom enough to cost
// nothing while the program idles.
constexpr uint32_t kWatchMilliseconds = 50;

struct cWatchedWindow
{
    Window window;
    Atom protocols;
    Atom deleteWindow;
};

Bool IsCloseMessage(Display*, XEvent* event, XPointer watched)
{
    const auto* w = reinterpret_cast<const cWatchedWindow*>(watched);
    return event->type == ClientMessage && event->xclient.window == w->window &&
           event->xclient.message_type == w->protocols && event->xclient.format == 32 &&
           Atom(event->xclient.data.l[0]) == w->deleteWindow;
}

Bool IsUnmapOf(Display*, XEvent* event, XPointer watched)
{
    return event->type == UnmapNotify &&
           event->xunmap.window == reinterpret_cast<const cWatchedWindow*>(watched)->window;
}

// The unmapping this causes is not left for SDL to read: it would take it for
// the user minimising the window, and read late, after the window was shown
// again for a close the application held, it would think the window hidden.
void TakeOffScreen(Display* display, cWatchedWindow& watched, int screen)
{
    XWithdrawWindow(display, watched.window, screen);
    XSync(display, False);
    XEvent unmapped;
    XCheckIfEvent(display, &unmapped, &IsUnmapOf, reinterpret_cast<XPointer>(&watched));
}
} // namespace

cWindowCloseWatch::cWindowCloseWatch(_XDisplay* display, unsigned long window)
    : mDisplay(display)
    , mWindow(window)
    , mProtocols(XInternAtom(display, "WM_PROTOCOLS", False))
    , mDeleteWindow(XInternAtom(display, "WM_DELETE_WINDOW", False))
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) != 0)
        mScreen = XScreenNumberOfScreen(attributes.screen);
    mThread = std::thread(&cWindowCloseWatch::Run, this);
}

cWindowCloseWatch::~cWindowCloseWatch() { Stop(); }

void cWindowCloseWatch::Stop()
{
    mStop = true;
    if (mThread.joinable())
        mThread.join();
}

// Xlib locks the connection around each call, so the frame loop's own
// reading goes on beside this; only the close messages are taken from it.
void cWindowCloseWatch::Run()
{
    SetThreadName("CloseWatch");
    cWatchedWindow watched = {mWindow, mProtocols, mDeleteWindow};
    while (!mStop.load())
    {
        XEvent message;
        if (XCheckIfEvent(mDisplay, &message, &IsCloseMessage, reinterpret_cast<XPointer>(&watched)))
        {
            TakeOffScreen(mDisplay, watched, mScreen);
            std::fprintf(stderr, "Quilwright: the desktop asked to close the window: it has left the screen, and the "
                                 "program closes at its next frame\n");
            mClosed = true;
        }
        Sleep(kWatchMilliseconds);
    }
}
