#include "base/FrameRequest.h"

#include <atomic>

namespace
{
// The first frame is always made.
std::atomic<bool> sRequested{true};
} // namespace

void RequestFrame() { sRequested.store(true, std::memory_order_release); }

bool TakeFrameRequest() { return sRequested.exchange(false, std::memory_order_acq_rel); }
