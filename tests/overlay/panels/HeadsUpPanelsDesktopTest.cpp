#include "agent/YorbAgentManager.h"

#include "app/FakeBackendAuthClient.h"
#include "core/AuthManager.h"
#include "core/YorbDebugLog.h"
#include "llm/ClaudeAPI.h"
#include "overlay/DesktopStandIn.h"
#include "overlay/panels/YorbLassoPanel.h"
#include "overlay/panels/YorbLassoView.h"
#include "overlay/panels/YorbOptionHoldMonitor.h"
#include "overlay/panels/YorbRegionFocusController.h"
#include "overlay/panels/YorbTextInputPanelController.h"
#include "overlay/panels/YorbTextInputView.h"
#include "overlay/panels/YorbTextInputWindow.h"
#include "overlay/panels/YorbVoiceStatusPillController.h"
#include "overlay/windows/CompanionOverlayState.h"
#include "platform/geometry/GlobalCoordinates.h"
#include "platform/x11/XGrabHotKey.h"
#include "platform/x11/XInputKeyListener.h"
#include "shortcuts/GlobalPushToTalkShortcutMonitor.h"
#include "support/FakeClock.h"
#include "support/QuietClaudeEnvironment.h"
#include "support/TestDesktop.h"
#include "support/fixtures/XTestKeyboard.h"
#include "ui/ScreenLocator.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

#include <X11/XF86keysym.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace kolvi;
using kolvi::test::DesktopStandIn;
using kolvi::test::showsDesktop;
using namespace std::chrono_literals;

