#pragma once

#include "overlay/windows/ScreenAnnotation.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace kolvi {

// The geometry of a step the user is asked to do by hand: the mark around its target, the arrow of
// a drag and whether the pointer is on the target. Marks are in points of their own screen (origin
// top left, y down).
class UserStepMarks {
public:
    static constexpr double padding = 4;
    static constexpr double ovalMaxSide = 44;
    static constexpr double arrowStartPush = 6;
    static constexpr double hitRadius = 40;
    static constexpr QSizeF defaultDragHalfSize{34, 34};
    static constexpr double markAppearDelay = 0.35;
    static constexpr double arrowAppearDelay = 1.05;

    // The rectangle around a target of that half-size, with room to spare on every side.
    static QRectF markRect(QPointF centre, QSizeF halfSize);
    // A small, nearly square mark is an oval, every other a box.
    static ScreenAnnotation mark(const QRectF& rect, const QRectF& displayFrame);
    // Where the segment from the centre of rect to point leaves rect, pushed a little further toward
    // the point but never past it; the centre when the point lies inside.
    static QPointF edgePoint(const QRectF& rect, QPointF point);
    // The arrow of a drag, from just outside its source mark to the drop point.
    static ScreenAnnotation dragArrow(const QRectF& sourceMark, QPointF destination, QString label,
                                      const QRectF& displayFrame);
    // Inclusive: exactly the hit radius away still counts.
    static bool isNear(QPointF pointer, QPointF target);
};

} // namespace kolvi
