#pragma once

// Another program may destroy the program's X window: a tool that destroys
// windows does, where the desktop's close asks the program instead. Each
// later request on the window meets an error, and Xlib's answer to an error
// is to end the process at once, the changes unkept; where no request meets
// one, the program runs on with no window and its project held. The guard
// takes an error that says the watched window no longer exists as the news
// that it is gone, and each later error about it as nothing: the frame
// loop closes the program as for a close that cannot ask. Any other error
// goes where it went before (SDL's handler, then Xlib's). Any thread: Xlib
// calls the handler on the thread that reads the error.
class cWindowErrorGuard
{
public:
    // Watches the window (an X window id); the guard takes Xlib's error
    // handler at the first call and keeps it for the process.
    static void Watch(unsigned long window);
    // The window's own destruction, as its DestroyNotify tells it.
    static void NoteDestroyed(unsigned long window);
    // Whether the watched window is gone.
    static bool IsGone();
    // Whether an error about the resource with the X error code is the
    // guard's, which then ends there; the handler's choice.
    static bool TakeError(unsigned long resource, int errorCode);
};
