/*
 * Reads the desktop picture from the pixmap whose id is stored on the root window, and signals
 * changes by watching that window's properties. The two halves share no state: watching uses the
 * object's Xlib connection, while the static read opens an XCB connection for each call. A read
 * goes from atom to property to geometry to pixels, and gives a null image when a step fails.
 */
#include "platform/x11/X11RootPixmap.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbConnection.h"

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstring>

namespace kolvi {

namespace {

xcb_atom_t existingAtom(xcb_connection_t* connection, const char* name)
{
    auto reply = XcbConnection::owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_pixmap_t publishedPixmap(xcb_connection_t* connection, xcb_window_t root)
{
    const xcb_atom_t property = existingAtom(connection, "_XROOTPMAP_ID");
    if (property == XCB_ATOM_NONE)
        return XCB_NONE;
    auto reply = XcbConnection::owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, property, XCB_ATOM_PIXMAP, 0, 1), nullptr));
    // A property of another type comes back with an empty value, so the length check must pass
    // before the id is read.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return XCB_NONE;
    return *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(reply.get()));
}

} // namespace

X11RootPixmap::X11RootPixmap(QObject* parent) : QObject(parent)
{
    m_connection = std::make_unique<X11Connection>([this](XEvent& event) {
        if (event.type != PropertyNotify)
            return;
        if (event.xproperty.atom == m_pictureAtom)
            emit pictureChanged();
        else if (event.xproperty.atom == m_workspaceAtom)
            emit workspaceChanged();
    });
    Display* display = m_connection->display();
    if (!display)
        return;
    // False creates the atoms if they are missing, so a program that first publishes its picture
    // later is noticed too.
    m_pictureAtom = XInternAtom(display, "_XROOTPMAP_ID", False);
    m_workspaceAtom = XInternAtom(display, "_NET_CURRENT_DESKTOP", False);
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    // XSelectInput is only buffered; until it is sent, the server reports no property changes.
    XFlush(display);
}

X11RootPixmap::~X11RootPixmap() = default;

QImage X11RootPixmap::read(const QRect& area)
{
    const XcbConnection server;
    if (!server.isOpen())
        return {};
    xcb_connection_t* connection = server.get();
    const xcb_pixmap_t pixmap = publishedPixmap(connection, server.root());
    if (pixmap == XCB_NONE)
        return {};
    // A program that published a picture and then quit may have taken the pixmap with it.
    auto geometry =
        XcbConnection::owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, pixmap), nullptr));
    if (!geometry || geometry->width == 0 || geometry->height == 0)
        return {};
    const QRect whole(0, 0, geometry->width, geometry->height);
    // For a 1920x1080 picture, an area of 1920x1080 at x 1000 is cut to 920x1080, while one at x
    // 1920 misses it and gives the whole picture.
    QRect part = area.intersected(whole);
    if (part.isEmpty())
        part = whole;
    return server.readImage(pixmap, part);
}

} // namespace kolvi
