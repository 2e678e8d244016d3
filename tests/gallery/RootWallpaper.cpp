/*
 * Draws a light or a dark picture, and keeps a given picture on the X root window through a
 * display connection of its own. The constructor uploads the image into a server pixmap, makes it
 * the root's background and calls announce, which repaints the root and publishes the pixmap's id.
 * The destructor withdraws all that. A zero m_pixmap means nothing was put up, and both announce
 * and the destructor test for it.
 */
#include "RootWallpaper.h"

#include <QPainter>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kolvi::test {

namespace {

constexpr int square = 64;

// The value stored is the pixmap's id, not its pixels. Xlib takes format 32 data as an array of
// longs, which a Pixmap matches in size.
void setRootProperty(Display* display, const char* name, Pixmap pixmap)
{
    XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False), XA_PIXMAP, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&pixmap), 1);
}

} // namespace

QImage RootWallpaper::light(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0xf4, 0xef, 0xe6));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int y = 0; y < size.height(); y += square) {
        for (int x = 0; x < size.width(); x += square) {
            // Odd sums get the second tint: the square at (64, 0) does, those at (0, 0) and (64,
            // 64) keep the fill.
            if ((x / square + y / square) % 2)
                painter.fillRect(x, y, square, square, QColor(0xe3, 0xec, 0xf4));
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xf2, 0xc9, 0xa8));
            painter.drawEllipse(QPointF(x + square / 2.0, y + square / 2.0), 5, 5);
        }
    }
    painter.setPen(QPen(QColor(0xcf, 0xd6, 0xde), 1));
    for (int x = 0; x < size.width(); x += square / 2)
        painter.drawLine(x, 0, x, size.height());
    for (int y = 0; y < size.height(); y += square / 2)
        painter.drawLine(0, y, size.width(), y);
    return image;
}

QImage RootWallpaper::dark(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x0b, 0x10, 0x20));
    sky.setColorAt(1, QColor(0x1a, 0x26, 0x3e));
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int x = 0; x < size.width(); x += 520) {
        // Glows alternate low and high: on 1920 by 1080 the first two centres are (260, 756) and
        // (780, 324).
        const QPointF centre(x + 260, size.height() * (x / 520 % 2 ? 0.3 : 0.7));
        QRadialGradient glow(centre, 300);
        glow.setColorAt(0, QColor(0x2c, 0x3e, 0x66));
        glow.setColorAt(1, Qt::transparent);
        painter.setBrush(glow);
        painter.drawEllipse(centre, 300, 300);
    }
    return image;
}

RootWallpaper::RootWallpaper(const QImage& picture) : m_display(XOpenDisplay(nullptr))
{
    if (!m_display)
        return;
    const int screen = DefaultScreen(m_display);
    // The frame below is laid out for a depth of 24; on another, m_pixmap stays zero and isShown
    // reports false.
    if (DefaultDepth(m_display, screen) != 24)
        return;
    const Window root = DefaultRootWindow(m_display);
    QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QSize size = image.size();
    XImage* frame =
        XCreateImage(m_display, DefaultVisual(m_display, screen), 24, ZPixmap, 0, reinterpret_cast<char*>(image.bits()),
                     size.width(), size.height(), 32, int(image.bytesPerLine()));
    if (!frame)
        return;
    m_pixmap = XCreatePixmap(m_display, root, size.width(), size.height(), 24);
    GC gc = XCreateGC(m_display, m_pixmap, 0, nullptr);
    XPutImage(m_display, m_pixmap, gc, frame, 0, 0, 0, 0, size.width(), size.height());
    XFreeGC(m_display, gc);
    // The pixels belong to the image.
    frame->data = nullptr;
    XDestroyImage(frame);
    XSetWindowBackgroundPixmap(m_display, root, m_pixmap);
    announce();
}

void RootWallpaper::announce()
{
    if (!m_pixmap)
        return;
    // Changing a window's background repaints nothing by itself; clearing the window does.
    XClearWindow(m_display, DefaultRootWindow(m_display));
    setRootProperty(m_display, "_XROOTPMAP_ID", m_pixmap);
    setRootProperty(m_display, "ESETROOT_PMAP_ID", m_pixmap);
    // Waits until the server has handled the requests, so other clients can find the picture once
    // this returns.
    XSync(m_display, False);
}

RootWallpaper::~RootWallpaper()
{
    if (!m_display)
        return;
    if (m_pixmap) {
        const Window root = DefaultRootWindow(m_display);
        // The properties go before the pixmap they name is freed.
        XDeleteProperty(m_display, root, XInternAtom(m_display, "_XROOTPMAP_ID", False));
        XDeleteProperty(m_display, root, XInternAtom(m_display, "ESETROOT_PMAP_ID", False));
        XSetWindowBackground(m_display, root, BlackPixel(m_display, DefaultScreen(m_display)));
        XFreePixmap(m_display, m_pixmap);
    }
    XCloseDisplay(m_display);
}

} // namespace kolvi::test
