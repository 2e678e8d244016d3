#pragma once

#include <QImage>
#include <QPoint>

#include <optional>

namespace kolvi {

// What the X11 session tells the capture beyond Qt: whether a compositing manager runs, and the
// pointer's current picture (a root-window grab never contains the pointer).
class X11CaptureSupport {
public:
    struct PointerImage {
        QImage image;       // premultiplied ARGB
        QPoint topLeft;     // in root-window (native) pixels
    };

    // False when the session is not X11.
    static bool compositorRunning();
    static std::optional<PointerImage> pointerImage();
};

} // namespace kolvi
