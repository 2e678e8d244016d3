#include "speech/capture/X11CaptureSupport.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>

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
    PointerImage pointer{QImage(cursor->width, cursor->height, QImage::Format_ARGB32_Premultiplied),
                         QPoint(cursor->x - cursor->xhot, cursor->y - cursor->yhot)};
    // Xlib hands each 32-bit ARGB pixel over in an unsigned long.
    for (int row = 0; row < cursor->height; ++row) {
        auto* line = reinterpret_cast<QRgb*>(pointer.image.scanLine(row));
        for (int column = 0; column < cursor->width; ++column)
            line[column] = QRgb(cursor->pixels[row * cursor->width + column] & 0xffffffffUL);
    }
    XFree(cursor);
    return pointer;
}

std::optional<X11CaptureSupport::SavedShape> X11CaptureSupport::emptyShape(unsigned long window)
{
    Display* display = x11Display();
    int eventBase = 0;
    int errorBase = 0;
    if (!display || !window || !XFixesQueryExtension(display, &eventBase, &errorBase)
        || !XShapeQueryExtension(display, &eventBase, &errorBase))
        return std::nullopt;
    Bool boundingShaped = False;
    Bool clipShaped = False;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    XShapeQueryExtents(display, window, &boundingShaped, &x, &y, &width, &height, &clipShaped, &x, &y, &width, &height);
    const SavedShape saved{window, boundingShaped ? XFixesCreateRegionFromWindow(display, window, WindowRegionBounding)
                                                  : XserverRegion(None)};
    const XserverRegion empty = XFixesCreateRegion(display, nullptr, 0);
    XFixesSetWindowShapeRegion(display, window, ShapeBounding, 0, 0, empty);
    XFixesDestroyRegion(display, empty);
    XFlush(display);
    return saved;
}

void X11CaptureSupport::restoreShape(const SavedShape& saved)
{
    Display* display = x11Display();
    if (!display)
        return;
    // Setting no region takes the window's own shape away again.
    XFixesSetWindowShapeRegion(display, saved.window, ShapeBounding, 0, 0, saved.region);
    if (saved.region != None)
        XFixesDestroyRegion(display, saved.region);
    XFlush(display);
}

} // namespace kolvi
