#include "panel/shell/FloatingGlassShape.h"

#include <QLineF>
#include <algorithm>

namespace kolvi {

QPainterPath FloatingGlassShape::path(const QRectF& frame) const
{
    const QRectF body = frame.adjusted(0, caretHeight, 0, 0);
    const qreal radius = std::min({cornerRadius, body.width() / 2, body.height() / 2});
    QPainterPath path;
    path.addRoundedRect(body, radius, radius);
    if (caretHeight <= 0 || caretWidth <= 0)
        return path;

    // Keep the caret on the straight part of the top edge, whatever offset placement asked for.
    const qreal halfWidth = caretWidth / 2;
    const qreal low = body.left() + radius + halfWidth;
    const qreal high = body.right() - radius - halfWidth;
    if (low > high)
        return path;
    const qreal centre = std::clamp(frame.center().x() + caretOffsetX, low, high);

    const QPointF baseLeft(centre - halfWidth, body.top());
    const QPointF tip(centre, frame.top());
    const QPointF baseRight(centre + halfWidth, body.top());
    // The tip is rounded by cutting both flanks short of it and joining them with a curve.
    const qreal flank = QLineF(tip, baseLeft).length();
    const qreal cut = std::min(1.0, tipRadius * 1.5 / flank);
    QPainterPath caret;
    caret.moveTo(baseLeft + QPointF(0, 1)); // overlap the body so the union leaves no seam
    caret.lineTo(baseLeft);
    caret.lineTo(tip + (baseLeft - tip) * cut);
    caret.quadTo(tip, tip + (baseRight - tip) * cut);
    caret.lineTo(baseRight);
    caret.lineTo(baseRight + QPointF(0, 1));
    caret.closeSubpath();
    return path.united(caret).simplified();
}

} // namespace kolvi