namespace {

// Moves the real pointer through XTest and waits until the display reports it there.
class Pointer {
public:
    // Opens a connection of its own, separate from Qt's, which the destructor closes.
    Pointer() : m_display(XOpenDisplay(nullptr)) { }
    ~Pointer()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool moveTo(QPoint point)
    {
        // Screen -1 means the screen the pointer is on now, and the last argument is a delay of 0
        // ms.
        XTestFakeMotionEvent(m_display, -1, point.x(), point.y(), 0);
        // Without the sync the request could stay in Xlib's output buffer while the wait below
        // runs out.
        XSync(m_display, False);
        // The wait spins the event loop and gives false if Qt does not report exactly this point
        // within 3 s, so callers assert on the result.
        return QTest::qWaitFor([&] { return QCursor::pos() == point; }, 3000);
    }

private:
    Display* m_display;
};

// A key code the keyboard map leaves empty, given one key symbol for as long as this lives and
// pressed by key code, so the test needs no particular layout.
class SpareKey {
public:
    // Searches the key codes from the highest down and takes the first one with no symbol in any
    // column. If there is none, m_code stays 0 and isMapped() is false, which a test must check
    // before it calls tap().
    explicit SpareKey(KeySym keysym) : m_display(XOpenDisplay(nullptr))
    {
        int first = 0;
        int last = 0;
        XDisplayKeycodes(m_display, &first, &last);
        int perCode = 0;
        // The table is flat, with perCode symbols for each key code starting at first. With first
        // 8 and perCode 7, the symbols of code 10 begin at index (10 - 8) * 7 = 14.
        KeySym* map = XGetKeyboardMapping(m_display, KeyCode(first), last - first + 1, &perCode);
        for (int code = last; code >= first && !m_code; --code) {
            const KeySym* symbols = map + std::ptrdiff_t(code - first) * perCode;
            if (std::all_of(symbols, symbols + perCode, [](KeySym symbol) { return symbol == NoSymbol; }))
                m_code = code;
        }
        // Xlib allocated the table. Only the number in m_code is needed from here on.
        XFree(map);
        if (m_code)
            XChangeKeyboardMapping(m_display, m_code, 1, &keysym, 1);
        // Waits until the server has processed the new mapping, so that a tap sent afterwards
        // already carries the symbol.
        XSync(m_display, False);
    }
    ~SpareKey()
    {
        // The keyboard map belongs to the server and would outlast this connection, so the code is
        // emptied again for whoever looks for a spare key next.
        KeySym none = NoSymbol;
        if (m_code)
            XChangeKeyboardMapping(m_display, m_code, 1, &none, 1);
        XSync(m_display, False);
        XCloseDisplay(m_display);
    }
    bool isMapped() const { return m_code != 0; }
    void tap()
    {
        // Press and release go out back to back with no delay; the sync then makes sure the server
        // has handled both before tap() returns.
        XTestFakeKeyEvent(m_display, unsigned(m_code), True, CurrentTime);
        XTestFakeKeyEvent(m_display, unsigned(m_code), False, CurrentTime);
        XSync(m_display, False);
    }

private:
    Display* m_display;
    int m_code = 0;
};

// What the window tells the window manager about workspaces: its _NET_WM_STATE atoms by name and
// its _NET_WM_DESKTOP.
struct Workspaces {
    QStringList states;
    // Stays empty when the window has no such property or it does not hold exactly one value,
    // which is different from desktop 0.
    std::optional<quint32> desktop;
};

// Asks the server over Qt's own connection, which this function must not close. The two properties
// are read one after the other with the same helper, and one that cannot be read leaves its field
// empty.
Workspaces workspacesOf(const QWidget& window)
{
    Display* display = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
    // Calls read only if the request succeeded and returned 32-bit items. The type must match as
    // well: for a property of another type the server returns no items.
    const auto property = [&](const char* name, Atom type, auto&& read) {
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // The length of 64 counts 32-bit units, so at most 64 atoms or numbers come back. The
        // False after it leaves the property on the window.
        if (XGetWindowProperty(display, window.winId(), XInternAtom(display, name, False), 0, 64, False, type,
                               &actualType, &format, &count, &after, &data)
                == Success
            && data && format == 32)
            read(reinterpret_cast<const unsigned long*>(data), count);
        // Freed whether or not read was called, since Xlib can return a buffer that fails the
        // checks above. Nothing may keep a pointer into it, which is why the readers copy what
        // they need.
        if (data)
            XFree(data);
    };
    Workspaces found;
    property("_NET_WM_STATE", XA_ATOM, [&](const unsigned long* atoms, unsigned long count) {
        for (unsigned long i = 0; i < count; ++i) {
            // Xlib allocates the name, so it is copied into a QString before it is freed.
            char* name = XGetAtomName(display, atoms[i]);
            found.states << QString::fromLatin1(name);
            XFree(name);
        }
    });
    property("_NET_WM_DESKTOP", XA_CARDINAL, [&](const unsigned long* values, unsigned long count) {
        // With a 64-bit long, 0xFFFFFFFF arrives as 0xFFFFFFFFFFFFFFFF, and the cast cuts it back
        // to 0xFFFFFFFF.
        if (count == 1)
            found.desktop = quint32(values[0]); // Xlib hands 32-bit items over sign-extended in a long
    });
    return found;
}

// Kept with the test artifacts, once for each kind of desktop the suite runs this on.
void keep(const QImage& shot, const QString& name)
{
    // Only the value "1" counts as composited; an unset variable gives "shaped". The lasso shot is
    // then named region-focus-lasso-shaped.png, so runs on the two kinds of desktop do not
    // overwrite each other's images.
    const bool composited = qEnvironmentVariable("KOLVI_TEST_COMPOSITOR") == QLatin1String("1");
    QDir().mkpath(QStringLiteral(KOLVI_ARTIFACT_DIR));
    shot.save(QStringLiteral(KOLVI_ARTIFACT_DIR "/%1-%2.png").arg(name, composited ? "composited" : "shaped"));
}

QScreen* firstScreen()
{
    return QGuiApplication::screenAt(QPoint(10, 10));
}

// The gesture on the real keyboard and pointer, the monitor's and the trail's time on a fake clock,
// the capture replaced by one that records the region.
class RegionFocusOnDisplay : public ::testing::Test {
protected:
    test::FakeClock clock;
    CompanionOverlayState state;
    test::XTestKeyboard keyboard;
    Pointer pointer;
    QList<QRectF> captured;
    // The spies attach to state as they are constructed, so state has to be declared before them.
    QSignalSpy begun{&state, &CompanionOverlayState::regionFocusBeginRequested};
    QSignalSpy completed{&state, &CompanionOverlayState::regionFocusCompletionRequested};
    QSignalSpy abandoned{&state, &CompanionOverlayState::regionFocusAbandonRequested};
    std::unique_ptr<DesktopStandIn> desktop;
    // Declared last and therefore destroyed first, while the clock, the state and the list its
    // capture callback writes to still exist.
    std::unique_ptr<YorbRegionFocusController> controller;

