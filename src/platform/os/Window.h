#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/EventClock.h"

struct SDL_Window;
union SDL_Event;
class cOsEventHandler;
class cWindowCloseWatch;

// The program's one window with its OpenGL context: double-buffered RGBA
// with 24 colour and 16 depth bits, no vertical sync (the frame loop paces
// itself).
class cOsWindow
{
public:
    cOsWindow();
    ~cOsWindow();
    cOsWindow(const cOsWindow&) = delete;
    cOsWindow& operator=(const cOsWindow&) = delete;

    // Creates the window hidden, with a client area of the given size.
    bool Create(const char* title, int clientWidth, int clientHeight, bool resizable);
    // Creates the context and makes it current; on failure a warning box
    // says why.
    bool CreateGLContext();
    void Destroy();

    // Shows the window; on X, a close request is then taken off the screen
    // at once even while a frame holds the frame loop.
    void Show();
    // Takes the window off the screen; it stays until destroyed.
    void Hide();
    // Sets the icon the window system shows for the window, from straight-alpha
    // RGBA bytes, top row first; one image serves every size it is shown at.
    bool SetIcon(const uint8_t* rgba, int width, int height);
    void SwapBuffers();
    void CaptureMouse(bool capture);

    void GetClientSize(int& width, int& height) const;
    void GetClientPosition(int& x, int& y) const;
    // Frame thickness on each side; 0 where the window system cannot say.
    void GetFrameBorders(int& left, int& top, int& right, int& bottom) const;
    // Right and bottom edges of the usable area of the window's display.
    bool GetWorkAreaEdges(int& right, int& bottom) const;
    void SetClientRect(int x, int y, int width, int height);
    void SetClientSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight);

    // Hands every waiting event to the handler in the order they came, a
    // close taken while the frame loop was busy after the events before it;
    // returns when none is left, true when any came.
    bool PumpEvents(cOsEventHandler& handler);

    SDL_Window* GetSdlWindow() const { return mWindow; }
    // Another program destroyed the window (on X): it can show nothing more.
    bool IsGone() const;

    // The window system's reason for the latest failure.
    static const char* GetLastError();

private:
    static bool UsesX11();
    void NoteServerEvent(const SDL_Event& event);
    void StartCloseWatch();
    void EndCloseWatch();
    double ButtonSeconds(uint32_t sdlStamp);

    bool mGLAvailable = false;
    SDL_Window* mWindow = nullptr;
    void* mGLContext = nullptr;
    // The window error guard watches this window.
    bool mGuarded = false;
    std::unique_ptr<cWindowCloseWatch> mCloseWatch;
    // A close the watch took before it ended, for the next PumpEvents.
    bool mCloseTaken = false;
    cServerEventClock mServerClock;
    // The window server's time of the button event SDL hands over next.
    std::optional<double> mServerButtonSeconds;
};
