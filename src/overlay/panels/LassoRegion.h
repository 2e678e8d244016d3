#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

namespace kolvi {

// The region a lasso gesture circled: the bounding box of every drawn point, grown on each side.
class LassoRegion {
public:
    // A box narrower or lower than this is a slip of the hand, not a region.
    static constexpr qreal minimumSide = 8;
    static constexpr qreal growth = 10;

    // points: in the lasso's view (origin at the bottom left of its screen, y up); panelFrame: the
    // lasso's frame in global coordinates. The region in global coordinates, or none when the
    // gesture is to be abandoned.
    static std::optional<QRectF> capturedRegion(const QList<QPointF>& points, const QRectF& panelFrame);
};

} // namespace kolvi
