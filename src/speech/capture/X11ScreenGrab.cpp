/*
 * Reads an area of the root window over an XCB connection opened for this call and paints the
 * pointer on top. grab() fetches the picture first, then asks cursorImage() for the pointer and
 * has drawPointer() place it relative to the area. A missing picture ends the grab with a null
 * image, while a missing pointer only leaves the picture without one.
 */
#include "speech/capture/X11ScreenGrab.h"

#include "platform/x11/XcbConnection.h"

#include <QPainter>

#include <xcb/xfixes.h>

namespace kolvi {

namespace {

using CursorImage = XcbConnection::Owned<xcb_xfixes_get_cursor_image_reply_t>;

// The pointer's picture, none where the server lacks the extension that tells it.
CursorImage cursorImage(const XcbConnection& server)
{
    xcb_connection_t* connection = server.get();
    // This record belongs to the connection and must not be freed, unlike the replies below.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return CursorImage(nullptr, &std::free);
    // The server answers the extension's requests only once the client has said which version it speaks.
    std::free(xcb_xfixes_query_version_reply(
        connection, xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
    CursorImage cursor = XcbConnection::owned(
        xcb_xfixes_get_cursor_image_reply(connection, xcb_xfixes_get_cursor_image(connection), nullptr));
    // drawPointer() reads width * height pixels straight from the reply, so a shorter reply is
    // dropped here: a 24x24 cursor needs 576 of them.
    if (cursor && xcb_xfixes_get_cursor_image_cursor_image_length(cursor.get()) < cursor->width * cursor->height)
        cursor.reset();
    return cursor;
}

// The QImage wraps the reply's memory without copying it, so cursor has to outlive the drawing.
void drawPointer(QImage& image, const QPoint& imageOrigin, const xcb_xfixes_get_cursor_image_reply_t& cursor)
{
    // Premultiplied ARGB, one 32-bit pixel each.
    const QImage pointer(reinterpret_cast<const uchar*>(xcb_xfixes_get_cursor_image_cursor_image(&cursor)),
                         cursor.width, cursor.height, qsizetype(cursor.width) * 4, QImage::Format_ARGB32_Premultiplied);
    // Root-window position of the picture's corner. With x 1930, a hotspot at 4 and an area
    // starting at 1920, the pointer is drawn at 6 in the image; parts outside the image are
    // clipped.
    const QPoint topLeft(cursor.x - cursor.xhot, cursor.y - cursor.yhot);
    QPainter(&image).drawImage(topLeft - imageOrigin, pointer);
}

} // namespace

QImage X11ScreenGrab::grab(const QRect& area, XcbConnection::ImageTransfer transfer)
{
    const XcbConnection server;
    // An empty area is also what a display that has gone is passed as.
    if (!server.isOpen() || area.isEmpty())
        return {};
    QImage image = server.readImage(server.root(), area, transfer);
    if (image.isNull())
        return {};
    if (const CursorImage cursor = cursorImage(server))
        drawPointer(image, area.topLeft(), *cursor);
    return image;
}

} // namespace kolvi
