#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/os/Window.h"

// A test program opens and closes the program's window hundreds of times in
// one process. SDL counts the starts of its video system in a byte: starting
// it for each window wrapped the count after 255 windows, and the next
// window started video afresh, destroying every window still open.
TEST(WindowTest, AWindowStaysOpenWhileHundredsOfOthersOpenAndClose)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    cOsWindow kept;
    ASSERT_TRUE(kept.Create("kept", 64, 64, false)) << cOsWindow::GetLastError();
    ASSERT_TRUE(kept.CreateGLContext()) << cOsWindow::GetLastError();
    for (int i = 0; i < 300; ++i)
    {
        cOsWindow other;
        ASSERT_TRUE(other.Create("other", 64, 64, false)) << "window " << i << ": " << cOsWindow::GetLastError();
    }
    EXPECT_NE(SDL_GetWindowID(kept.GetSdlWindow()), 0u) << SDL_GetError();
}
