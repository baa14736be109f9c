#pragma once
#include <cstdint>

// The engine's one policy on denormal floats, which cost the processor
// dearly in decaying tails (filters, reverbs, delays, envelope followers):
// every thread that renders audio runs with them flushed to zero, inputs and
// results alike. The audio thread sets the mode for good; a job that renders
// (a mixdown, a resample, an effect render) holds a cScopedFlushDenormals
// for the length of its render. So no loop carries a guard of its own:
// where the design asks a feedback or filter loop to add and subtract 1e-18
// so that denormals vanish, the flush is what makes them vanish.

// Sets the mode on the calling thread for good: the audio thread's.
void FlushDenormalsToZero();
bool AreDenormalsFlushed();

// Sets it for the life of a render on a thread that does other work too (a
// job thread); the thread's previous mode comes back after.
class cScopedFlushDenormals
{
public:
    cScopedFlushDenormals();
    ~cScopedFlushDenormals();
    cScopedFlushDenormals(const cScopedFlushDenormals&) = delete;
    cScopedFlushDenormals& operator=(const cScopedFlushDenormals&) = delete;

private:
    uint64_t mSaved;
};