    void SetUp() override
    {
        KOLVI_REQUIRE(Display);
        desktop = std::make_unique<DesktopStandIn>(firstScreen());
        desktop->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(desktop.get()));
        YorbRegionFocusController::Environment environment;
        // The region is taken by value, so the coroutine owns its copy. The fixed bytes it returns
        // are what the test later looks for in the completion signal.
        environment.capture = [this](QRectF region) -> QCoro::Task<Result<QByteArray>> {
            captured.append(region);
            co_return Result<QByteArray>::success(QByteArrayLiteral("jpeg"));
        };
        environment.showToast = [](const QString&, const QString&, const QString&) {};
        controller = std::make_unique<YorbRegionFocusController>(state, clock, std::move(environment));
        controller->start();
        // Without a running monitor the key presses would go unnoticed and each test would fail
        // later with a less clear message.
        ASSERT_TRUE(controller->optionHoldMonitor()->isMonitoring());
    }

    // Holds Alt alone for 0.3 s.
    void holdAlt()
    {
        keyboard.press(XK_Alt_L);
        // The key press travels through the X server, so the hold timer appears on the fake clock
        // a little later. Advancing before it is pending would not count towards the hold.
        ASSERT_TRUE(clock.waitForPending()) << "the hold was never noticed";
        clock.advance(300ms);
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller->lassoPanel() != nullptr; }, 3000));
        // The panel object exists before its window is on screen; pointer moves and screenshots
        // should wait for the window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->lassoPanel()));
    }
};

// Runs the whole gesture: hold, circle, look at the trail, release, capture. The trail has to be
// checked before Alt is released, because the release takes the lasso away.
TEST_F(RegionFocusOnDisplay, AltHoldWithPointerMotionHandsOverTheCircledRectangle)
{
    ASSERT_TRUE(pointer.moveTo({400, 300}));
    holdAlt();
    EXPECT_EQ(begun.count(), 1);
    // These points span x from 380 to 760 and y from 260 to 540, which is the box expected at the
    // end.
    const QList<QPoint> path{{400, 300}, {600, 260}, {760, 380}, {700, 520}, {480, 540}, {380, 420}, {410, 310}};
    for (const QPoint point : path) {
        ASSERT_TRUE(pointer.moveTo(point));
        // The trail is sampled by a timer on the fake clock, so each point needs its own advance
        // after the pointer has arrived there.
        clock.advance(16ms);
    }
    // The trail runs through the midpoints of the points it passed.
    const QPoint onTheCurve = (path[1] + path[2]) / 2;
    // The point looked at is ((600 + 760) / 2, (260 + 380) / 2) = (680, 320). The result of the
    // wait is dropped on purpose: the last shot is saved first and judged afterwards, so a failing
    // run leaves its image behind too.
    QImage shot;
    (void)QTest::qWaitFor(
        [&] {
            shot = firstScreen()->grabWindow(0).toImage();
            return !showsDesktop(shot, onTheCurve);
        },
        3000);
    keep(shot, QStringLiteral("region-focus-lasso"));
    EXPECT_FALSE(showsDesktop(shot, onTheCurve)) << "the trail is not drawn";
    EXPECT_TRUE(showsDesktop(shot, {1200, 800})) << "the lasso hides the desktop";

    keyboard.release(XK_Alt_L);
    // The closed panel shows that the release has been handled. Only then does advancing by
    // captureDelay reach the capture, which waits for the screen to be redrawn without the lasso.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->lassoPanel() == nullptr; }, 3000));
    clock.advance(YorbRegionFocusController::captureDelay);
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed.count() == 1; }, 3000));
    // The box starts at (380, 260) and is 380 wide and 280 high in Qt's coordinates. It is
    // converted first, because the controller reports global coordinates, and then grown by 10 on
    // each side.
    const QRectF circled = GlobalCoordinates::current().fromQt(QRectF(380, 260, 760 - 380, 540 - 260));
    ASSERT_EQ(captured.size(), 1);
    EXPECT_EQ(captured[0], circled.adjusted(-10, -10, 10, 10));
    EXPECT_EQ(completed[0][0].toByteArray(), "jpeg");
    EXPECT_EQ(abandoned.count(), 0);
}

