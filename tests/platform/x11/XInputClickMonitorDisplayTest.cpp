/*
 * Sends synthetic clicks and pointer moves to an X display and checks which of them a click
 * monitor passes to its callback. Both tests post input through the fixture's poster and then run
 * the Qt event loop until the callback's count arrives, because the reports come back
 * asynchronously.
 */
#include "platform/x11/XInputClickMonitor.h"
#include "platform/x11/XTestInputPoster.h"
#include "support/TestDesktop.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

using Event = GlobalClickMonitor::Event;
using Button = InputEventPoster::Button;

class XInputClickMonitorOnDisplay : public testing::Test {
protected:
    void click(Button button)
    {
        ASSERT_TRUE(poster.pressButton(button, true, QPoint(20, 20)));
        ASSERT_TRUE(poster.pressButton(button, false, QPoint(20, 20)));
    }

    XTestInputPoster poster;
};

} // namespace

TEST_F(XInputClickMonitorOnDisplay, ReportsPressesOfItsButtonOnlyWhileRunning)
{
    KOLVI_REQUIRE(Display);
    for (const auto& [event, watched, other] : {std::tuple(Event::leftButtonDown, Button::left, Button::right),
                                                std::tuple(Event::rightButtonDown, Button::right, Button::left)}) {
        XInputClickMonitor monitor;
        int presses = 0;
        ASSERT_TRUE(monitor.start(event, [&] { ++presses; }));
        // The unwatched button goes first, so a press counted by mistake would already be in the
        // total when the watched one arrives, and the final check for 1 would fail.
        click(other);
        click(watched);
        ASSERT_TRUE(QTest::qWaitFor([&] { return presses == 1; }, 5000));

        // A second monitor witnesses the press that the stopped one must not see.
        XInputClickMonitor witness;
        int witnessed = 0;
        ASSERT_TRUE(witness.start(event, [&] { ++witnessed; }));
        monitor.stop();
        click(watched);
        ASSERT_TRUE(QTest::qWaitFor([&] { return witnessed == 1; }, 5000));
        // The witness may be told first, so whatever is still queued for the stopped monitor is
        // delivered before its count is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(presses, 1);
    }
}

TEST_F(XInputClickMonitorOnDisplay, ReportsPointerMotion)
{
    KOLVI_REQUIRE(Display);
    XInputClickMonitor monitor;
    int moves = 0;
    ASSERT_TRUE(monitor.start(Event::pointerMoved, [&] { ++moves; }));
    ASSERT_TRUE(poster.movePointer(QPoint(300, 200)));
    ASSERT_TRUE(poster.movePointer(QPoint(320, 210)));
    // Two moves were posted; the minimum leaves room for further motion on the display.
    ASSERT_TRUE(QTest::qWaitFor([&] { return moves >= 2; }, 5000));
}
