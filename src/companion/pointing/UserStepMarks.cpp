/*
 * Works out the shapes drawn for a step done by hand and tests whether the pointer is on its
 * target. markRect turns a centre and half size into a padded rectangle, which mark wraps as an
 * oval or a box and dragArrow uses to find its start. Nothing is stored, so mark and dragArrow
 * need the same rectangle for the arrow to begin at the drawn edge.
 */
#include "companion/pointing/UserStepMarks.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kolvi {

namespace {

// Offsets up to this count as zero, so edgePoint does not divide by them.
constexpr double negligible = 0.001;

} // namespace

QRectF UserStepMarks::markRect(QPointF centre, QSizeF halfSize)
{
    const double hw = halfSize.width() + padding;
    const double hh = halfSize.height() + padding;
    return {centre.x() - hw, centre.y() - hh, 2 * hw, 2 * hh};
}

ScreenAnnotation UserStepMarks::mark(const QRectF& rect, const QRectF& displayFrame)
{
    const double aspect = rect.width() / std::max(rect.height(), 1.0);
    // A half size of 16 by 16 is padded to 40 by 40, an oval; 34 by 34 becomes 76 by 76, a box.
    const bool oval = std::max(rect.width(), rect.height()) < ovalMaxSide && aspect > 0.75 && aspect < 1.33;
    ScreenAnnotation annotation;
    annotation.kind = oval ? ScreenAnnotation::Kind(ScreenAnnotation::Oval{rect}) : ScreenAnnotation::Box{rect};
    annotation.displayFrame = displayFrame;
    annotation.appearDelay = markAppearDelay;
    return annotation;
}

QPointF UserStepMarks::edgePoint(const QRectF& rect, QPointF point)
{
    const QPointF centre = rect.center();
    const double dx = point.x() - centre.x();
    const double dy = point.y() - centre.y();
    if (std::abs(dx) <= negligible && std::abs(dy) <= negligible)
        return centre;
    // An axis with no offset cannot limit the way out, so it gets the largest double and the other
    // axis decides.
    const double tx =
        std::abs(dx) > negligible ? (rect.width() / 2) / std::abs(dx) : std::numeric_limits<double>::max();
    const double t = std::abs(dy) > negligible ? std::min(tx, (rect.height() / 2) / std::abs(dy)) : tx;
    if (!std::isfinite(t) || t > 1)
        return centre;
    const double distance = std::hypot(dx, dy);
    // For a 100 by 40 rect centred on (50, 20) and a point at (250, 20), t is 0.25 and the push
    // adds 6 / 200, so the arrow starts at x = 106, six past the edge.
    const double pushed = std::min(distance > negligible ? t + arrowStartPush / distance : t, 1.0);
    return {centre.x() + dx * pushed, centre.y() + dy * pushed};
}

ScreenAnnotation UserStepMarks::dragArrow(const QRectF& sourceMark, QPointF destination, QString label,
                                          const QRectF& displayFrame)
{
    ScreenAnnotation annotation;
    annotation.kind = ScreenAnnotation::Arrow{edgePoint(sourceMark, destination), destination};
    annotation.label = std::move(label);
    annotation.displayFrame = displayFrame;
    annotation.appearDelay = arrowAppearDelay;
    return annotation;
}

bool UserStepMarks::isNear(QPointF pointer, QPointF target)
{
    return QLineF(pointer, target).length() <= hitRadius;
}

} // namespace kolvi
