#pragma once

#include <QList>
#include <QRectF>

namespace kolvi {

// Moves a floating thing (a window, a caption) the least distance that keeps it inside an area and
// off other things already there. Works in any space whose y grows downward or upward alike.
class ClearPlacement {
public:
    // The rectangle of wanted's size nearest to wanted that lies inside bounds and at least gap away
    // from every obstacle. When no such place is found, wanted kept inside bounds (a rectangle
    // larger than bounds keeps its top-left corner in them).
    static QRectF place(const QRectF& wanted, const QList<QRectF>& obstacles, const QRectF& bounds, qreal gap);
    // rect moved the least distance into bounds.
    static QRectF inside(const QRectF& rect, const QRectF& bounds);
};

} // namespace kolvi
