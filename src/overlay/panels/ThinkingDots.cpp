/*
 * Draws a row of dots whose size and opacity follow from index and time alone, so repeated
 * painting with a growing t animates them.
 */
#include "overlay/panels/ThinkingDots.h"

#include <QPainter>

#include <cmath>

namespace kolvi {

namespace {

constexpr qreal diameter = 6;
constexpr qreal spacing = 5;

} // namespace

ThinkingDots::Dot ThinkingDots::dot(int index, double t)
{
    // pulse runs from 0 to 1, so scale spans 0.55 to 1.1 and opacity 0.45 to 1.
    const double pulse = 0.5 + 0.5 * std::sin(5 * t + 0.6 * index);
    return {0.55 + 0.55 * pulse, 0.45 + 0.55 * pulse};
}

void ThinkingDots::paint(QPainter& painter, const QRectF& box, const QColor& color, double t)
{
    // Three dots give 18 + 10 = 28, which puts the first centre 11 left of the box's.
    const qreal rowWidth = count * diameter + (count - 1) * spacing;
    const QPointF first(box.center().x() - rowWidth / 2 + diameter / 2, box.center().y());
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (int i = 0; i < count; ++i) {
        const Dot d = dot(i, t);
        const qreal radius = diameter / 2 * d.scale;
        painter.setOpacity(d.opacity);
        painter.drawEllipse(first + QPointF(i * (diameter + spacing), 0), radius, radius);
    }
    painter.restore();
}

} // namespace kolvi
