#pragma once

#include <QImage>
#include <QPoint>

#include <optional>

namespace kolvi {

// What the X11 session offers the capture beyond Qt: the pointer's current picture (a root-window
// grab never contains the pointer).
class X11CaptureSupport {
public:
    struct PointerImage {
        QImage image;       // premultiplied ARGB
        QPoint topLeft;     // in root-window (native) pixels
    };

    static std::optional<PointerImage> pointerImage();
};

} // namespace kolvi
