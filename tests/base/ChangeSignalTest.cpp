#include <gtest/gtest.h>

#include <thread>

#include "base/ChangeSignal.h"
#include "base/FrameRequest.h"

namespace
{
struct cListener
{
    int calls = 0;
    void Changed() { ++calls; }
};

// A raise on any thread asks for a frame; the frame's delivery calls each
// listener once for all the raises before it, and nothing where none came.
TEST(ChangeSignalTest, ARaiseOnAnyThreadAsksAFrameAndIsDeliveredOnceToEachListener)
{
    cChangeSignal signal;
    cListener first, second;
    signal.Listen(cDelegate(&first, &cListener::Changed));
    signal.Listen(cDelegate(&second, &cListener::Changed));
    TakeFrameRequest();

    std::thread([&] {
        signal.Raise();
        signal.Raise();
    }).join();
    EXPECT_TRUE(TakeFrameRequest());
    EXPECT_EQ(signal.GetCount(), 2u);
    DeliverChangeSignals();
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);

    DeliverChangeSignals();
    EXPECT_EQ(first.calls, 1) << "delivered again without a raise";
    EXPECT_FALSE(TakeFrameRequest()) << "a delivery asked for a frame";

    signal.StopListening(&first);
    signal.Raise();
    DeliverChangeSignals();
    EXPECT_EQ(first.calls, 1) << "called after it stopped listening";
    EXPECT_EQ(second.calls, 2);
}
} // namespace
