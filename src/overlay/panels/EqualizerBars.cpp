/*
 * Draws a row of five rounded bars whose heights follow an amplitude and ripple with time. Nothing
 * is stored: the caller passes the time and repaints to make the bars move.
 */
#include "overlay/panels/EqualizerBars.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kolvi {

namespace {

constexpr int barCount = 5;
constexpr qreal barWidth = 3;
constexpr qreal spacing = 3;

} // namespace

double EqualizerBars::level(double amplitude)
{
    // The root lifts quiet input: an amplitude of 0.12 gives 0.6.
    return std::min(1.0, std::sqrt(3 * std::clamp(amplitude, 0.0, 1.0)));
}

double EqualizerBars::barHeight(int index, qreal weight, double level, double t)
{
    // At level 0 a bar ripples between 3 and 4.5 points; at level 1 and weight 1, between 18 and
    // 22.5. The index shifts the phase, so the ripple travels along the row.
    return 3 + 15 * weight * level + (1.5 + 3 * level) * (0.5 + 0.5 * std::sin(9 * t + 0.85 * index));
}

void EqualizerBars::paint(QPainter& painter, const QRectF& box, const QColor& color, double amplitude,
                          const QList<qreal>& barWeights, double t)
{
    const double barLevel = level(amplitude);
    const qreal rowWidth = barCount * barWidth + (barCount - 1) * spacing;
    qreal x = box.center().x() - rowWidth / 2;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (int i = 0; i < barCount && i < barWeights.size(); ++i, x += barWidth + spacing) {
        const qreal height = barHeight(i, barWeights[i], barLevel, t);
        painter.drawRoundedRect(QRectF(x, box.center().y() - height / 2, barWidth, height), barWidth / 2, barWidth / 2);
    }
    painter.restore();
}

} // namespace kolvi
