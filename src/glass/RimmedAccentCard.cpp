/*
 * Paints an opaque rounded base, then the accent wash, then the rim, each over the one before. The
 * scaling helper leaves the painter's transform changed and has to come before the drawing it
 * should affect, so a caller that draws more afterwards must save and restore around it; paint
 * restores what it changes itself.
 */
#include "glass/RimmedAccentCard.h"

#include "glass/ColorAlpha.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace kolvi {

namespace {

QPainterPath rounded(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

void RimmedAccentCard::scaleForPresence(QPainter& painter, const QRectF& capsule, qreal presence)
{
    const qreal scale = 0.9 + 0.1 * presence;
    // Applied to a point in reverse order: top centre to the origin, scale, then back, so that
    // point stays put. Presence 0.5 scales by 0.95.
    painter.translate(capsule.center().x(), capsule.top());
    painter.scale(scale, scale);
    painter.translate(-capsule.center().x(), -capsule.top());
}

void RimmedAccentCard::paint(QPainter& painter, const QRectF& capsule, qreal cornerRadius, const QColor& accent,
                             const Tint& tint)
{
    painter.save();
    const QPainterPath shape = rounded(capsule, cornerRadius);
    painter.fillPath(shape, QColor(8, 10, 15));
    QLinearGradient wash(capsule.bottomLeft(), capsule.topRight());
    wash.setColorAt(0, withAlpha(accent, tint.wash));
    wash.setColorAt(0.5, withAlpha(accent, tint.washMiddle));
    wash.setColorAt(1, Qt::transparent);
    painter.fillPath(shape, wash);

    QLinearGradient rim(capsule.topRight(), capsule.bottomLeft());
    rim.setColorAt(0, withAlpha(Qt::white, tint.rimStart));
    rim.setColorAt(0.5, withAlpha(accent, tint.rimAccent));
    rim.setColorAt(1, withAlpha(Qt::white, tint.rimEnd));
    painter.setPen(QPen(QBrush(rim), 1));
    painter.setBrush(Qt::NoBrush);
    // A pen one unit wide reaches half a unit to either side of its path, so the inset keeps the
    // rim within the capsule; the radius shrinks equally to keep the corners concentric.
    painter.drawPath(rounded(capsule.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5));
    painter.restore();
}

} // namespace kolvi
