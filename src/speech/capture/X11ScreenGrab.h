#pragma once

#include "platform/x11/XcbConnection.h"

#include <QImage>
#include <QRect>

namespace kolvi {

// The pixels of part of the screen, read from the X server on a connection of its own, so it may
// run on any thread and several grabs proceed side by side.
class X11ScreenGrab {
public:
    // The pixels of area (root-window pixels) with the pointer drawn in, as a root-window grab never
    // contains it. A null image when area is empty or the server gives no picture.
    static QImage grab(const QRect& area, XcbConnection::ImageTransfer transfer);
};

} // namespace kolvi
