#include "platform/os/WindowErrorGuard.h"

#include <atomic>

// Last: the X headers define many short names as macros.
#include <X11/Xlib.h>

namespace
{
std::atomic<unsigned long> sWindow{0};
std::atomic<bool> sGone{false};
std::atomic<XErrorHandler> sPrevious{nullptr};

int OnError(Display* display, XErrorEvent* error)
{
    if (cWindowErrorGuard::TakeError(error->resourceid, error->error_code))
        return 0;
    const XErrorHandler previous = sPrevious.load();
    return previous ? previous(display, error) : 0;
}

bool TakeHandler()
{
    sPrevious = XSetErrorHandler(&OnError);
    return true;
}
} // namespace

void cWindowErrorGuard::Watch(unsigned long window)
{
    sWindow = window;
    sGone = false;
    static const bool taken = TakeHandler();
    (void)taken;
}

void cWindowErrorGuard::NoteDestroyed(unsigned long window)
{
    if (window != 0 && window == sWindow.load())
        sGone = true;
}

bool cWindowErrorGuard::IsGone() { return sGone.load(); }

// A window id the program made is never wrong while the window lives: an
// error that it names no window, or no drawable, says it was destroyed.
bool cWindowErrorGuard::TakeError(unsigned long resource, int errorCode)
{
    if (resource == 0 || resource != sWindow.load())
        return false;
    if (errorCode == BadWindow || errorCode == BadDrawable)
        sGone = true;
    return sGone.load();
}
