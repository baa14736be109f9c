#include "base/ChangeSignal.h"

#include <algorithm>

#include "base/FrameRequest.h"

namespace
{
// Every signal of the program; they are made before main and live as long.
std::vector<cChangeSignal*>& Signals()
{
    static std::vector<cChangeSignal*> signals;
    return signals;
}
} // namespace

cChangeSignal::cChangeSignal() { Signals().push_back(this); }

cChangeSignal::~cChangeSignal()
{
    std::vector<cChangeSignal*>& signals = Signals();
    signals.erase(std::remove(signals.begin(), signals.end(), this), signals.end());
}

// The count goes up before the request, so the frame that takes the request
// sees the count and the value written before it.
void cChangeSignal::Raise()
{
    mCount.fetch_add(1, std::memory_order_acq_rel);
    RequestFrame();
}

void cChangeSignal::Listen(const cDelegate& listener) { mListeners.push_back(listener); }

void cChangeSignal::StopListening(const void* object)
{
    mListeners.erase(std::remove_if(mListeners.begin(), mListeners.end(),
                                    [object](const cDelegate& listener) { return listener.IsBoundTo(object); }),
                     mListeners.end());
}

void cChangeSignal::DeliverAll()
{
    for (cChangeSignal* signal : Signals())
        signal->Deliver();
}

// A listener may stop listening while it is called: the ones called are a
// copy of those listening when the delivery began.
void cChangeSignal::Deliver()
{
    const uint32_t count = GetCount();
    if (count == mDelivered)
        return;
    mDelivered = count;
    const std::vector<cDelegate> listeners = mListeners;
    for (const cDelegate& listener : listeners)
        listener.Invoke();
}
