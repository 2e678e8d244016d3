/*
 * Draws the blob from five curves that start and end at the same point, then maps it into the
 * given rectangle.
 */
#include "overlay/headsup/MascotBodyShape.h"

#include <QTransform>

#include <algorithm>

namespace kolvi {

QPainterPath MascotBodyShape::path(const QRectF& rect)
{
    constexpr qreal designWidth = 120;
    constexpr qreal designHeight = 104;
    QPainterPath outline(QPointF(60, 2));
    outline.cubicTo(QPointF(84, 2), QPointF(100, 14), QPointF(106, 34));
    outline.cubicTo(QPointF(112, 54), QPointF(112, 74), QPointF(94, 88));
    outline.cubicTo(QPointF(76, 102), QPointF(44, 102), QPointF(26, 88));
    outline.cubicTo(QPointF(8, 74), QPointF(8, 52), QPointF(14, 32));
    outline.cubicTo(QPointF(20, 12), QPointF(36, 2), QPointF(60, 2));
    outline.closeSubpath();

    // The tighter side decides: a 240 by 240 rectangle gives min(2, 2.31) = 2, leaving 16 points
    // above and below.
    const qreal scale = std::min(rect.width() / designWidth, rect.height() / designHeight);
    QTransform fit;
    fit.translate(rect.left() + (rect.width() - designWidth * scale) / 2,
                  rect.top() + (rect.height() - designHeight * scale) / 2);
    fit.scale(scale, scale);
    return fit.map(outline);
}

} // namespace kolvi
