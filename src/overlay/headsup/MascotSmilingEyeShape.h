#pragma once

#include <QPainterPath>
#include <QRectF>

namespace kolvi {

// One closed, smiling eye: an arch like a caret, in points from the rectangle's origin (18 by 10),
// not scaled to the rectangle.
class MascotSmilingEyeShape {
public:
    static QPainterPath path(const QRectF& rect);
};

} // namespace kolvi
