#pragma once

#include <QRect>
#include <QRegion>

class QScreen;

namespace kolvi {

// Where the program's floating windows (the pills, the result card, the key hint) may go on a
// screen: inside the part of it the desktop's own bars leave free, and off the panel while the
// panel is shown. In the toolkit's global coordinates.
class FloatingPlacement {
public:
    // The space kept between a floating window and the panel.
    static constexpr int coverGap = 8;

    struct Screen {
        QRect frame;
        QRect workArea; // the frame less the desktop's bars
        friend bool operator==(const Screen&, const Screen&) = default;
    };

    // The screen as the desktop has it now. On X11 the work area comes from the struts of the
    // desktop's bars and its _NET_WORKAREA; elsewhere from the toolkit.
    static Screen of(const QScreen* screen);
    // The frame of wanted's size nearest to it inside the screen's work area, off the covered region.
    static QRect clear(const QRect& wanted, const Screen& screen, const QRegion& covered);
};

} // namespace kolvi
