/*
 * Drives the watchdog on a fake clock, so that 90 seconds pass without waiting and the last
 * millisecond before the deadline can be told from the deadline itself.
 */
#include "companion/state/VoiceStateWatchdog.h"

#include "support/FakeClock.h"

#include <gtest/gtest.h>

namespace kolvi {
namespace {

using namespace std::chrono_literals;

TEST(VoiceStateWatchdogTest, FiresOnce90SecondsAfterTheLastArmAndNeverWhenCancelled)
{
    test::FakeClock clock;
    int fired = 0;
    VoiceStateWatchdog watchdog(clock);
    QObject::connect(&watchdog, &VoiceStateWatchdog::fired, [&] { ++fired; });

    watchdog.arm();
    clock.advance(60s);
    watchdog.arm(); // progress postpones it
    // Armed again at 60 s, it is due at 150 s; this stops at 149.999 s.
    clock.advance(89999ms);
    EXPECT_EQ(fired, 0);
    clock.advance(1ms);
    EXPECT_EQ(fired, 1);
    clock.advance(200s);
    EXPECT_EQ(fired, 1);

    watchdog.arm();
    watchdog.cancel(); // paused while the user does a step, however long
    clock.advance(1000s);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(watchdog.isArmed());
}

} // namespace
} // namespace kolvi
