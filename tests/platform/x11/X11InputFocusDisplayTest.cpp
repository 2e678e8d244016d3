/*
 * Checks that X11InputFocus answers from the X server's current focus, not from Qt's later view of
 * it. Focus goes from a line edit of this process to a window made on a second connection, and
 * back.
 */
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11InputFocus.h"
#include "support/TestDesktop.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

// Last: its macros clash with Qt's names.
#include <X11/Xlib.h>

using namespace kolvi;

TEST(X11InputFocusOnDisplay, SaysAtOnceWhetherAWindowOfThisProgramHasTheKeyboard)
{
    KOLVI_REQUIRE(Display);
    QLineEdit ours;
    ours.show();
    ours.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ours));
    X11InputFocus focus;
    EXPECT_TRUE(focus.programHasKeyboard());

    // A window of another client takes the keyboard.
    X11Connection other;
    ASSERT_TRUE(other.isOpen());
    Display* display = other.display();
    const Window theirs = XCreateSimpleWindow(display, other.rootWindow(), 10, 10, 100, 100, 0, 0, 0);
    XMapWindow(display, theirs);
    XSync(display, False);
    // X refuses focus to a window that isn't viewable, and mapping may finish only after XSync
    // returns.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display, theirs, &attributes) && attributes.map_state == IsViewable;
    }));
    // No Qt events are processed between this and the checks below, so Qt can't have noticed the
    // change yet.
    focus.focusWindow(theirs);
    EXPECT_EQ(focus.focusedWindow(), theirs);
    EXPECT_FALSE(focus.programHasKeyboard()) << "said before Qt learns of it";

    focus.focusWindow(ours.winId());
    EXPECT_TRUE(focus.programHasKeyboard());
    XDestroyWindow(display, theirs);
    XSync(display, False);
}
