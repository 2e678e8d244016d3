/*
 * Reads the pixels of a window or other drawable into a QImage over an xcb connection of its own.
 * The constructor finds the default screen, whose depth and visuals readImage() uses to work out
 * the pixel format and line length. The pixels then come through shared memory if asked for and
 * possible, else through a plain image request. A layout that matches no known Qt format gives a
 * null image instead of wrong colours, and so does a failed read.
 */
#include "platform/x11/XcbConnection.h"

#include "platform/x11/SharedImageSegments.h"

#include <array>

namespace kolvi {

namespace {

// The root visual at the root's depth, else the first true-colour visual of depth; null when none.
const xcb_visualtype_t* visualOf(const xcb_screen_t* screen, uint8_t depth)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths)) {
        if (depths.data->depth != depth)
            continue;
        // Several visuals can share a depth, so at the root's depth only the root's own visual
        // will do.
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
            if (depth == screen->root_depth ? visuals.data->visual_id == screen->root_visual
                                            : visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR)
                return visuals.data;
    }
    return nullptr;
}

// Tells how pixels of a depth are stored, which the depth alone doesn't: depth 24 commonly takes
// 32 bits per pixel. Null when the server lists no such depth.
const xcb_format_t* pixmapFormat(const xcb_setup_t* setup, uint8_t depth)
{
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
        if (formats.data->depth == depth)
            return formats.data;
    return nullptr;
}

// The Qt format with the pixel layout of a drawable of depth (its visual's), as the server sends it to
// a client of this byte order; Format_Invalid when Qt has none. A window of another depth than the
// root's has an alpha channel, which a compositor blends it by.
QImage::Format imageFormat(const xcb_setup_t* setup, const xcb_screen_t* screen, uint8_t depth,
                           const xcb_format_t* pixmap)
{
    struct Layout {
        bool withAlpha;
        int bitsPerPixel;
        uint32_t red, green, blue;
        QImage::Format format;
    };
    // The first and last rows have the same masks, so withAlpha decides between them: a depth 32
    // window on a depth 24 root gets the premultiplied format, while a root that is itself of
    // depth 32 counts as opaque.
    static constexpr std::array layouts{
        Layout{false, 32, 0xff0000, 0x00ff00, 0x0000ff, QImage::Format_RGB32},
        Layout{false, 32, 0x3ff00000, 0x000ffc00, 0x000003ff, QImage::Format_RGB30},
        Layout{false, 16, 0xf800, 0x07e0, 0x001f, QImage::Format_RGB16},
        Layout{true, 32, 0xff0000, 0x00ff00, 0x0000ff, QImage::Format_ARGB32_Premultiplied},
    };
    const xcb_visualtype_t* visual = visualOf(screen, depth);
    const uint8_t hostOrder = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
    // Pixels are used as they arrive, with no byte swapping, so a server of the other byte order
    // is turned down.
    if (!visual || !pixmap || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR || setup->image_byte_order != hostOrder)
        return QImage::Format_Invalid;
    for (const Layout& layout : layouts)
        if (layout.bitsPerPixel == pixmap->bits_per_pixel && layout.red == visual->red_mask
            && layout.green == visual->green_mask && layout.blue == visual->blue_mask
            && layout.withAlpha == (depth == 32 && depth != screen->root_depth))
            return layout.format;
    return QImage::Format_Invalid;
}

// Has the signature QImage wants for its cleanup function.
void freeReply(void* reply)
{
    std::free(reply);
}

// How the pixels of an area lie in the server's Z-pixmap layout.
struct ImageLayout {
    QImage::Format format;
    qsizetype bytesPerLine;
    uint8_t depth;
};

QImage readThroughSocket(xcb_connection_t* connection, xcb_drawable_t drawable, const QRect& area,
                         const ImageLayout& layout)
{
    // The request carries 16-bit positions and sizes, so the area has to fit them; ~0u asks for
    // all planes. A refusal, as for a window that isn't viewable, comes back as a null reply.
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, static_cast<int16_t>(area.x()),
                      static_cast<int16_t>(area.y()), static_cast<uint16_t>(area.width()),
                      static_cast<uint16_t>(area.height()), ~0u),
        nullptr);
    if (!reply)
        return {};
    // Another depth would make the chosen format wrong, and too little data would let the image
    // read past the end of the reply.
    if (reply->depth != layout.depth || xcb_get_image_data_length(reply) < layout.bytesPerLine * area.height()) {
        std::free(reply);
        return {};
    }
    // The image uses the reply's memory without copying it, so the reply is freed by freeReply
    // when the last QImage sharing it goes, not here.
    return QImage(xcb_get_image_data(reply), area.width(), area.height(), layout.bytesPerLine, layout.format, freeReply,
                  reply);
}

} // namespace

XcbConnection::XcbConnection()
{
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection))
        return;
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // Screens can only be reached by stepping through the list. If it ends before screenNumber,
    // m_screen is not set.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (screens.rem)
        m_screen = screens.data;
}

XcbConnection::~XcbConnection()
{
    // xcb_connect() returns an object even when it fails, and that one has to be released too, so
    // there is no check.
    xcb_disconnect(m_connection);
}

QImage XcbConnection::readImage(xcb_drawable_t drawable, const QRect& area, ImageTransfer transfer, uint8_t depth) const
{
    if (!isOpen() || area.isEmpty())
        return {};
    // Depth 0 stands for the root's depth.
    if (depth == 0)
        depth = m_screen->root_depth;
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    const xcb_format_t* pixmap = pixmapFormat(setup, depth);
    const QImage::Format format = imageFormat(setup, m_screen, depth, pixmap);
    // This also covers a null pixmap, for which imageFormat() gives Format_Invalid, so pixmap can
    // be read below.
    if (format == QImage::Format_Invalid)
        return {};
    const qsizetype padBits = pixmap->scanline_pad;
    // Rounds each line up to the server's padding: 101 pixels of 16 bits are 1616 bits, which a
    // pad of 32 makes 1632, so 204 bytes instead of 202.
    const qsizetype bytesPerLine =
        (area.width() * qsizetype(pixmap->bits_per_pixel) + padBits - 1) / padBits * padBits / 8;
    const ImageLayout layout{format, bytesPerLine, depth};
    // Shared memory is only a faster way: a null result falls through to the socket.
    if (transfer == ImageTransfer::sharedMemory)
        if (QImage shared = SharedImageSegments::shared().read(drawable, area, format, bytesPerLine, layout.depth);
            !shared.isNull())
            return shared;
    return readThroughSocket(m_connection, drawable, area, layout);
}

} // namespace kolvi
