/*
 * Checks the recording pill's time text, its place on the screen and the life of its stop action.
 * Time is a fake clock, so the entry on the next turn and the delayed take-down after a hide can
 * be stepped to the millisecond. Showing stores the stop action and resets the time; hiding first
 * withdraws the pill and only later removes its window and the action, and a new show can come in
 * between.
 */
#include "overlay/panels/YorbTranscriptionPillController.h"
#include "overlay/panels/YorbTranscriptionPillView.h"
#include "support/FakeClock.h"
#include "ui/OwnWindow.h"
#include "ui/PlainButton.h"
#include "ui/ScreenLocator.h"

#include <QScreen>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;
using Pill = YorbTranscriptionPillController;

namespace {

TEST(TranscriptionPillElapsed, WholeSecondsAsMinutesUnderAnHourThenHours)
{
    // Fractions are cut, not rounded, so 59.9 stays at 0:59. 3661 is 3600 + 60 + 1 and reads
    // 1:01:01, with minutes padded once there are hours. A negative time shows as 0:00.
    const QList<std::pair<double, QString>> cases{
        {0, "0:00"},       {59.9, "0:59"},    {61, "1:01"},        {3599, "59:59"},
        {3600, "1:00:00"}, {3661, "1:01:01"}, {36000, "10:00:00"}, {-1, "0:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(YorbTranscriptionPillState::elapsedText(seconds), text) << seconds;
}

class TranscriptionPillTest : public ::testing::Test {
protected:
    test::FakeClock clock;
    Pill pill{clock};
    int stops = 0;
    // Counts its calls, so a test can tell the first stop action from one that replaced it.
    std::function<void()> onStop = [this] { ++stops; };
};

TEST_F(TranscriptionPillTest, ShowsAtTheTopCentreOfTheMainScreenWithoutTakingTheKeyboard)
{
    // Set to something other than zero, so that the reset done by show() can be seen below.
    pill.state().setElapsed(42);
    pill.show(onStop);
    OwnWindow* panel = pill.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    QScreen* screen = ScreenLocator::mainScreen();
    ASSERT_NE(screen, nullptr);
    const QRect full = screen->geometry();
    // 170 is half the pill's width of 340: on a screen 1280 wide starting at 0 its left edge is
    // 640 - 170 = 470. The height comes from the available area, which keeps it below a top bar.
    EXPECT_EQ(panel->geometry(),
              QRect(full.x() + full.width() / 2 - 170, screen->availableGeometry().top() + 4, 340, 76));
    // The time starts from 0:00, and the pill enters on the next turn.
    EXPECT_EQ(pill.state().elapsedText(), "0:00");
    EXPECT_FALSE(pill.state().isPresented());
    // An advance of 0 ms runs what was scheduled for the next turn without letting time pass.
    clock.advance(0ms);
    EXPECT_TRUE(pill.state().isPresented());
}

TEST_F(TranscriptionPillTest, TheStopButtonCallsTheStopActionUntilTheHideHasTakenThePillDown)
{
    pill.show(onStop);
    clock.advance(0ms);
    pill.view()->stopButton()->click();
    EXPECT_EQ(stops, 1);
    // The button itself does not hide the pill.
    EXPECT_TRUE(pill.state().isPresented());

    pill.hide();
    EXPECT_FALSE(pill.state().isPresented());
    // The two steps pin the take-down at exactly 300 ms: the window is still there at 299 and gone
    // one millisecond later.
    clock.advance(299ms);
    EXPECT_TRUE(pill.panel()->isVisible());
    clock.advance(1ms);
    EXPECT_FALSE(pill.panel()->isVisible());
    // The button object outlives the hide, but its click finds no action any more, so the count
    // stays at 1.
    pill.view()->stopButton()->click();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(pill.hasStopAction());
}

TEST_F(TranscriptionPillTest, AShowSoonAfterAHideKeepsThePillAndItsNewStopAction)
{
    pill.show(onStop);
    clock.advance(0ms);
    pill.hide();
    // 200 ms is inside the 300 ms before the take-down, so that take-down is still pending when
    // the pill is shown again.
    clock.advance(200ms);
    int newStops = 0;
    pill.show([&] { ++newStops; });
    // Runs well past the moment of the old take-down, which must neither hide the pill nor clear
    // the new action.
    clock.advance(1s);
    EXPECT_TRUE(pill.panel()->isVisible());
    EXPECT_TRUE(pill.state().isPresented());
    pill.pressStop();
    EXPECT_EQ(newStops, 1);
    EXPECT_EQ(stops, 0);
}

TEST_F(TranscriptionPillTest, AShowWhilePresentedResetsTheTimeAndReplacesTheStopAction)
{
    pill.show(onStop);
    clock.advance(0ms);
    pill.state().setElapsed(75);
    int newStops = 0;
    pill.show([&] { ++newStops; });
    // Checked without advancing the clock: a pill already on screen stays presented and does not
    // enter again.
    EXPECT_TRUE(pill.state().isPresented());
    EXPECT_EQ(pill.state().elapsedText(), "0:00");
    pill.pressStop();
    EXPECT_EQ(newStops, 1);
    EXPECT_EQ(stops, 0);
}

} // namespace
