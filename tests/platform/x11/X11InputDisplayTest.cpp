#include "platform/x11/KeyModifierFlags.h"
#include "platform/x11/X11FrontWindow.h"
#include "platform/x11/XGrabHotKey.h"
#include "platform/x11/XInputKeyListener.h"
#include "platform/x11/XInputRawKeys.h"
#include "platform/x11/XTestKeystrokePoster.h"
#include "support/FakeClock.h"
#include "support/TestDesktop.h"
#include "support/fixtures/XTestKeyboard.h"

#include <QClipboard>
#include <QFuture>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent>
#include <gtest/gtest.h>

#include <X11/keysym.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

constexpr quint64 superCtrl = KeyModifierFlags::super | KeyModifierFlags::control;

// A line edit of this process with keyboard focus, counting the Ctrl+V presses it receives.
struct FocusedLineEdit : QObject {
    QLineEdit edit;
    int controlVPresses = 0;
    int otherModifierVPresses = 0;

    FocusedLineEdit()
    {
        edit.installEventFilter(this);
        edit.show();
        edit.activateWindow();
        edit.setFocus();
    }
    bool focused()
    {
        return QTest::qWaitFor([this] { return edit.hasFocus(); }, 5000);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_V) {
            const Qt::KeyboardModifiers modifiers = static_cast<QKeyEvent*>(event)->modifiers();
            (modifiers == Qt::ControlModifier ? controlVPresses : otherModifierVPresses)++;
        }
        return false;
    }
};

} // namespace

TEST(XGrabHotKeyOnDisplay, FiresOncePerPressWhateverTheLockState)
{
    KOLVI_REQUIRE(Display);
    XGrabHotKey hotKey;
    ASSERT_EQ(hotKey.registerHotKey(XK_t, superCtrl).registerStatus, 0);
    QSignalSpy pressed(&hotKey, &HotKeySource::hotKeyPressed);
    test::XTestKeyboard keyboard;

    keyboard.tap({XK_Super_L, XK_Control_L, XK_t});
    ASSERT_TRUE(pressed.wait(5000));

    // Caps Lock on: the lock variant of the grab takes it.
    keyboard.tap({XK_Caps_Lock});
    keyboard.tap({XK_Super_L, XK_Control_L, XK_t});
    EXPECT_TRUE(QTest::qWaitFor([&] { return pressed.count() == 2; }, 5000));
    keyboard.tap({XK_Caps_Lock});

    // A key held down that goes down again (auto-repeat) is the same press.
    keyboard.press(XK_Super_L);
    keyboard.press(XK_Control_L);
    keyboard.press(XK_t);
    keyboard.press(XK_t);
    keyboard.release(XK_t);
    keyboard.release(XK_Control_L);
    keyboard.release(XK_Super_L);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pressed.count() == 3; }, 5000));
    QTest::qWait(300);
    EXPECT_EQ(pressed.count(), 3);

    // Without the grab the combination goes to nobody here.
    hotKey.unregisterHotKey();
    EXPECT_FALSE(hotKey.isRegistered());
    keyboard.tap({XK_Super_L, XK_Control_L, XK_t});
    QTest::qWait(300);
    EXPECT_EQ(pressed.count(), 3);
}

TEST(XGrabHotKeyOnDisplay, ACombinationHeldByAnotherClientReportsBadAccess)
{
    KOLVI_REQUIRE(Display);
    XGrabHotKey first;
    XGrabHotKey second;
    ASSERT_EQ(first.registerHotKey(XK_t, superCtrl).registerStatus, 0);
    const HotKeySource::Registration clash = second.registerHotKey(XK_t, superCtrl);
    EXPECT_EQ(clash.registerStatus, 10); // BadAccess
    EXPECT_EQ(clash.handlerStatus, 0);
    EXPECT_FALSE(second.isRegistered());
    first.unregisterHotKey();
    EXPECT_EQ(second.registerHotKey(XK_t, superCtrl).registerStatus, 0);
}

