#include "platform/os/Window.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/Clock.h"
#include "platform/os/MessageBox.h"
#include "platform/os/OsEventHandler.h"
#include "platform/os/WindowCloseWatch.h"
#include "platform/os/WindowErrorGuard.h"

// Last: the X headers define many short names as macros.
#include <SDL_syswm.h>

namespace
{
void SetContextAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0);
    // The renderer draws with fixed-function OpenGL 1.1.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

void ShowContextFailure(const char* format, cOsWindow* owner)
{
    char text[160];
    std::snprintf(text, sizeof text, format, errno);
    std::fprintf(stderr, "%s\n", SDL_GetError());
    ShowMessageBox("Quilwright", text, eMessageBoxIcon::kWarning, owner);
}

void DispatchMouseButton(const SDL_MouseButtonEvent& event, bool down, double seconds, cOsEventHandler& handler)
{
    if (event.button != SDL_BUTTON_LEFT && event.button != SDL_BUTTON_RIGHT)
        return;
    const cOsEventHandler::eMouseButton button = event.button == SDL_BUTTON_LEFT ? cOsEventHandler::kMouseLeft
                                                                                 : cOsEventHandler::kMouseRight;
    handler.OnMouseButton(button, down, event.clicks, float(event.x), float(event.y), seconds);
}

// The X server's time of an event, when it has one of its own: an event
// another client sent carries whatever time that client wrote.
bool ServerTime(const XEvent& event, uint32_t* milliseconds)
{
    if (event.xany.send_event)
        return false;
    switch (event.type)
    {
    case ButtonPress:
    case ButtonRelease:
        *milliseconds = uint32_t(event.xbutton.time);
        return true;
    case MotionNotify:
        *milliseconds = uint32_t(event.xmotion.time);
        return true;
    case KeyPress:
    case KeyRelease:
        *milliseconds = uint32_t(event.xkey.time);
        return true;
    case EnterNotify:
    case LeaveNotify:
        *milliseconds = uint32_t(event.xcrossing.time);
        return true;
    case PropertyNotify:
        *milliseconds = uint32_t(event.xproperty.time);
        return true;
    default:
        return false;
    }
}

// One line for each close asked, however many events carry it: a desktop's
// close comes as a window close and a quit together.
void ReportClose(const SDL_Event& event, bool& reported)
{
    const bool windowClose = event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE;
    if (reported || (!windowClose && event.type != SDL_QUIT))
        return;
    std::fprintf(stderr,
                 windowClose ? "Quilwright: the desktop asked to close the window\n" : "Quilwright: asked to quit\n");
    reported = true;
}

void DispatchWindowEvent(const SDL_WindowEvent& event, cOsEventHandler& handler)
{
    switch (event.event)
    {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        handler.OnClientSizeChanged(event.data1, event.data2);
        handler.OnContentLost();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        handler.OnFocusLost();
        handler.OnContentLost();
        break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        handler.OnContentLost();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        handler.OnCloseRequested();
        break;
    default:
        break;
    }
}
} // namespace

cOsWindow::cOsWindow() = default;

cOsWindow::~cOsWindow() { Destroy(); }

bool cOsWindow::Create(const char* title, int clientWidth, int clientHeight, bool resizable)
{
    // The video system and the OpenGL driver stay loaded until the process
    // ends: unloading the driver loses allocations it never frees. The video
    // system is started once, not once a window: SDL counts its starts in a
    // byte, and the 256th would start it afresh, destroying every window.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    SetContextAttributes();
    // Without OpenGL the window still opens, so the context failure can be
    // reported the program's own way.
    mGLAvailable = SDL_GL_LoadLibrary(nullptr) == 0;
    Uint32 flags = mGLAvailable ? SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN : SDL_WINDOW_HIDDEN;
    if (resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    mWindow =
        SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, clientWidth, clientHeight, flags);
    // SDL stamps an event when it reads it from X, which a busy frame may
    // hold off; X's own events say when the input happened. They also say
    // when another program destroyed the window.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (mWindow && UsesX11() && SDL_GetWindowWMInfo(mWindow, &info))
    {
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        cWindowErrorGuard::Watch(info.info.x11.window);
        mGuarded = true;
    }
    return mWindow != nullptr;
}

