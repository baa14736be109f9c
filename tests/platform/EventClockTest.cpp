#include <gtest/gtest.h>

#include "platform/EventClock.h"

namespace
{
// The X server's milliseconds run 5000 s behind the program clock here; the
// program reads events when a frame comes to them.
constexpr double kServerBehind = 5000.0;

double Server(uint32_t milliseconds) { return double(milliseconds) * 0.001 + kServerBehind; }

// A double click made 120 ms apart and read together half a second later
// keeps its spacing, placed when it was made once one event has come in
// at once.
TEST(EventClockTest, ServerStampsKeepTheirSpacingHoweverLateTheyAreRead)
{
    cServerEventClock clock;
    EXPECT_DOUBLE_EQ(clock.ToProgramSeconds(1000, Server(1000)), Server(1000)) << "read at once";
    const double read = Server(1620);
    const double first = clock.ToProgramSeconds(1500, read);
    const double second = clock.ToProgramSeconds(1620, read);
    EXPECT_NEAR(first, Server(1500), 1e-9);
    EXPECT_NEAR(second - first, 0.12, 1e-9);
}

// Until an event is read at once, the best guess is the reading itself;
// each event read sooner after its stamp moves the guess, never later ones.
TEST(EventClockTest, TheGuessOfTheServersClockOnlyTightens)
{
    cServerEventClock clock;
    EXPECT_DOUBLE_EQ(clock.ToProgramSeconds(2000, Server(2000) + 0.3), Server(2000) + 0.3);
    EXPECT_NEAR(clock.ToProgramSeconds(2100, Server(2100) + 0.05), Server(2100) + 0.05, 1e-9);
    EXPECT_NEAR(clock.ToProgramSeconds(2200, Server(2200) + 0.4), Server(2200) + 0.05, 1e-9) << "read late";
    EXPECT_NEAR(clock.ToProgramSeconds(2300, Server(2300)), Server(2300), 1e-9);
}

// The server's milliseconds wrap at 2^32 (every 49.7 days).
TEST(EventClockTest, AServerStampCarriesOverTheWrap)
{
    cServerEventClock clock;
    const double before = clock.ToProgramSeconds(0xffffff00u, 100.0);
    const double after = clock.ToProgramSeconds(0x64u, 100.356);
    EXPECT_NEAR(after - before, 0.356, 1e-9);
}

// SDL's stamp is its tick count when it took the event; its age says how
// long ago that was, across SDL's own wrap too. A stamp ahead of the ticks
// is taken as now.
TEST(EventClockTest, AnSdlStampIsPlacedByItsAge)
{
    const struct
    {
        uint32_t stamp, now;
        double seconds;
    } cases[] = {
        {1000, 1000, 50.0},
        {1000, 1500, 49.5},
        {0xfffffe0cu, 0x1f4u, 49.0}, // 1000 ms across the wrap
        {1500, 1000, 50.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(SdlStampToProgramSeconds(c.stamp, c.now, 50.0), c.seconds, 1e-9) << c.stamp << " at " << c.now;
}
} // namespace
