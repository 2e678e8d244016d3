/*
 * Runs the shortcut monitor on its real X11 key listener and key grab and checks what it publishes
 * when a test keyboard presses keys. The presses go through the X server and come back as events
 * in the Qt loop, so a test presses first and then calls settle() to collect the published words.
 * The debounce runs on the fake clock, while waiting for events takes real time.
 */
#include "core/YorbDebugLog.h"
#include "platform/x11/XGrabHotKey.h"
#include "platform/x11/XInputKeyListener.h"
#include "shortcuts/GlobalPushToTalkShortcutMonitor.h"
#include "support/FakeClock.h"
#include "support/TestDesktop.h"
#include "support/fixtures/XTestKeyboard.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <X11/keysym.h>

using namespace kolvi;
using namespace std::chrono_literals;
using Transition = PoclaPushToTalkShortcut::ShortcutTransition;

// GoogleTest finds this function through the namespace of its argument, which for QStringList is
// the global one, so it can't move into the unnamed namespace below. It is inline because another
// test file defines the same function.
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{' << list.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace {

// The monitor on the real X11 sources with a fake clock, its publications as short words.
struct MonitorOnDisplay : ::testing::Test {
    QTemporaryDir logFolder;
    test::FakeClock clock;
    YorbDebugLog log{logFolder.path(), clock};
    QStringList console;
    QStringList published;
    std::unique_ptr<GlobalPushToTalkShortcutMonitor> monitor;
    test::XTestKeyboard keyboard;

    void SetUp() override
    {
        // Comes before the sources are made, since both need an X display.
        KOLVI_REQUIRE(Display);
        // The listener is given T as its only ordinary key; the chords made of modifiers alone
        // need no entry in the set.
        monitor = std::make_unique<GlobalPushToTalkShortcutMonitor>(GlobalPushToTalkShortcutMonitor::Dependencies{
            std::make_unique<XInputKeyListener>(QSet<quint32>{PoclaPushToTalkShortcut::textInputKeysym}),
            std::make_unique<XGrabHotKey>(), &clock, &log, [this](const QString& line) { console << line; }});
        auto word = [](const char* chord, Transition t) {
            return QLatin1String(chord) + (t == Transition::pressed ? QLatin1Char('+') : QLatin1Char('-'));
        };
        QObject::connect(monitor.get(), &GlobalPushToTalkShortcutMonitor::shortcutTransitionPublisher,
                         [this, word](Transition t) { published << word("talk", t); });
        QObject::connect(monitor.get(), &GlobalPushToTalkShortcutMonitor::dictationShortcutTransitionPublisher,
                         [this, word](Transition t) { published << word("dict", t); });
        QObject::connect(monitor.get(), &GlobalPushToTalkShortcutMonitor::textInputShortcutPublisher,
                         [this] { published << QStringLiteral("text"); });
        // Started after the connections are made, so that no publication is missed.
        monitor->startMonitoring();
    }

    // Waits until expectedCount publications are there, then a little longer for any extra one.
    QStringList settle(qsizetype expectedCount)
    {
        (void)QTest::qWaitFor([&] { return published.size() >= expectedCount; }, 5000);
        // Reached after a timeout as well: the list is then returned too short, and the caller's
        // comparison fails showing the words that did come.
        QTest::qWait(250);
        return published;
    }
};

} // namespace

TEST_F(MonitorOnDisplay, EveryChordChangeIsPublishedOnce)
{
    // Both sources have to be running before any key is pressed, or a failed start would look like
    // a lost chord.
    EXPECT_TRUE(console.contains(QStringLiteral("🎹 XInput raw key listener started")));
    EXPECT_TRUE(console.contains(QStringLiteral("🎹 Text input key grab: register=0 handler=0")));

    keyboard.press(XK_Control_L);
    keyboard.press(XK_Alt_L);
    keyboard.press(XK_Shift_L); // Ctrl+Alt+Shift: neither chord
    keyboard.release(XK_Alt_L); // Ctrl+Shift
    // Ctrl alone is left, which ends dictation.
    keyboard.release(XK_Shift_L);
    // The right Alt key forms the chord as the left one does: Ctrl is still down, so this gives
    // the second "talk+".
    keyboard.press(XK_Alt_R);
    // Losing Ctrl ends the chord, so the release of Alt after it publishes nothing.
    keyboard.release(XK_Control_L);
    keyboard.release(XK_Alt_R);
    EXPECT_EQ(settle(6), (QStringList{"talk+", "talk-", "dict+", "dict-", "talk+", "talk-"}));
}

TEST_F(MonitorOnDisplay, TextInputChordFiresOncePerPressAndIsDebounced)
{
    keyboard.press(XK_Super_L);
    keyboard.press(XK_Control_L);
    keyboard.tap({XK_t}); // seen by both the listener and the hot-key grab
    EXPECT_EQ(settle(1), QStringList{"text"});

    clock.advance(300ms);
    keyboard.tap({XK_t});
    // One word is there already, so the wait for the count ends at once and the extra 250 ms is
    // what would catch a press that slipped through the debounce.
    EXPECT_EQ(settle(1), QStringList{"text"});

    // 300 + 200 = 500 ms after the accepted press; the dropped one in between hasn't restarted the
    // time.
    clock.advance(200ms);
    keyboard.tap({XK_t});
    EXPECT_EQ(settle(2), (QStringList{"text", "text"}));

    // Far past the debounce, so only the added Shift can keep the next press from firing.
    clock.advance(1s);
    keyboard.press(XK_Shift_L);
    keyboard.tap({XK_t}); // Super+Ctrl+Shift+T is no chord
    keyboard.release(XK_Shift_L);
    keyboard.release(XK_Control_L);
    keyboard.release(XK_Super_L);
    EXPECT_EQ(settle(2), (QStringList{"text", "text"}));
}

TEST_F(MonitorOnDisplay, TheFocusedWindowStillGetsItsKeys)
{
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit.hasFocus(); }, 5000));

    keyboard.tap({XK_a});
    keyboard.press(XK_Control_L);
    keyboard.press(XK_Alt_L);
    keyboard.release(XK_Alt_L);
    keyboard.release(XK_Control_L);
    // Shift held with b types a capital, so the text "aB" shows that letters arrive both before
    // and after the chord and that the chord itself types nothing.
    keyboard.tap({XK_Shift_L, XK_b});
    EXPECT_EQ(settle(2), (QStringList{"talk+", "talk-"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit.text() == QStringLiteral("aB"); }, 5000))
        << edit.text().toStdString();
}

TEST_F(MonitorOnDisplay, StoppedWhileHeldReportsTheChordOnlyWhenFormedAnew)
{
    keyboard.press(XK_Control_L);
    keyboard.press(XK_Alt_L);
    EXPECT_EQ(settle(1), QStringList{"talk+"});
    monitor->stopMonitoring();
    EXPECT_FALSE(monitor->isShortcutCurrentlyPressed());

    // Ctrl and Alt are still down here, and the restarted monitor doesn't report a chord that was
    // formed before it started.
    monitor->startMonitoring();
    keyboard.release(XK_Alt_L);
    keyboard.press(XK_Alt_L);
    keyboard.release(XK_Alt_L);
    keyboard.release(XK_Control_L);
    // The first "talk+" is from before the stop. The Alt release right after the restart gives no
    // word, as the stop cleared the pressed state; the new press and release give the other two.
    EXPECT_EQ(settle(3), (QStringList{"talk+", "talk+", "talk-"}));
}