TEST(XInputKeyListenerOnDisplay, ReportsModifiersAndWatchedKeysOnly)
{
    KOLVI_REQUIRE(Display);
    // The permission check asks from a worker thread while a listener runs on this one.
    QFuture<bool> asked = QtConcurrent::run(&XInputRawKeys::displaySupportsRawEvents);
    XInputKeyListener listener({XK_t});
    ASSERT_TRUE(listener.start());
    asked.waitForFinished(); // a test, not the program's GUI thread
    EXPECT_TRUE(asked.result());
    std::vector<quint64> flags;
    std::vector<std::pair<quint32, bool>> keys;
    QObject::connect(&listener, &KeyEventSource::flagsChanged, [&](quint64 value) { flags.push_back(value); });
    QObject::connect(&listener, &KeyEventSource::keyDown, [&](quint32 keysym, quint32, quint64 value, bool repeat) {
        keys.emplace_back(keysym, repeat), flags.push_back(value);
    });
    test::XTestKeyboard keyboard;
    const auto seen = [&](size_t count) { return QTest::qWaitFor([&] { return flags.size() == count; }, 5000); };

    keyboard.tap({XK_t}); // typed alone: no listener needs it, none is told
    // Modifiers pressed together, faster than the listener can start listening to other keys.
    keyboard.press(XK_Control_L);
    keyboard.press(XK_Alt_L);
    ASSERT_TRUE(seen(2));
    keyboard.tap({XK_a}); // not watched: never reported
    keyboard.press(XK_t);
    keyboard.press(XK_t); // held: auto-repeat
    keyboard.release(XK_t);
    keyboard.release(XK_Alt_L);
    keyboard.press(XK_Super_R);
    keyboard.press(XK_Shift_R);
    keyboard.release(XK_Shift_R);
    keyboard.release(XK_Super_R);
    keyboard.release(XK_Control_L);
    keyboard.tap({XK_t});
    keyboard.press(XK_Shift_L); // after the last t: once it is seen, that t was too, or never

    using F = std::vector<quint64>;
    const quint64 ctrl = KeyModifierFlags::control;
    const quint64 alt = KeyModifierFlags::option;
    const quint64 super = KeyModifierFlags::super;
    const quint64 shift = KeyModifierFlags::shift;
    const F expected{ctrl,         ctrl | alt, ctrl | alt, ctrl | alt, ctrl, ctrl | super, ctrl | super | shift,
                     ctrl | super, ctrl,       0,          shift};
    EXPECT_TRUE(seen(expected.size()));
    EXPECT_EQ(flags, expected);
    EXPECT_EQ(keys, (std::vector<std::pair<quint32, bool>>{{XK_t, false}, {XK_t, true}}));
    keyboard.release(XK_Shift_L);
    ASSERT_TRUE(seen(expected.size() + 1));

    // Stopped, it reports nothing.
    listener.stop();
    keyboard.tap({XK_Control_L});
    QTest::qWait(200);
    EXPECT_EQ(flags.size(), expected.size() + 1);
}

TEST(XInputKeyListenerOnDisplay, StoppedFromItsOwnSlotItDeliversNothingMoreAndCanGoAtOnce)
{
    KOLVI_REQUIRE(Display);
    auto listener = std::make_unique<XInputKeyListener>(QSet<quint32>{XK_t});
    ASSERT_TRUE(listener->start());
    int delivered = 0;
    QObject::connect(listener.get(), &KeyEventSource::flagsChanged, [&] {
        ++delivered;
        listener->stop();
    });
    test::XTestKeyboard keyboard;
    // Three changes reach the connection together; the first slot stops the listener.
    keyboard.press(XK_Control_L);
    keyboard.press(XK_Alt_L);
    keyboard.press(XK_Shift_L);
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered > 0; }, 5000));
    listener.reset(); // before the connection it let go of has been deleted
    keyboard.release(XK_Shift_L);
    keyboard.release(XK_Alt_L);
    keyboard.release(XK_Control_L);
    QTest::qWait(200);
    EXPECT_EQ(delivered, 1);
}