// Escape must end the gesture while Alt is still down, and the later release must not start a
// capture.
TEST_F(RegionFocusOnDisplay, EscapeAbandonsTheGesture)
{
    ASSERT_TRUE(pointer.moveTo({400, 300}));
    holdAlt();
    // Escape is a real key event and goes to whichever window has the keyboard, so the lasso view
    // must have the focus first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->lassoView()->hasFocus(); }, 3000));
    ASSERT_TRUE(pointer.moveTo({600, 400}));
    clock.advance(16ms);
    keyboard.tap({XK_Escape});
    ASSERT_TRUE(QTest::qWaitFor([&] { return abandoned.count() == 1; }, 3000));
    EXPECT_EQ(controller->lassoPanel(), nullptr);
    keyboard.release(XK_Alt_L);
    // Nothing is expected to happen, so there is no condition to wait for. The real pause lets the
    // release arrive, and the fake 200 ms after it would run a capture had one been scheduled.
    QTest::qWait(200);
    clock.advance(200ms);
    EXPECT_TRUE(captured.isEmpty());
    EXPECT_EQ(completed.count(), 0);
}

// Alt held with any other key is a combination, never a hold: keypad keys, letters beyond ASCII
// and media keys spoil it as a letter does.
TEST_F(RegionFocusOnDisplay, AnyOtherKeyPressedWithAltIsNoHold)
{
    ASSERT_TRUE(pointer.moveTo({400, 300}));
    for (const KeySym keysym : {KeySym(XK_KP_1), KeySym(XK_adiaeresis), KeySym(XF86XK_AudioPlay)}) {
        SCOPED_TRACE(XKeysymToString(keysym));
        // Lives for one round of the loop, so its key code is emptied again before the next symbol
        // is mapped.
        SpareKey key(keysym);
        ASSERT_TRUE(key.isMapped());
        keyboard.press(XK_Alt_L);
        ASSERT_TRUE(clock.waitForPending()) << "the hold was never noticed";
        key.tap();
        // No pending timer means that the hold was cancelled by the key itself, not merely that it
        // has not fired yet.
        EXPECT_TRUE(QTest::qWaitFor([&] { return clock.pendingCount() == 0; }, 3000))
            << "the key did not spoil the hold";
        // Alt is still down here, so a hold that had survived would open the lasso now.
        clock.advance(300ms);
        keyboard.release(XK_Alt_L);
        EXPECT_EQ(controller->lassoPanel(), nullptr);
        // The spy counts over all rounds, so a gesture begun by an earlier key would show here as
        // well.
        EXPECT_EQ(begun.count(), 0);
    }
}

