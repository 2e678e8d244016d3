#include "platform/x11/XInputClickMonitor.h"
#include "platform/x11/XTestInputPoster.h"
#include "support/TestDesktop.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;

TEST(XInputClickMonitorOnDisplay, ReportsLeftPressesOnlyWhileRunning)
{
    KOLVI_REQUIRE(Display);
    XInputClickMonitor monitor;
    XTestInputPoster poster;
    int presses = 0;
    ASSERT_TRUE(monitor.start([&] { ++presses; }));

    const auto click = [&](InputEventPoster::Button button) {
        ASSERT_TRUE(poster.pressButton(button, true, QPoint(20, 20)));
        ASSERT_TRUE(poster.pressButton(button, false, QPoint(20, 20)));
    };
    click(InputEventPoster::Button::right);
    click(InputEventPoster::Button::left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return presses == 1; }, 5000));

    // A second monitor witnesses the press that the stopped one must not see.
    XInputClickMonitor witness;
    int witnessed = 0;
    ASSERT_TRUE(witness.start([&] { ++witnessed; }));
    monitor.stop();
    click(InputEventPoster::Button::left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return witnessed == 1; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(presses, 1);
}
