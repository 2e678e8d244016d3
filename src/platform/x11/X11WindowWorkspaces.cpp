/*
 * Marks a window as sticky, absent from taskbar and pager, and belonging to all desktops, by
 * writing two properties on it. showOnEveryWorkspace() looks up the atoms, has mergedStates() read
 * the present state list and add what is lacking, then writes the list back whole along with the
 * desktop number. It writes the properties directly, which suits a window that is not yet mapped.
 */
#include "platform/x11/X11WindowWorkspaces.h"

#include <QGuiApplication>
#include <QList>
#include <QWindow>

#include <xcb/xcb.h>

#include <array>
#include <cstring>
#include <memory>

namespace kolvi {

namespace {

// The value of _NET_WM_DESKTOP that stands for all desktops rather than a numbered one.
constexpr quint32 everyDesktop = 0xffffffffu;

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // The 0 asks the server to create the atom if it doesn't exist yet, so XCB_ATOM_NONE comes
    // back only when the request fails.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr),
        &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The atoms of the window's _NET_WM_STATE with the wanted ones added; Qt adds its own to them
// before it maps the window.
QList<xcb_atom_t> mergedStates(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t netWmState,
                               const std::array<xcb_atom_t, 3>& wanted)
{
    QList<xcb_atom_t> states;
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, netWmState, XCB_ATOM_ATOM, 0, 1024),
                               nullptr),
        &free);
    // A window without the property, or with one of another type, counts as having no states, and
    // the result is then just the wanted ones.
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        // The length is in bytes and an atom takes four: 12 bytes make 3 atoms.
        states = QList<xcb_atom_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }
    // Adding only what is lacking keeps the list from growing when this is done before each
    // mapping.
    for (const xcb_atom_t state : wanted)
        if (!states.contains(state))
            states.append(state);
    return states;
}

} // namespace

void X11WindowWorkspaces::showOnEveryWorkspace(QWindow* window)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    // winId() creates the native window if there is none yet, so the properties have something to
    // be set on.
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t netWmState = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t netWmDesktop = atom(connection, "_NET_WM_DESKTOP");
    const std::array<xcb_atom_t, 3> wanted{atom(connection, "_NET_WM_STATE_STICKY"),
                                           atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                           atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    const QList<xcb_atom_t> states = mergedStates(connection, id, netWmState, wanted);
    // The list already contains the old states, so it replaces the property; appending would
    // double them.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmState, XCB_ATOM_ATOM, 32, uint32_t(states.size()),
                        states.constData());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmDesktop, XCB_ATOM_CARDINAL, 32, 1, &everyDesktop);
    xcb_flush(connection);
}

} // namespace kolvi
