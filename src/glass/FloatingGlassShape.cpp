/*
 * Builds the outline clockwise from the left end of the top edge, over the caret and round the
 * four corners. The rectangle is inset first, and the corner radius and the caret's place are
 * worked out from that smaller one. The caret's tip and the corners go through addTangentArc,
 * which takes its incoming direction from where the path stands, so the order of the segments
 * matters.
 */
#include "glass/FloatingGlassShape.h"

#include <QLineF>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace kolvi {

namespace {

// A zero vector stays zero instead of being divided by its length.
QPointF unit(QPointF vector)
{
    const qreal length = std::hypot(vector.x(), vector.y());
    return length > 0 ? vector / length : QPointF();
}

// Qt measures arc angles counter-clockwise on screen, with y growing downwards.
qreal screenAngle(QPointF centre, QPointF point)
{
    return qRadiansToDegrees(std::atan2(centre.y() - point.y(), point.x() - centre.x()));
}

// Continues the path with a line to where an arc of radius meets the line towards corner, and that
// arc, which leaves tangent to the line from corner to next: the corner rounded off.
void addTangentArc(QPainterPath& path, QPointF corner, QPointF next, qreal radius)
{
    const QPointF from = path.currentPosition();
    const QPointF back = unit(from - corner);
    const QPointF ahead = unit(next - corner);
    // Rounding can push the product just past 1, where acos gives NaN.
    const qreal cosine = std::clamp(back.x() * ahead.x() + back.y() * ahead.y(), -1.0, 1.0);
    const qreal angle = std::acos(cosine);
    // Without a radius, or where the lines fold back or run straight on, there is no usable arc,
    // so the corner stays sharp.
    if (radius <= 0 || angle < 1e-6 || angle > M_PI - 1e-6) {
        path.lineTo(corner);
        return;
    }
    // Distance from the corner to both tangent points. A right angle with radius 22 gives 22; the
    // default caret's tip, with tan(angle / 2) = 10 / 9 and radius 3, gives 2.7.
    const qreal reach = radius / std::tan(angle / 2);
    const QPointF start = corner + back * reach;
    const QPointF end = corner + ahead * reach;
    const QPointF centre = corner + unit(back + ahead) * (radius / std::sin(angle / 2));
    path.lineTo(start);
    const qreal startAngle = screenAngle(centre, start);
    qreal sweep = screenAngle(centre, end) - startAngle;
    // Takes the short way round where atan2 jumps: the bottom left corner runs from -90 to 180
    // degrees, and the difference of 270 becomes -90.
    if (sweep > 180)
        sweep -= 360;
    else if (sweep < -180)
        sweep += 360;
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), startAngle, sweep);
}

} // namespace

QRectF FloatingGlassShape::insetRect(const QRectF& rect) const
{
    return rect.adjusted(inset, inset, -inset, -inset);
}

qreal FloatingGlassShape::effectiveCornerRadius(const QRectF& rect) const
{
    const QRectF r = insetRect(rect);
    // A body 200 wide and 31 high gets 15.5 instead of 22; one without room gets 0, not a negative
    // radius.
    return std::max<qreal>(0, std::min(cornerRadius, std::min(r.height() - caretHeight, r.width()) / 2));
}

qreal FloatingGlassShape::caretTipX(const QRectF& rect) const
{
    const QRectF r = insetRect(rect);
    const qreal c = effectiveCornerRadius(rect);
    const qreal h = caretWidth / 2;
    // For an inset rectangle from 0 to 300 with radius 22 and half caret 10, the tip stays within
    // 34 to 266.
    const qreal lowest = r.left() + c + h + 2;
    const qreal highest = r.right() - c - h - 2;
    if (lowest > highest)
        return r.center().x();
    return std::clamp(r.center().x() + caretOffsetX, lowest, highest);
}

QPainterPath FloatingGlassShape::path(const QRectF& rect) const
{
    const QRectF r = insetRect(rect);
    QPainterPath path;
    if (r.width() <= 0 || r.height() - caretHeight <= 0)
        return path;
    const qreal bodyTop = r.top() + caretHeight;
    const qreal c = effectiveCornerRadius(rect);
    const qreal h = caretWidth / 2;
    const qreal tipX = caretTipX(rect);

    path.moveTo(r.left() + c, bodyTop);
    path.lineTo(tipX - h, bodyTop);
    // The corner given is where the caret's sides would meet; with the default sizes, rounding
    // leaves the drawn tip about 1 px lower.
    addTangentArc(path, QPointF(tipX, r.top()), QPointF(tipX + h, bodyTop), caretTipRadius);
    path.lineTo(tipX + h, bodyTop);
    path.lineTo(r.right() - c, bodyTop);
    addTangentArc(path, QPointF(r.right(), bodyTop), QPointF(r.right(), bodyTop + c), c);
    path.lineTo(r.right(), r.bottom() - c);
    addTangentArc(path, r.bottomRight(), QPointF(r.right() - c, r.bottom()), c);
    path.lineTo(r.left() + c, r.bottom());
    addTangentArc(path, r.bottomLeft(), QPointF(r.left(), r.bottom() - c), c);
    path.lineTo(r.left(), bodyTop + c);
    addTangentArc(path, QPointF(r.left(), bodyTop), QPointF(r.left() + c, bodyTop), c);
    path.closeSubpath();
    return path;
}

// Adds to the inset already there, so repeated calls add up.
FloatingGlassShape FloatingGlassShape::insetBy(qreal amount) const
{
    FloatingGlassShape copy = *this;
    copy.inset += amount;
    return copy;
}

} // namespace kolvi