TEST(XInputKeyListenerOnDisplay, ListenersShareOneConnectionAndStopOnTheirOwn)
{
    KOLVI_REQUIRE(Display);
    using Keys = std::vector<std::pair<quint32, quint64>>;
    struct Watcher {
        XInputKeyListener listener;
        Keys keys;
        std::vector<quint64> flags;
        explicit Watcher(QSet<quint32> keysyms) : listener(std::move(keysyms))
        {
            QObject::connect(&listener, &KeyEventSource::keyDown, [this](quint32 keysym, quint32, quint64 value, bool) {
                keys.emplace_back(keysym, value);
            });
            QObject::connect(&listener, &KeyEventSource::flagsChanged,
                             [this](quint64 value) { flags.push_back(value); });
        }
    };
    Watcher tWatcher({XK_t});
    Watcher everyKeyWatcher({KeyEventSource::everyKey});
    ASSERT_TRUE(tWatcher.listener.start());
    ASSERT_TRUE(everyKeyWatcher.listener.start());
    ASSERT_NE(tWatcher.listener.rawKeys(), nullptr);
    EXPECT_EQ(tWatcher.listener.rawKeys(), everyKeyWatcher.listener.rawKeys()) << "one X connection for both";
    test::XTestKeyboard keyboard;

    const quint64 ctrl = KeyModifierFlags::control;
    const quint64 shift = KeyModifierFlags::shift;
    keyboard.press(XK_Control_L);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tWatcher.flags.size() == 1; }, 5000));
    keyboard.tap({XK_t});
    keyboard.release(XK_Control_L);
    keyboard.tap({XK_a}); // typed alone: told to no one
    keyboard.press(XK_Shift_L);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tWatcher.flags.size() == 3; }, 5000));
    EXPECT_EQ(tWatcher.keys, (Keys{{XK_t, ctrl}}));
    EXPECT_EQ(everyKeyWatcher.keys, (Keys{{0, ctrl}}));
    EXPECT_EQ(tWatcher.flags, (std::vector<quint64>{ctrl, 0, shift}));
    EXPECT_EQ(everyKeyWatcher.flags, tWatcher.flags);

    // One stopping leaves the other listening, with the modifiers it saw still known.
    everyKeyWatcher.listener.stop();
    EXPECT_EQ(everyKeyWatcher.listener.rawKeys(), nullptr);
    keyboard.tap({XK_t});
    ASSERT_TRUE(QTest::qWaitFor([&] { return tWatcher.keys.size() == 2; }, 5000));
    EXPECT_EQ(tWatcher.keys.back(), (std::pair<quint32, quint64>{XK_t, shift}));
    EXPECT_EQ(everyKeyWatcher.keys.size(), 1u);

    // Started again, it joins the connection still open and learns the held Shift from it.
    ASSERT_TRUE(everyKeyWatcher.listener.start());
    EXPECT_EQ(everyKeyWatcher.listener.rawKeys(), tWatcher.listener.rawKeys());
    EXPECT_EQ(everyKeyWatcher.listener.currentFlags(), shift);
    keyboard.tap({XK_b});
    ASSERT_TRUE(QTest::qWaitFor([&] { return everyKeyWatcher.keys.size() == 2; }, 5000));
    EXPECT_EQ(everyKeyWatcher.keys.back(), (std::pair<quint32, quint64>{0, shift}));
    keyboard.release(XK_Shift_L);

    // Once both have stopped the connection goes; the next start opens a fresh one.
    const QPointer<const XInputRawKeys> shared = tWatcher.listener.rawKeys();
    tWatcher.listener.stop();
    EXPECT_FALSE(shared.isNull()) << "still read by the other listener";
    everyKeyWatcher.listener.stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shared.isNull(); }, 5000));
    ASSERT_TRUE(tWatcher.listener.start());
    EXPECT_NE(tWatcher.listener.rawKeys(), nullptr);
    EXPECT_EQ(tWatcher.listener.currentFlags(), 0u);
}

TEST(XInputKeyListenerOnDisplay, CapsLockStateFollowsTheLockKey)
{
    KOLVI_REQUIRE(Display);
    test::XTestKeyboard keyboard;
    keyboard.tap({XK_Caps_Lock}); // on before listening starts
    XInputKeyListener listener({XK_t});
    ASSERT_TRUE(listener.start());
    std::vector<quint64> pressFlags;
    QObject::connect(&listener, &KeyEventSource::keyDown,
                     [&](quint32, quint32, quint64 flags, bool) { pressFlags.push_back(flags); });

    keyboard.press(XK_Control_L);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.currentFlags() & KeyModifierFlags::control; }, 5000));
    keyboard.tap({XK_t});
    keyboard.tap({XK_Caps_Lock});
    keyboard.tap({XK_t});
    keyboard.tap({XK_Caps_Lock});
    keyboard.tap({XK_t});
    keyboard.release(XK_Control_L);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressFlags.size() == 3; }, 5000));
    const quint64 caps = KeyModifierFlags::capsLock;
    const quint64 ctrl = KeyModifierFlags::control;
    EXPECT_EQ(pressFlags, (std::vector<quint64>{caps | ctrl, ctrl, caps | ctrl}));

    // The lock key alone is told too, though no other key is listened to then.
    keyboard.tap({XK_Caps_Lock});
    EXPECT_TRUE(QTest::qWaitFor([&] { return listener.currentFlags() == 0; }, 5000));
}

