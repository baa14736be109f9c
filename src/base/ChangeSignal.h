#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "base/Delegate.h"

// A value the screen shows that can change without an input (the record
// quantize a song load sets on the job thread, the tempo an event sets on the
// audio thread): its model raises the value's signal where it changes, which
// asks for a frame (base/FrameRequest.h), and the widgets that show it take
// the new value when that frame is made, not by comparing the model with a
// copy while they draw. The frame takes the raised signals before anything
// is drawn (DeliverChangeSignals, from cWidgetManager::Draw) and calls each
// one's listeners on the main thread, once for any number of raises since.
// A signal is a global of its model's; it lives as long as the program.
class cChangeSignal
{
public:
    cChangeSignal();
    ~cChangeSignal();
    cChangeSignal(const cChangeSignal&) = delete;
    cChangeSignal& operator=(const cChangeSignal&) = delete;

    // Any thread, once the value is written: counts the change and asks for
    // a frame. Never waits nor allocates (the audio thread raises).
    void Raise();
    // How many times it was raised.
    uint32_t GetCount() const { return mCount.load(std::memory_order_acquire); }

    // Main thread. The listener is called with no arguments at each delivery
    // after a raise; a listener takes the value as it is when it listens.
    void Listen(const cDelegate& listener);
    // Every listener bound to the object.
    void StopListening(const void* object);

    // Main thread: calls the listeners of each signal raised since the last
    // delivery. Asks for no frame: a raise did.
    static void DeliverAll();

private:
    void Deliver();

    std::atomic<uint32_t> mCount{0};
    uint32_t mDelivered = 0;
    std::vector<cDelegate> mListeners;
};

inline void DeliverChangeSignals() { cChangeSignal::DeliverAll(); }
