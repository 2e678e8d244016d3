/*
 * Reads the current pointer picture over the Xlib connection Qt already holds, and copies it into
 * a QImage along with its place on the root window. The result is empty without an application, an
 * X11 session, the XFixes extension or a cursor image.
 */
#include "speech/capture/X11CaptureSupport.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace kolvi {

namespace {

Display* x11Display()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

} // namespace

std::optional<X11CaptureSupport::PointerImage> X11CaptureSupport::pointerImage()
{
    Display* display = x11Display();
    int eventBase = 0;
    int errorBase = 0;
    if (!display || !XFixesQueryExtension(display, &eventBase, &errorBase))
        return std::nullopt;
    XFixesCursorImage* cursor = XFixesGetCursorImage(display);
    if (!cursor)
        return std::nullopt;
    // The server reports where the hotspot is; subtracting its offset gives the picture's corner.
    // A pointer at x 500 with its hotspot at 4 starts at 496.
    PointerImage pointer{QImage(cursor->width, cursor->height, QImage::Format_ARGB32_Premultiplied),
                         QPoint(cursor->x - cursor->xhot, cursor->y - cursor->yhot)};
    // Xlib hands each 32-bit ARGB pixel over in an unsigned long.
    for (int row = 0; row < cursor->height; ++row) {
        // An unsigned long may be 8 bytes wide, so the pixels are narrowed one by one instead of
        // copied as a block.
        auto* line = reinterpret_cast<QRgb*>(pointer.image.scanLine(row));
        for (int column = 0; column < cursor->width; ++column)
            line[column] = QRgb(cursor->pixels[row * cursor->width + column] & 0xffffffffUL);
    }
    XFree(cursor);
    return pointer;
}

} // namespace kolvi
