#pragma once

#include <QPainterPath>
#include <QRectF>

namespace kolvi {

// The mascot's blob: a rounded, slightly pear-shaped outline drawn in a 120 by 104 design box and
// fitted into a rectangle with its proportions kept, centred.
class MascotBodyShape {
public:
    static QPainterPath path(const QRectF& rect);
};

} // namespace kolvi
