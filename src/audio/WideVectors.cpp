#include "audio/WideVectors.h"

#include <atomic>

namespace
{
std::atomic<bool> gAllowed{true};
}

// The feature flags are read once at start-up, before main; asking costs a
// load and a test, with no lock, so the audio thread may ask every block.
bool HasWideVectors() { return gAllowed.load(std::memory_order_relaxed) && __builtin_cpu_supports("avx2"); }

void AllowWideVectors(bool allow) { gAllowed.store(allow, std::memory_order_relaxed); }
