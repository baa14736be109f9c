#pragma once

// Whether the screen's next frame must be made. A frame that would show
// nothing new is not made at all: whatever changes what the screen shows
// asks for one (an input, a window change, a notice, a widget that changed,
// a job or a MIDI message), and an animation asks for each frame while it
// moves. Any thread may ask; the frame loop takes the request.
void RequestFrame();
// True once after any request since the last take.
bool TakeFrameRequest();
