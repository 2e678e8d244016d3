/*
 * Draws the eye as one open quadratic curve that peaks 5 points below the rectangle's top.
 */
#include "overlay/headsup/MascotSmilingEyeShape.h"

namespace kolvi {

QPainterPath MascotSmilingEyeShape::path(const QRectF& rect)
{
    QPainterPath arch(QPointF(rect.left() + 1, rect.top() + 9));
    arch.quadTo(QPointF(rect.left() + 9, rect.top() + 1), QPointF(rect.left() + 17, rect.top() + 9));
    return arch;
}

} // namespace kolvi
