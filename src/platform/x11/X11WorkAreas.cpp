/*
 * Works out the usable part of each monitor from what the window manager and the docks publish as
 * window properties. read() finds the candidate windows through topLevels(), collects a strut from
 * each that has one, reads the work area of the current desktop from the root window, and hands
 * all of it to Strut::workArea() for each monitor. Property reads are split in two: askCardinals()
 * sends the question and cardinals() waits for the answer, so many questions can share one round
 * trip. Data that can't be read counts as absent.
 */
#include "platform/x11/X11WorkAreas.h"

#include "platform/Strut.h"

#include <cstring>
#include <optional>

namespace kolvi {

namespace {

// The 1 asks only for an atom that already exists. XCB_ATOM_NONE then means that no client has
// ever named the property, so no window has it.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const auto reply = XcbConnection::owned(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Only queues the request, for at most 64 values; the cookie must be passed to cardinals() to
// collect the answer.
xcb_get_property_cookie_t askCardinals(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    return xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 64);
}

QList<quint32> cardinals(xcb_connection_t* connection, xcb_get_property_cookie_t cookie, xcb_atom_t type)
{
    const auto reply = XcbConnection::owned(xcb_get_property_reply(connection, cookie, nullptr));
    // A missing property arrives as a reply of another type, so it gives an empty list just as a
    // failed request does.
    if (!reply || reply->type != type || reply->format != 32)
        return {};
    const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: a strut of 12 values arrives as 48.
    return QList<quint32>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// The windows that may hold struts: the clients the window manager lists, or without one the
// root's children.
QList<xcb_window_t> topLevels(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t clientList)
{
    if (clientList != XCB_ATOM_NONE) {
        const auto cookie = xcb_get_property(connection, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096);
        const QList<quint32> clients = cardinals(connection, cookie, XCB_ATOM_WINDOW);
        // An empty or unreadable client list falls through to the root's children as well.
        if (!clients.isEmpty())
            return QList<xcb_window_t>(clients.begin(), clients.end());
    }
    const auto tree = XcbConnection::owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // A bar keeps its room only while it is shown.
    QList<xcb_get_window_attributes_cookie_t> asked;
    // All requests are sent before the loop below reads a reply, so the wait is one round trip and
    // not one for each child.
    for (int i = 0; i < count; ++i)
        asked.append(xcb_get_window_attributes(connection, children[i]));
    QList<xcb_window_t> shown;
    for (int i = 0; i < count; ++i) {
        const auto attributes = XcbConnection::owned(xcb_get_window_attributes_reply(connection, asked[i], nullptr));
        // A child destroyed since the tree was read has no reply and is skipped.
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            shown.append(children[i]);
    }
    return shown;
}

} // namespace

QList<QRect> X11WorkAreas::read(const QList<QRect>& monitors) const
{
    if (!m_connection.isOpen())
        return monitors;
    xcb_connection_t* connection = m_connection.get();
    const xcb_window_t root = m_connection.root();
    const auto geometry =
        XcbConnection::owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr));
    if (!geometry)
        return monitors;
    // Struts count from the edges of the root window, not of a monitor, so its full size is needed
    // to place them.
    const QSize rootSize(geometry->width, geometry->height);

    const xcb_atom_t partial = atom(connection, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t whole = atom(connection, "_NET_WM_STRUT");
    const QList<xcb_window_t> windows = topLevels(connection, root, atom(connection, "_NET_CLIENT_LIST"));
    // Every question asked before the first answer is awaited: two round trips for any number of windows.
    QList<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> asked;
    for (const xcb_window_t window : windows)
        asked.append({askCardinals(connection, window, partial), askCardinals(connection, window, whole)});
    QList<Strut> struts;
    for (const auto& [partialCookie, wholeCookie] : asked) {
        QList<quint32> values = cardinals(connection, partialCookie, XCB_ATOM_CARDINAL);
        // Fetched even when the newer property has values, since a reply nobody collects would
        // stay queued on the connection.
        const QList<quint32> older = cardinals(connection, wholeCookie, XCB_ATOM_CARDINAL);
        if (values.isEmpty())
            values = older;
        // Most windows reserve no room; those that yield no strut add nothing to the list.
        if (const std::optional<Strut> strut = Strut::fromValues(values, rootSize))
            struts.append(*strut);
    }

    std::optional<QRect> desktopWorkArea;
    const QList<quint32> desktop = cardinals(
        connection, askCardinals(connection, root, atom(connection, "_NET_CURRENT_DESKTOP")), XCB_ATOM_CARDINAL);
    const QList<quint32> areas =
        cardinals(connection, askCardinals(connection, root, atom(connection, "_NET_WORKAREA")), XCB_ATOM_CARDINAL);
    // _NET_WORKAREA holds x, y, width and height for each desktop in turn. Desktop 2 starts at
    // index 8, so the list needs at least 12 values. Without a current desktop the first one is
    // used.
    const qsizetype first = 4 * (desktop.isEmpty() ? 0 : qsizetype(desktop.first()));
    // A list too short for the desktop leaves the work area unset, and the struts alone decide.
    if (areas.size() >= first + 4)
        desktopWorkArea = QRect(int(areas[first]), int(areas[first + 1]), int(areas[first + 2]), int(areas[first + 3]));

    QList<QRect> result;
    for (const QRect& monitor : monitors)
        result.append(Strut::workArea(monitor, rootSize, struts, desktopWorkArea));
    return result;
}

} // namespace kolvi
