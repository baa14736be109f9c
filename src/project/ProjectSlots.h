#pragma once

#include <cstdint>

#include "base/GenString.h"

class cInstrument;
class cMixer;

// The project's operations on the 16 instrument slots. Slot 0 holds the
// mixing desk, whose mixer takes every other instrument's outputs in slot
// order. Slot changes are made under the audio manager's lock, so the mixer
// never renders a half-changed table.

// Flags of StopAllInstruments before renders and project changes.
constexpr uint32_t kStopAllForChange = 1;

// Puts the instrument (or none) into the slot 0..15, keeping the mixer's
// inputs in slot order. The previous instrument is returned, or destroyed
// when deleteOld is set (null is returned then). A slot outside 0..15 changes
// nothing and returns null.
cInstrument* SetInstrumentSlot(cInstrument* instrument, int32_t slot, bool deleteOld);
// The mixer of the instrument in slot 0 when its package is "Mixer".
cMixer* GetMixer();
// Every instrument's notes off, with the flags.
void StopAllInstruments(uint32_t flags);
// A reset event posted into every instrument's ring, clearing effect and
// filter state when the audio thread drains it; a full ring drops it. From
// any thread, while the engine plays.
void ResetAllInstrumentModules();
// Not posted: for a render that owns the engine (the device outputs off,
// the render's thread the only one that runs the modules), every
// instrument's module handles an all-notes-off and a reset at once, on the
// caller's thread, so no full ring can leave a module as live play left it.
void RestartAllInstrumentModulesDirectly();
// A track for every instrument whose group has none.
void CreateMissingInstrumentTracks();
// Whether any instrument package still uses the sample file.
bool IsSampleInUseByProject(const cGenString& path);
