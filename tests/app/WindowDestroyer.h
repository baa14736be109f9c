#pragma once

#include <string>

// What a tool that destroys windows does, where the desktop's close asks the
// program: the window (xdotool's decimal id) destroyed by a client of the
// trial's display. False when the display or the window could not be
// reached.
bool DestroyWindowFromOutside(const std::string& display, const std::string& authority, const std::string& window);

// The keyboard's focus to no window and the pointer to the screen's far
// corner, which the program's window does not reach, as when the user is at
// another window. False when the display could not be reached.
bool MoveFocusAndPointerOff(const std::string& display, const std::string& authority);
