#pragma once

#include <QImage>
#include <QRect>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace kolvi {

// An xcb connection of our own to the session's display. It may be opened and used on any thread,
// and a large reply on it never holds up the events of Qt's connection.
class XcbConnection {
public:
    template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

    // How readImage gets the pixels from the server.
    enum class ImageTransfer {
        // Written by the server straight into memory of ours where it can attach that, else through the socket.
        sharedMemory,
        // Copied through the connection's socket.
        socket,
    };

    // Opens $DISPLAY; isOpen() tells whether that worked.
    XcbConnection();
    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    template <typename Reply> static Owned<Reply> owned(Reply* reply) { return Owned<Reply>(reply, &std::free); }

    bool isOpen() const { return m_screen != nullptr; }
    xcb_connection_t* get() const { return m_connection; }
    xcb_window_t root() const { return m_screen->root; }
    uint8_t rootDepth() const { return m_screen->root_depth; }
    // The root window's size, in its pixels.
    QSize rootSize() const { return {m_screen->width_in_pixels, m_screen->height_in_pixels}; }

    // The pixels of area of a drawable of depth (0 for the root window's), in the usual true-colour
    // layouts (8 or 10 bits per colour in 32-bit pixels, 5-6-5 in 16-bit ones, premultiplied ARGB
    // for a window of 32 bits). The image holds the memory the server wrote into (a shared segment,
    // serving another read once the image goes) or its reply itself; nothing is copied. A null
    // image for another depth or layout, or when the server refuses (a drawable gone, an area
    // outside it).
    QImage readImage(xcb_drawable_t drawable, const QRect& area, ImageTransfer transfer = ImageTransfer::sharedMemory,
                     uint8_t depth = 0) const;

private:
    xcb_connection_t* m_connection = nullptr;
    const xcb_screen_t* m_screen = nullptr;
};

} // namespace kolvi
