// The recording pill on the test display: what it asks of the window manager.
#include "overlay/panels/YorbTranscriptionPillController.h"
#include "support/FakeClock.h"
#include "ui/OwnWindow.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>

using namespace kolvi;

namespace {

// Qt's own connection, borrowed for the queries below and not to be closed here.
xcb_connection_t* connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The 0 asks the server to create the atom if it does not exist yet. The reply is allocated by xcb
// and freed here once the number is copied.
xcb_atom_t atom(const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection(), xcb_intern_atom(connection(), 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t value = reply->atom;
    free(reply);
    return value;
}

// Gives an empty list when the property is missing or not made of 32-bit items, so a missing hint
// fails the comparison in the test.
QList<uint32_t> property(QWindow* window, const char* name)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, xcb_window_t(window->winId()), atom(name), XCB_ATOM_ANY, 0, 64),
        nullptr);
    QList<uint32_t> values;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 16 bytes are four values. Unlike Xlib, xcb delivers them as true
        // 32-bit numbers.
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            values.append(data[i]);
    }
    free(reply);
    return values;
}

TEST(TranscriptionPillDisplay, StaysOnEveryWorkspaceOutOfTheTaskbarAndPagerAndAboveOthers)
{
    // The helpers above need an X11 connection from Qt, which another platform plugin would not
    // provide.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    test::FakeClock clock;
    YorbTranscriptionPillController pill(clock);
    pill.show([] {});
    QWindow* window = pill.panel()->windowHandle();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QList<uint32_t> states = property(window, "_NET_WM_STATE");
    for (const char* state :
         {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"})
        EXPECT_TRUE(states.contains(atom(state))) << state;
    // The property must hold exactly one number, the one that stands for all desktops.
    EXPECT_EQ(property(window, "_NET_WM_DESKTOP"), QList<uint32_t>{0xFFFFFFFF});
    // The pill has a stop button, so its window must keep receiving clicks.
    EXPECT_FALSE(window->flags().testFlag(Qt::WindowTransparentForInput));
}

} // namespace
