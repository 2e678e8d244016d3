#include "platform/x11/X11RootPixmap.h"

#include "platform/x11/X11Connection.h"

#include <QScopeGuard>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace kolvi {

namespace {

template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPointer<Reply> owned(Reply* reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

xcb_atom_t existingAtom(xcb_connection_t* connection, const char* name)
{
    auto reply = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_pixmap_t publishedPixmap(xcb_connection_t* connection, xcb_window_t root)
{
    const xcb_atom_t property = existingAtom(connection, "_XROOTPMAP_ID");
    if (property == XCB_ATOM_NONE)
        return XCB_NONE;
    auto reply = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, property, XCB_ATOM_PIXMAP, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return XCB_NONE;
    return *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(reply.get()));
}

int bitsPerPixel(const xcb_setup_t* setup, uint8_t depth)
{
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel;
    }
    return 0;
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
    m_pictureAtom = XInternAtom(display, "_XROOTPMAP_ID", False);
    m_workspaceAtom = XInternAtom(display, "_NET_CURRENT_DESKTOP", False);
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    XFlush(display);
}

X11RootPixmap::~X11RootPixmap() = default;

QImage X11RootPixmap::read(const QRect& area)
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    const auto disconnect = qScopeGuard([connection] { xcb_disconnect(connection); });
    if (xcb_connection_has_error(connection))
        return {};
    const xcb_setup_t* setup = xcb_get_setup(connection);
    auto screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return {};
    const xcb_pixmap_t pixmap = publishedPixmap(connection, screens.data->root);
    if (pixmap == XCB_NONE)
        return {};
    // A program that published a picture and then quit may have taken the pixmap with it.
    auto geometry = owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, pixmap), nullptr));
    if (!geometry || geometry->width == 0 || geometry->height == 0)
        return {};
    const QRect whole(0, 0, geometry->width, geometry->height);
    QRect part = area.intersected(whole);
    if (part.isEmpty())
        part = whole;
    // The usual true-colour layouts: 24 or 32 bits of depth in 32-bit pixels, blue in the low byte.
    if (bitsPerPixel(setup, geometry->depth) != 32 || geometry->depth < 24
        || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return {};
    auto image = owned(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, static_cast<int16_t>(part.x()),
                                          static_cast<int16_t>(part.y()), static_cast<uint16_t>(part.width()),
                                          static_cast<uint16_t>(part.height()), ~0u),
                            nullptr));
    if (!image || xcb_get_image_data_length(image.get()) < part.width() * part.height() * 4)
        return {};
    const QImage view(xcb_get_image_data(image.get()), part.width(), part.height(), part.width() * 4,
                      QImage::Format_RGB32);
    return view.copy();
}

} // namespace kolvi
