#pragma once

#include <QRegion>

class QWindow;

namespace kolvi {

// Limits what of a window the X server shows (its bounding shape) to a region, in the window's
// device-independent coordinates; an empty region shows nothing. A window without a compositing
// manager behind it has no transparency of its own, so this is what lets the desktop show through.
// Does nothing off X11.
class X11WindowShape {
public:
    static void setBoundingRegion(QWindow* window, const QRegion& region);
};

} // namespace kolvi
