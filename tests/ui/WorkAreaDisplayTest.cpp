/*
 * Checks on a live X11 display how much room each monitor keeps once the struts of mapped windows
 * and the root window's _NET_WORKAREA are taken off. DockWindow plays the desktop bar on a
 * connection of its own, and its changes end in sync(), so the server has handled them before
 * X11WorkAreas or FloatingPlacement reads the result. Bars and root properties are shared by the
 * whole display, so a test has to take its own away again before the next one reads.
 */
#include "platform/x11/X11WorkAreas.h"
#include "ui/FloatingPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include <cstring>

using namespace kolvi;

namespace {

// The test desktop's monitors, in root-window pixels.
const QRect left(0, 0, 1920, 1080);
// The two monitors span 3200 by 1080 together, but this one ends at 1024, 56 pixels above the
// bottom of that span.
const QRect right(1920, 0, 1280, 1024);

// A desktop bar as a panel program makes one: a window on the root that keeps a strut, shown
// while the object lives. The display has no window manager, so it is placed where it asks.
class DockWindow {
public:
    DockWindow(const QRect& frame, const QList<quint32>& strut) : m_id(xcb_generate_id(m_server.get()))
    {
        xcb_connection_t* connection = m_server.get();
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_id, m_server.root(), int16_t(frame.x()),
                          int16_t(frame.y()), uint16_t(frame.width()), uint16_t(frame.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        // Twelve values carry a start and end for each edge; four are the older form, which holds
        // along the whole edge.
        const xcb_atom_t property = atom(strut.size() == 12 ? "_NET_WM_STRUT_PARTIAL" : "_NET_WM_STRUT");
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, m_id, property, XCB_ATOM_CARDINAL, 32,
                            uint32_t(strut.size()), strut.constData());
        xcb_map_window(connection, m_id);
        sync();
    }
    ~DockWindow()
    {
        xcb_destroy_window(m_server.get(), m_id);
        sync();
    }
    void hide()
    {
        xcb_unmap_window(m_server.get(), m_id);
        sync();
    }

    xcb_atom_t atom(const char* name) const
    {
        // The 0 is only_if_exists: the atom is created when the display does not know the name
        // yet, so the result can be used to set a property.
        const auto reply = XcbConnection::owned(xcb_intern_atom_reply(
            m_server.get(), xcb_intern_atom(m_server.get(), 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    const XcbConnection& server() const { return m_server; }
    void sync() const
    {
        // The server handles one connection's requests in order, so waiting for this reply means
        // the earlier ones are done. The reply is allocated by xcb and has to be freed here.
        std::free(xcb_get_input_focus_reply(m_server.get(), xcb_get_input_focus(m_server.get()), nullptr));
    }

private:
    // Must stay declared before m_id, whose initialiser takes an id from this connection.
    XcbConnection m_server;
    xcb_window_t m_id;
};

} // namespace

TEST(WorkAreaOnDisplay, EachMonitorLosesTheRoomOfTheBarsShownOverIt)
{
    const X11WorkAreas workAreas;
    ASSERT_EQ(workAreas.read({left, right}), QList<QRect>({left, right})) << "a bar is already on the display";
    {
        // A top bar over the left monitor only, and an older-style bar at the bottom of everything.
        DockWindow top({0, 0, 1920, 32}, {0, 0, 32, 0, 0, 0, 0, 0, 0, 1919, 0, 0});
        DockWindow bottom({0, 1040, 3200, 40}, {0, 0, 0, 40});
        // Left keeps 1080 - 32 - 40 = 1008. Right keeps everything: the top strut's range ends at
        // x 1919, and the bottom bar starts at 1040, below this monitor's end.
        EXPECT_EQ(workAreas.read({left, right}), QList<QRect>({{0, 32, 1920, 1008}, {1920, 0, 1280, 1024}}));
        bottom.hide();
        // The hidden bar still has its strut property but no longer counts, so left grows to 1080
        // - 32 = 1048.
        EXPECT_EQ(workAreas.read({left, right}), QList<QRect>({{0, 32, 1920, 1048}, right}));

        // The desktop's own work area narrows every monitor as well.
        const XcbConnection& server = top.server();
        const quint32 desktopArea[] = {0, 0, 3200, 1000};
        const xcb_atom_t workArea = top.atom("_NET_WORKAREA");
        xcb_change_property(server.get(), XCB_PROP_MODE_REPLACE, server.root(), workArea, XCB_ATOM_CARDINAL, 32, 4,
                            desktopArea);
        top.sync();
        // The area ends at 1000, so left keeps 1000 - 32 = 968 and right drops from 1024 to 1000.
        EXPECT_EQ(workAreas.read({left, right}), QList<QRect>({{0, 32, 1920, 968}, {1920, 0, 1280, 1000}}));
        // The property sits on the root window and would outlive both bars, so it is deleted by
        // hand.
        xcb_delete_property(server.get(), server.root(), workArea);
        top.sync();
    }
    EXPECT_EQ(workAreas.read({left, right}), QList<QRect>({left, right}));
}

TEST(WorkAreaOnDisplay, FloatingWindowsReadTheWorkAreaOfTheirScreen)
{
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_TRUE(primary);
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QRect frame = primary->geometry();
    // The strut's end is inclusive, hence the - 1.
    DockWindow top({frame.x(), 0, frame.width(), 32},
                   {0, 0, 32, 0, 0, 0, 0, 0, quint32(frame.x()), quint32(frame.x() + frame.width() - 1), 0, 0});
    const FloatingPlacement::Screen screen = FloatingPlacement::of(primary);
    EXPECT_EQ(screen.frame, frame);
    EXPECT_EQ(screen.workArea, frame.adjusted(0, 32, 0, 0));
}
