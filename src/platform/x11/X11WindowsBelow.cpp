#include "platform/x11/X11WindowsBelow.h"

#include "platform/x11/XcbConnection.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace kolvi {

namespace {

// The child of the root window that is window or holds it; XCB_NONE for a window that is gone.
xcb_window_t topLevelOf(const XcbConnection& server, xcb_window_t window)
{
    // A window manager nests a window a frame or two deep; a deeper one is no top-level's.
    constexpr int deepest = 8;
    for (int depth = 0; depth < deepest && window != XCB_NONE; ++depth) {
        const auto tree =
            XcbConnection::owned(xcb_query_tree_reply(server.get(), xcb_query_tree(server.get(), window), nullptr));
        if (!tree)
            return XCB_NONE;
        if (tree->parent == server.root())
            return window;
        window = tree->parent;
    }
    return XCB_NONE;
}

// The server leaves the spare byte of a pixel that has no alpha as it likes, where the toolkit
// takes it for the pixel's opacity.
QImage opaque(QImage image)
{
    if (image.format() != QImage::Format_RGB32)
        return image;
    for (int y = 0; y < image.height(); ++y) {
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            pixels[x] |= 0xff000000;
    }
    return image;
}

// The root window's children, the lowest first.
std::vector<xcb_window_t> stacking(const XcbConnection& server)
{
    const auto tree =
        XcbConnection::owned(xcb_query_tree_reply(server.get(), xcb_query_tree(server.get(), server.root()), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

} // namespace

QList<X11WindowsBelow::Window> X11WindowsBelow::read(unsigned long above, const QRect& area,
                                                     const QList<unsigned long>& own)
{
    const XcbConnection server;
    if (!server.isOpen())
        return {};
    const xcb_window_t top = topLevelOf(server, xcb_window_t(above));
    QSet<xcb_window_t> ours;
    for (const unsigned long window : own)
        ours.insert(topLevelOf(server, xcb_window_t(window)));
    const std::vector<xcb_window_t> children = stacking(server);
    const auto below = std::find(children.begin(), children.end(), top);
    if (top == XCB_NONE || below == children.end())
        return {};

    // Every question goes out before the first answer is awaited.
    xcb_connection_t* connection = server.get();
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    std::vector<xcb_get_geometry_cookie_t> geometries;
    for (auto child = children.begin(); child != below; ++child) {
        attributes.push_back(xcb_get_window_attributes(connection, *child));
        geometries.push_back(xcb_get_geometry(connection, *child));
    }
    const QRect within = area & QRect(QPoint(0, 0), server.rootSize());
    QList<Window> windows;
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        const auto state = XcbConnection::owned(xcb_get_window_attributes_reply(connection, attributes[i], nullptr));
        const auto geometry = XcbConnection::owned(xcb_get_geometry_reply(connection, geometries[i], nullptr));
        if (!state || !geometry || state->map_state != XCB_MAP_STATE_VIEWABLE
            || state->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT || ours.contains(children[i]))
            continue;
        const QPoint origin(geometry->x + geometry->border_width, geometry->y + geometry->border_width);
        const QRect part = QRect(origin, QSize(geometry->width, geometry->height)) & within;
        if (part.isEmpty())
            continue;
        windows.append({opaque(server.readImage(children[i], part.translated(-origin),
                                                XcbConnection::ImageTransfer::sharedMemory, geometry->depth)),
                        part});
    }
    return windows;
}

} // namespace kolvi
