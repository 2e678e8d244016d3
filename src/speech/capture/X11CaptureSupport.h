#pragma once

#include <QImage>
#include <QPoint>

#include <optional>

namespace kolvi {

// What the X11 session offers the capture beyond Qt: the pointer's current picture (a root-window
// grab never contains the pointer), and window shapes.
class X11CaptureSupport {
public:
    struct PointerImage {
        QImage image;       // premultiplied ARGB
        QPoint topLeft;     // in root-window (native) pixels
    };

    // A window's bounding shape as it was before emptyShape().
    struct SavedShape {
        unsigned long window = 0;
        unsigned long region = 0; // none: the window had no shape of its own
    };
    static std::optional<PointerImage> pointerImage();

    // Gives a mapped window an empty shape: it draws nothing and the screen shows what is behind
    // it, yet it stays mapped, so it keeps the keyboard focus and its place. Absent when the session
    // can't shape windows.
    static std::optional<SavedShape> emptyShape(unsigned long window);
    static void restoreShape(const SavedShape& saved);
};

} // namespace kolvi
