#include "platform/geometry/ClearPlacement.h"

#include <QLineF>

#include <algorithm>
#include <optional>

namespace kolvi {

namespace {

// Two moves get past two obstacles side by side, as many as anything the program places meets at once
// (the panel, or the captions already shown).
constexpr int searchDepth = 2;

bool isClear(const QRectF& rect, const QList<QRectF>& grownObstacles)
{
    return std::none_of(grownObstacles.begin(), grownObstacles.end(),
                        [&rect](const QRectF& obstacle) { return obstacle.intersects(rect); });
}

// The four places beside obstacle that rect reaches by moving along one axis.
QList<QRectF> besides(const QRectF& rect, const QRectF& obstacle)
{
    return {rect.translated(obstacle.left() - rect.right(), 0), rect.translated(obstacle.right() - rect.left(), 0),
            rect.translated(0, obstacle.top() - rect.bottom()), rect.translated(0, obstacle.bottom() - rect.top())};
}

struct Search {
    QPointF wantedCentre;
    QList<QRectF> obstacles;
    QRectF bounds;
    std::optional<QRectF> best;

    double distance(const QRectF& rect) const { return QLineF(wantedCentre, rect.center()).length(); }

    void from(const QRectF& rect, int depth)
    {
        if (best && distance(rect) >= distance(*best))
            return; // moving on only takes it further away
        if (isClear(rect, obstacles)) {
            best = rect;
            return;
        }
        if (depth == 0)
            return;
        for (const QRectF& obstacle : std::as_const(obstacles)) {
            if (!obstacle.intersects(rect))
                continue;
            for (const QRectF& moved : besides(rect, obstacle)) {
                const QRectF kept = ClearPlacement::inside(moved, bounds);
                // Pushed back by an edge onto the obstacle: no way past it on this side.
                if (!kept.intersects(obstacle))
                    from(kept, depth - 1);
            }
        }
    }
};

} // namespace

QRectF ClearPlacement::inside(const QRectF& rect, const QRectF& bounds)
{
    const qreal x = std::max(std::min(rect.left(), bounds.right() - rect.width()), bounds.left());
    const qreal y = std::max(std::min(rect.top(), bounds.bottom() - rect.height()), bounds.top());
    return QRectF(QPointF(x, y), rect.size());
}

QRectF ClearPlacement::place(const QRectF& wanted, const QList<QRectF>& obstacles, const QRectF& bounds, qreal gap)
{
    const QRectF start = inside(wanted, bounds);
    Search search{wanted.center(), {}, bounds, std::nullopt};
    for (const QRectF& obstacle : obstacles) {
        if (!obstacle.isEmpty())
            search.obstacles.append(obstacle.adjusted(-gap, -gap, gap, gap));
    }
    search.from(start, searchDepth);
    return search.best.value_or(start);
}

} // namespace kolvi
