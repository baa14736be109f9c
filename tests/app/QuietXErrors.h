#pragma once

#include <X11/Xlib.h>

// Xlib's error handler is the process's, and its own ends the process: a
// window gone meanwhile (the program ended) must fail a trial's request, not
// end the test program. The handler is ours only while a call lasts.
class cQuietXErrors
{
public:
    cQuietXErrors() : mPrevious(XSetErrorHandler(&Ignore)) {}
    ~cQuietXErrors() { XSetErrorHandler(mPrevious); }
    cQuietXErrors(const cQuietXErrors&) = delete;
    cQuietXErrors& operator=(const cQuietXErrors&) = delete;

private:
    static int Ignore(Display*, XErrorEvent*) { return 0; }

    int (*mPrevious)(Display*, XErrorEvent*);
};