bool cOsWindow::UsesX11()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0;
}

bool cOsWindow::IsGone() const { return mGuarded && cWindowErrorGuard::IsGone(); }

bool cOsWindow::CreateGLContext()
{
    mGLContext = mGLAvailable ? SDL_GL_CreateContext(mWindow) : nullptr;
    if (!mGLContext)
    {
        ShowContextFailure("Couldn't create OpenGL context (code %d)", this);
        return false;
    }
    if (SDL_GL_MakeCurrent(mWindow, mGLContext) != 0)
    {
        ShowContextFailure("Couldn't set current OpenGL context (code %d)", this);
        return false;
    }
    SDL_GL_SetSwapInterval(0);
    return true;
}

void cOsWindow::Destroy()
{
    mCloseWatch.reset();
    if (mGLContext)
    {
        SDL_GL_MakeCurrent(mWindow, nullptr);
        SDL_GL_DeleteContext(mGLContext);
        mGLContext = nullptr;
    }
    if (mWindow)
    {
        SDL_DestroyWindow(mWindow);
        mWindow = nullptr;
    }
}

// A window another program destroyed is neither shown nor hidden: SDL would
// wait for ever for the server to map or unmap it.
void cOsWindow::Show()
{
    if (IsGone())
        return;
    SDL_ShowWindow(mWindow);
    SDL_StartTextInput();
    StartCloseWatch();
}

// The watch ends first: SDL waits for the window's own unmapping, which the
// watch would otherwise take.
void cOsWindow::Hide()
{
    EndCloseWatch();
    if (mWindow && !IsGone())
        SDL_HideWindow(mWindow);
}

void cOsWindow::StartCloseWatch()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!mCloseWatch && UsesX11() && SDL_GetWindowWMInfo(mWindow, &info))
        mCloseWatch = std::make_unique<cWindowCloseWatch>(info.info.x11.display, info.info.x11.window);
}

// A close the watch took that the frame loop has not yet had is kept: the
// window leaves for another close, which the application may hold, and the
// next pump, once the window is back, hands this one over too.
void cOsWindow::EndCloseWatch()
{
    if (!mCloseWatch)
        return;
    mCloseWatch->Stop();
    mCloseTaken = mCloseWatch->TakeClose() || mCloseTaken;
    mCloseWatch.reset();
}

bool cOsWindow::SetIcon(const uint8_t* rgba, int width, int height)
{
    if (!mWindow || !rgba || width <= 0 || height <= 0)
    {
        SDL_SetError("No window or no icon image");
        return false;
    }
    // The surface only borrows the pixels: the window keeps its own copy.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, width * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return false;
    SDL_SetWindowIcon(mWindow, surface);
    SDL_FreeSurface(surface);
    return true;
}

void cOsWindow::SwapBuffers()
{
    if (!IsGone())
        SDL_GL_SwapWindow(mWindow);
}

void cOsWindow::CaptureMouse(bool capture) { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }

void cOsWindow::GetClientSize(int& width, int& height) const { SDL_GetWindowSize(mWindow, &width, &height); }

void cOsWindow::GetClientPosition(int& x, int& y) const { SDL_GetWindowPosition(mWindow, &x, &y); }

void cOsWindow::GetFrameBorders(int& left, int& top, int& right, int& bottom) const
{
    if (SDL_GetWindowBordersSize(mWindow, &top, &left, &bottom, &right) != 0)
        left = top = right = bottom = 0;
}