// Checks one point that the capsule must cover and one inside the window's frame but outside the
// capsule, where the desktop must remain visible.
TEST(PillOnDisplay, ShowsTheCapsuleAndNothingAroundIt)
{
    KOLVI_REQUIRE(Display);
    DesktopStandIn desktop(ScreenLocator::mainScreen());
    desktop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desktop));
    test::FakeClock clock;
    test::FakeBackendAuthClient client;
    AuthManager auth{client, std::nullopt, clock};
    ClaudeAPI claude{QString(), QStringLiteral("model"), test::quietClaudeEnvironment(clock)};
    YorbAgentManager agent{claude, auth, clock};
    CompanionOverlayState state;
    YorbVoiceStatusPillController pill{state, agent, clock};
    // The listening state brings the pill up; the fake second after it lets its entry run.
    state.setVoiceState(CompanionVoiceState::listening);
    state.setCurrentAudioPowerLevel(0.2);
    clock.advance(1s);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pill.panel()));
    const QRect frame = pill.panel()->geometry();
    QImage shot;
    // Both points are in global coordinates. In a frame 340 wide they lie at (170, 16) and (4, 50)
    // from its corner, and the corner is subtracted again below because the shot covers just the
    // frame.
    const QPoint capsule = frame.topLeft() + QPoint(frame.width() / 2, 16);
    const QPoint beside = frame.topLeft() + QPoint(4, 50);
    (void)QTest::qWaitFor(
        [&] {
            // Window 0 is the whole screen, so the shot contains what shows through behind the
            // pill. A grab of the pill's own window could not answer that.
            shot = pill.panel()->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
            // The compositor applies the window's shape a moment after it first draws.
            return !showsDesktop(shot, capsule - frame.topLeft()) && showsDesktop(shot, beside - frame.topLeft());
        },
        3000);
    keep(shot, QStringLiteral("voice-status-pill"));
    EXPECT_FALSE(showsDesktop(shot, capsule - frame.topLeft())) << "no capsule";
    EXPECT_TRUE(showsDesktop(shot, beside - frame.topLeft())) << "the pill's window hides the desktop";
}

