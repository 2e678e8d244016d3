/*
 * Turns the points of a drawn stroke into a padded bounding rectangle in global coordinates, or
 * nothing if the stroke is empty or too small.
 */
#include "overlay/panels/LassoRegion.h"

#include <algorithm>

namespace kolvi {

std::optional<QRectF> LassoRegion::capturedRegion(const QList<QPointF>& points, const QRectF& panelFrame)
{
    if (points.isEmpty())
        return std::nullopt;
    auto [minX, maxX] = std::minmax_element(points.begin(), points.end(),
                                            [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    auto [minY, maxY] = std::minmax_element(points.begin(), points.end(),
                                            [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    const qreal width = maxX->x() - minX->x();
    const qreal height = maxY->y() - minY->y();
    // Either side is enough to reject, so a long flat stroke gives none.
    if (width < minimumSide || height < minimumSide)
        return std::nullopt;
    // Padding comes after the size test: a 100 by 50 box becomes 120 by 70.
    return QRectF(panelFrame.x() + minX->x() - growth, panelFrame.y() + minY->y() - growth, width + 2 * growth,
                  height + 2 * growth);
}

} // namespace kolvi
