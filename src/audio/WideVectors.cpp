#include "audio/WideVectors.h"

// The feature flags are read once at start-up, before main; asking costs a
// load and a test, with no lock, so the audio thread may ask every block.
bool HasWideVectors() { return __builtin_cpu_supports("avx2"); }
