#pragma once

#include "base/Random.h"

// The generators the sound draws from, as one value: a render saves it,
// seeds it as at start-up and puts it back whole, so a generator added here
// is never left out of a render's known state. Only the thread that renders
// draws from them; the program's shared generator (gRandom) stays the main
// thread's, so the two never race.
struct cSoundRandom
{
    cRandom noise; // the noise oscillators
    cRandom lfo;   // the LFOs' random shapes
};

extern cSoundRandom gSoundRandom;