bool cOsWindow::GetWorkAreaEdges(int& right, int& bottom) const
{
    const int display = SDL_GetWindowDisplayIndex(mWindow);
    SDL_Rect area;
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &area) != 0)
        return false;
    right = area.x + area.w;
    bottom = area.y + area.h;
    return true;
}

void cOsWindow::SetClientRect(int x, int y, int width, int height)
{
    SDL_SetWindowPosition(mWindow, x, y);
    SDL_SetWindowSize(mWindow, width, height);
}

void cOsWindow::SetClientSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    SDL_SetWindowMinimumSize(mWindow, minWidth, minHeight);
    SDL_SetWindowMaximumSize(mWindow, maxWidth, maxHeight);
}

// A close the watch took comes after every event read before it: the input
// the user gave before closing is handled first, so a tap meant for the page
// never lands on what the close puts up (the question about changes that
// could not be saved).
bool cOsWindow::PumpEvents(cOsEventHandler& handler)
{
    // Taken before the events are read: the watch has read every event X sent
    // before the close into the queue as it looked for it.
    bool closeTaken = std::exchange(mCloseTaken, false);
    if (mCloseWatch && mCloseWatch->TakeClose())
        closeTaken = true;
    bool closeReported = false;
    bool any = closeTaken;
    SDL_Event event;
    // A close destroys the window; what follows it is not for this window.
    while (mWindow && SDL_PollEvent(&event))
    {
        if (event.type == SDL_SYSWMEVENT)
        {
            NoteServerEvent(event);
            continue;
        }
        any = true;
        ReportClose(event, closeReported);
        switch (event.type)
        {
        case SDL_QUIT:
            handler.OnCloseRequested();
            break;
        case SDL_WINDOWEVENT:
            DispatchWindowEvent(event.window, handler);
            break;
        case SDL_MOUSEMOTION:
            handler.OnMouseMove(float(event.motion.x), float(event.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            DispatchMouseButton(event.button, event.type == SDL_MOUSEBUTTONDOWN, ButtonSeconds(event.button.timestamp),
                                handler);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            handler.OnKey(event.type == SDL_KEYDOWN, event.key.keysym.scancode, event.key.keysym.sym);
            break;
        case SDL_TEXTINPUT:
            handler.OnText(event.text.text);
            break;
        default:
            break;
        }
        // X's time is for the event SDL made of X's, which comes next.
        mServerButtonSeconds.reset();
    }
    if (mWindow && IsGone())
        handler.OnWindowDestroyed();
    else if (closeTaken && mWindow)
        handler.OnCloseRequested();
    return any;
}

// X hands SDL each event just after SDL hands it to us as a window-system
// message; every time X gives tightens the server clock's guess.
void cOsWindow::NoteServerEvent(const SDL_Event& event)
{
    mServerButtonSeconds.reset();
    const SDL_SysWMmsg* message = event.syswm.msg;
    if (!message || message->subsystem != SDL_SYSWM_X11)
        return;
    if (message->msg.x11.event.type == DestroyNotify)
        cWindowErrorGuard::NoteDestroyed(message->msg.x11.event.xdestroywindow.window);
    uint32_t milliseconds = 0;
    if (!ServerTime(message->msg.x11.event, &milliseconds))
        return;
    const double seconds = mServerClock.ToProgramSeconds(milliseconds, GetSeconds());
    const int type = message->msg.x11.event.type;
    if (type == ButtonPress || type == ButtonRelease)
        mServerButtonSeconds = seconds;
}

// When a button changed: X's time where there is one, else SDL's stamp.
double cOsWindow::ButtonSeconds(uint32_t sdlStamp)
{
    if (mServerButtonSeconds)
        return *mServerButtonSeconds;
    // SDL's clock read before the program's: a thread held between the two
    // reads makes a press later than it was, never earlier.
    const uint32_t nowTicks = SDL_GetTicks();
    return SdlStampToProgramSeconds(sdlStamp, nowTicks, GetSeconds());
}

const char* cOsWindow::GetLastError() { return SDL_GetError(); }
