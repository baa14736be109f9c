#pragma once

// Whether the screen's next frame must be made. The frame loop updates the
// application every frame, but a frame that would show nothing new is not
// drawn at all (cQuilwrightApplication::Render): whatever changes what the
// screen shows asks for one. What asks:
// - every event the window gives (cPlatformShell), every input the input
//   manager takes, and a frame that presented something new, once more, so
//   what moved without asking is seen to stop;
// - a widget that changes: its flags, its children, the modal layers, and
//   setters that change what it shows without them (a status message);
// - every animation, for each frame while it moves (a fade, a slide, a
//   fling, a held peak, a message's time, the blink while something shows
//   it, whatever counts while a finger is down), and a widget that shows
//   what another thread changes without telling it, each frame it is drawn;
// - the engine: the mixer while anything sounds, a tail decays or a meter
//   falls, and once more at rest; a module that handled an event; a MIDI
//   message; a job that ended; the song's clock (app/TransportWatch.h).
// - a model where a value a screen shows changes without an input, through
//   the value's signal (base/ChangeSignal.h): the record quantize, the
//   editors' grid and the tempo; a widget that keeps its text takes the
//   value in that frame.
// Any thread may ask; the frame loop takes the request.
void RequestFrame();
// True once after any request since the last take.
bool TakeFrameRequest();