// The heads-up windows belong to no workspace: they are on all of them, and never in the taskbar
// or the pager.
TEST(PillOnDisplay, ThePillAndTheTypingCardAreOnEveryWorkspace)
{
    KOLVI_REQUIRE(Display);
    test::FakeClock clock;
    test::FakeBackendAuthClient client;
    AuthManager auth{client, std::nullopt, clock};
    ClaudeAPI claude{QString(), QStringLiteral("model"), test::quietClaudeEnvironment(clock)};
    YorbAgentManager agent{claude, auth, clock};
    CompanionOverlayState state;
    YorbVoiceStatusPillController pill{state, agent, clock};
    state.setVoiceState(CompanionVoiceState::listening);
    clock.advance(1s);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pill.panel()));
    YorbTextInputWindow card;
    card.setGeometry(200, 200, 400, 120);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));

    // Both pointers are cast to the same base type, as the elements of a braced list in a
    // range-for must agree.
    for (const QWidget* window : {static_cast<const QWidget*>(pill.panel()), static_cast<const QWidget*>(&card)}) {
        SCOPED_TRACE(window->objectName().toStdString());
        const Workspaces found = workspacesOf(*window);
        for (const char* state : {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
            EXPECT_TRUE(found.states.contains(QLatin1String(state)))
                << state << " in " << found.states.join(' ').toStdString();
        // The workspace hints share one property with the state Qt sets for a window that stays on
        // top, so writing them must add to the list and not replace it.
        EXPECT_TRUE(found.states.contains(QLatin1String("_NET_WM_STATE_ABOVE"))) << "Qt's own states are kept";
        // In the window manager hints this value means all desktops. An absent property fails too,
        // as an empty optional equals no number.
        EXPECT_EQ(found.desktop, 0xFFFFFFFFu);
    }
}

// The typed-request panel on the display: the key chord opens it, typing goes into it, Return
// sends, and the keyboard returns to the window the user was typing in.
TEST(TypedPanelOnDisplay, TheChordOpensItAndReturnSendsWhatWasTyped)
{
    KOLVI_REQUIRE(Display);
    QTemporaryDir logFolder;
    test::FakeClock clock;
    YorbDebugLog log{logFolder.path(), clock};
    // An ordinary window that holds the keyboard before the panel opens, so the end of the test
    // can see whether it gets it back.
    QLineEdit editor;
    editor.setWindowTitle(QStringLiteral("editor"));
    editor.setGeometry(100, 100, 300, 40);
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));

    QStringList submitted;
    YorbTextInputPanelController panel([&](const QString& text) { submitted << text; }, [] { return true; },
                                       {clock, {}, {}});
    // Declared after the panel and so destroyed before it; the toggle connected below refers to
    // the panel and cannot be called once the monitor is gone.
    GlobalPushToTalkShortcutMonitor chords(GlobalPushToTalkShortcutMonitor::Dependencies{
        std::make_unique<XInputKeyListener>(QSet<quint32>{PoclaPushToTalkShortcut::textInputKeysym}),
        std::make_unique<XGrabHotKey>(), &clock, &log, [](const QString&) {}});
    // The coordinator's toggle: open when hidden, hide when open.
    QObject::connect(&chords, &GlobalPushToTalkShortcutMonitor::textInputShortcutPublisher, [&] {
        if (panel.isVisible())
            panel.hide();
        else
            panel.show(false);
    });
    // Started once the toggle is connected, so that no chord is reported without a listener.
    chords.startMonitoring();

    test::XTestKeyboard keyboard;
    keyboard.tap({XK_Super_L, XK_Control_L, XK_t});
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.isVisible(); }, 3000));
    // Letters typed before the panel is active would land in the editor.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.panel()));
    // The field takes the focus only after this delay on the fake clock, so typing has to wait for
    // it.
    clock.advance(YorbTextInputView::focusDelay);
    keyboard.tap({XK_h});
    keyboard.tap({XK_i});
    // Waits until both letters have arrived, because Return sends whatever the draft holds at that
    // moment.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.draftText() == QLatin1String("hi"); }, 3000))
        << panel.draftText().toStdString();
    keyboard.tap({XK_Return});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !submitted.isEmpty(); }, 3000));
    EXPECT_EQ(submitted, QStringList{"hi"});
    EXPECT_FALSE(panel.isVisible());
    // Hiding the panel is not enough: the window manager must make the editor active again.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&editor)) << "the keyboard did not come back";
}

// The reply is set before the panel is shown, so the first frame read below already belongs to a
// panel with text.
TEST(TypedPanelOnDisplay, AWrittenReplyShowsAboveTheField)
{
    KOLVI_REQUIRE(Display);
    DesktopStandIn desktop(firstScreen());
    desktop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desktop));
    test::FakeClock clock;
    const QPointF onFirstScreen = GlobalCoordinates::current().frameOf(firstScreen()).center();
    YorbTextInputPanelController panel([](const QString&) {}, [] { return false; },
                                       {clock, [onFirstScreen] { return onFirstScreen; }, {}});
    panel.setReplyText(QStringLiteral("The Save button is at the top left of the window, next to Open. "
                                      "Press it, or use Ctrl+S, and your changes are written to disk."));
    panel.show(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.panel()));
    const QRect frame = panel.panel()->geometry();
    QImage shot;
    (void)QTest::qWaitFor(
        [&] {
            shot =
                panel.panel()->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
            // Waits for the card to be drawn at the middle of the frame. The point (2, 2) checked
            // at the end lies in the margin, which must stay see-through.
            return !showsDesktop(shot, {frame.width() / 2, frame.height() / 2});
        },
        3000);
    keep(shot, QStringLiteral("typed-request-panel"));
    EXPECT_FALSE(showsDesktop(shot, {frame.width() / 2, frame.height() / 2})) << "no card";
    EXPECT_TRUE(showsDesktop(shot, {2, 2})) << "the margin around the card hides the desktop";
}

} // namespace
