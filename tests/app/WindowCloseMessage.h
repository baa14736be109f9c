#pragma once

#include <string>

// What a desktop's close button sends a window: the window manager's
// WM_DELETE_WINDOW message, here from a client of the trial's display. The
// window is xdotool's decimal id. False when the display or the window
// could not be reached.
bool SendWindowCloseMessage(const std::string& display, const std::string& authority, const std::string& window);
