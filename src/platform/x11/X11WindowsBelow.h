#pragma once

#include <QImage>
#include <QList>
#include <QRect>

namespace kolvi {

// What the windows of other programs show below a window of ours. Under a compositing manager
// every top-level window keeps its whole picture, covered or not, so each is read on its own and
// ours never has to leave the screen for it.
class X11WindowsBelow {
public:
    struct Window {
        // The window's picture over area: premultiplied ARGB for a window with an alpha channel,
        // else opaque. Null when it can't be read, for a window that may show anything.
        QImage image;
        // In the root window's pixels.
        QRect area;

        bool operator==(const Window&) const = default;
    };

    // The windows stacked below the top-level window that is or holds above (a window manager's
    // frame holds the window it decorates), each with its part over area (root-window pixels),
    // the lowest first. Only windows that are mapped and show something count; one that is or
    // holds a window of own is left out. None when above is not on the screen. Opens a connection
    // of its own and reads every picture over the wire: for a worker thread.
    static QList<Window> read(unsigned long above, const QRect& area, const QList<unsigned long>& own);
};

} // namespace kolvi