// A key pressed together with a modifier, before the listener could listen to other keys, is told
// once the modifier is seen, and its device's own events of it after that continue it.
TEST(XInputKeyListenerOnDisplay, AKeyDownBeforeOtherKeysWereListenedToIsToldOnce)
{
    KOLVI_REQUIRE(Display);
    XInputKeyListener listener({XK_t});
    ASSERT_TRUE(listener.start());
    std::vector<std::pair<quint64, bool>> presses;
    QObject::connect(&listener, &KeyEventSource::keyDown,
                     [&](quint32, quint32, quint64 flags, bool repeat) { presses.emplace_back(flags, repeat); });
    test::XTestKeyboard keyboard;

    keyboard.press(XK_Control_L);
    keyboard.press(XK_t);
    const quint64 ctrl = KeyModifierFlags::control;
    ASSERT_TRUE(QTest::qWaitFor([&] { return presses.size() == 1; }, 5000));
    keyboard.press(XK_t); // auto-repeat of the same key
    keyboard.release(XK_t);
    keyboard.press(XK_t);
    keyboard.release(XK_t);
    keyboard.release(XK_Control_L);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.currentFlags() == 0; }, 5000));
    using P = std::vector<std::pair<quint64, bool>>;
    EXPECT_EQ(presses, (P{{ctrl, false}, {ctrl, true}, {ctrl, false}}));

    // Released while no modifier was held, it is no longer taken for held.
    keyboard.press(XK_Control_L);
    keyboard.press(XK_t);
    ASSERT_TRUE(QTest::qWaitFor([&] { return presses.size() == 4; }, 5000));
    keyboard.release(XK_Control_L);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.currentFlags() == 0; }, 5000));
    keyboard.release(XK_t);
    keyboard.press(XK_Control_L);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.currentFlags() == ctrl; }, 5000));
    keyboard.tap({XK_t});
    keyboard.release(XK_Control_L);
    ASSERT_TRUE(QTest::qWaitFor([&] { return presses.size() == 5; }, 5000));
    EXPECT_EQ(presses.back(), (std::pair<quint64, bool>{ctrl, false}));
}

TEST(XTestKeystrokePosterOnDisplay, PastesWithControlOnlyOnceHeldModifiersAreUp)
{
    KOLVI_REQUIRE(Display);
    FocusedLineEdit target;
    ASSERT_TRUE(target.focused());
    QGuiApplication::clipboard()->setText(QStringLiteral("first"));
    test::FakeClock clock;
    QStringList console;
    XTestKeystrokePoster poster(clock, [&](const QString& line) { console << line; });

    poster.postKeystroke(XK_v, KeyModifierFlags::control);
    ASSERT_TRUE(QTest::qWaitFor([&] { return target.edit.text() == QStringLiteral("first"); }, 5000));
    EXPECT_EQ(target.controlVPresses, 1);

    // The user still holds Alt: the keystroke waits for it rather than becoming Ctrl+Alt+V.
    test::XTestKeyboard user;
    user.press(XK_Alt_L);
    QGuiApplication::clipboard()->setText(QStringLiteral(" second"));
    poster.postKeystroke(XK_v, KeyModifierFlags::control);
    clock.advance(100ms);
    QTest::qWait(300);
    EXPECT_TRUE(poster.isWaiting());
    EXPECT_EQ(target.edit.text(), QStringLiteral("first"));
    user.release(XK_Alt_L);
    clock.advance(XTestKeystrokePoster::pollInterval);
    EXPECT_FALSE(poster.isWaiting());
    ASSERT_TRUE(QTest::qWaitFor([&] { return target.edit.text() == QStringLiteral("first second"); }, 5000));

    // Held past the limit: dropped, never posted with the extra modifier.
    user.press(XK_Shift_L);
    poster.postKeystroke(XK_v, KeyModifierFlags::control);
    clock.advance(XTestKeystrokePoster::maxWait);
    EXPECT_FALSE(poster.isWaiting());
    user.release(XK_Shift_L);
    QTest::qWait(300);
    EXPECT_EQ(target.edit.text(), QStringLiteral("first second"));
    EXPECT_EQ(target.controlVPresses, 2);
    EXPECT_EQ(target.otherModifierVPresses, 0);
    EXPECT_EQ(console,
              QStringList{QStringLiteral("⌨️ Synthetic keystroke dropped: modifiers still held after 3000 ms")});
}

TEST(X11FrontWindowOnDisplay, TheFocusedWindowNamesItsApplicationProcessAndWindow)
{
    KOLVI_REQUIRE(Display);
    FocusedLineEdit window;
    ASSERT_TRUE(window.focused());
    const std::optional<FrontApplication> front = X11FrontWindow().frontApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->processID, QCoreApplication::applicationPid());
    EXPECT_EQ(front->processID, X11FrontWindow().processId());
    EXPECT_NE(front->windowID, 0u);
    EXPECT_FALSE(front->name.isEmpty()) << "the window's class names the application";
}
