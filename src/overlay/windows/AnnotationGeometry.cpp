/*
 * Turns the marks of a screen into painter paths and works out where their captions and strokes
 * lie, without keeping any state between calls. outline() picks the path for a kind of mark, and
 * strokeFrames() cuts that same path into covering rectangles. A caption's place is chosen by kind
 * in captionCentre(), shifted onto the screen, and then handed by captionFrames() to
 * ClearPlacement together with the frames already given out. So the order of the captions matters:
 * an earlier one keeps its place and a later one gives way. trimmed() works on any path and
 * measures it by its flattened length.
 */
#include "overlay/windows/AnnotationGeometry.h"

#include "platform/geometry/ClearPlacement.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace kolvi {

namespace {

// Gathers the call operators of several lambdas in one object, so std::visit calls the one whose
// parameter fits the alternative held. An alternative that no lambda accepts fails to compile.
template <class... Handlers> struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Spelled out for compilers that don't deduce an aggregate's arguments yet (clang-tidy's among them).
template <class... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

double clampedCaptionX(double x, double containerWidth)
{
    // The left inset is applied last and so wins in a container narrower than both insets: at
    // width 100, x = 50 first becomes 30 and then 70. std::clamp is undefined when its bounds
    // cross like that.
    return std::max(std::min(x, containerWidth - AnnotationGeometry::captionEdgeInset),
                    AnnotationGeometry::captionEdgeInset);
}

// How long a piece of a slanted or curved line may be when it is covered by rectangles.
constexpr double strokePieceLength = 12;

void appendSegmentFrames(QList<QRectF>& frames, const QLineF& segment, double reach)
{
    // A run that strays less than half a unit from an axis fits one rectangle closely, however
    // long it is. A slanted run would fill a large box, so it is cut: a length of 30 gives
    // ceil(2.5) = 3 pieces of 10.
    const bool alongAnAxis = std::abs(segment.dx()) < 0.5 || std::abs(segment.dy()) < 0.5;
    const int pieces = alongAnAxis ? 1 : std::max(1, int(std::ceil(segment.length() / strokePieceLength)));
    for (int i = 0; i < pieces; ++i) {
        const QRectF piece = QRectF(segment.pointAt(double(i) / pieces), segment.pointAt(double(i + 1) / pieces));
        // A segment running left or up gives a negative width or height, and growing that by reach
        // would shrink it, hence normalized() first. A level segment has no height until reach is
        // added on both sides.
        frames.append(piece.normalized().adjusted(-reach, -reach, reach, reach));
    }
}

QPointF captionAboveOrBelow(const QRectF& rect, double containerWidth)
{
    // With the top at 40 the caption's centre goes to 24; with the top at 30 it would be at 14,
    // too close to the screen's edge, so it goes 16 below the bottom instead.
    const double above = rect.top() - 16;
    return {clampedCaptionX(rect.center().x(), containerWidth), above < 16 ? rect.bottom() + 16 : above};
}

QPointF captionAtPoint(QPointF point, double containerWidth)
{
    return {clampedCaptionX(point.x(), containerWidth), std::max(point.y() - 18, 14.0)};
}

// Beyond the end of a line on the line from previous through it, so the caption never lies across
// its own line.
QPointF captionBeyondEnd(QPointF end, QPointF previous, QSizeF caption, double containerWidth)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // Two equal points give no direction and would divide by zero below, so the caption then goes
    // just above the end.
    const double length = QLineF(previous, end).length();
    if (length <= 0)
        return captionAtPoint(end, containerWidth);
    const QPointF away = (end - previous) / length;
    // How far the caption's edge lies from its centre in that direction, and the step that leaves the
    // gap between that edge and the tail.
    const double across = std::abs(away.x()) > 0 ? caption.width() / 2 / std::abs(away.x()) : infinity;
    // An axis the direction doesn't move along counts as infinitely far, so the other one decides
    // which edge of the caption faces the line.
    const double down = std::abs(away.y()) > 0 ? caption.height() / 2 / std::abs(away.y()) : infinity;
    const double gap = AnnotationGeometry::captionTailGap / (across < down ? std::abs(away.x()) : std::abs(away.y()));
    // For a caption of 100 x 20 and the direction (0.6, 0.8), across is 83.3 and down is 12.5, so
    // the top edge faces the line. The gap is 8 / 0.8 = 10, and the centre lies 22.5 along the
    // line, which is 18 down: half the height plus the 8 of space.
    const QPointF centre = end + away * (std::min(across, down) + gap);
    return {clampedCaptionX(centre.x(), containerWidth), std::max(centre.y(), 14.0)};
}

// The centre moved the least so the whole caption lies on the screen (its left edge wins on a
// screen narrower than it).
QPointF keptOnScreen(QPointF centre, QSizeF caption, QSizeF container)
{
    const QRectF screen = QRectF(QPointF(), container)
                              .adjusted(AnnotationGeometry::captionMargin, AnnotationGeometry::captionMargin,
                                        -AnnotationGeometry::captionMargin, -AnnotationGeometry::captionMargin);
    const QRectF frame(centre - QPointF(caption.width() / 2, caption.height() / 2), caption);
    return ClearPlacement::inside(frame, screen).center();
}

} // namespace

double AnnotationGeometry::cornerRadius(QSizeF boxSize)
{
    // The radius follows the shorter side, so a 20 x 50 box gets 4.4; from a side of about 41 on
    // it stays at 9.
    return std::min(std::min(boxSize.width(), boxSize.height()) * 0.22, 9.0);
}

QPointF AnnotationGeometry::arrowTail(const ScreenAnnotation::Arrow& arrow)
{
    if (arrow.start)
        return *arrow.start;
    // A head at (50, 300) gets its tail at (114, 236). As 90 is more than the offset of 64, a tail
    // going left or up still starts at least 26 from that edge.
    const QPointF end = arrow.end;
    // Near the top or left edge the tail goes right or down, elsewhere left or up.
    return {end.x() < 90 ? end.x() + automaticTailOffset : end.x() - automaticTailOffset,
            end.y() < 90 ? end.y() + automaticTailOffset : end.y() - automaticTailOffset};
}

QPainterPath AnnotationGeometry::arrowPath(QPointF start, QPointF end)
{
    QPainterPath path(start);
    path.lineTo(end);
    const double theta = std::atan2(end.y() - start.y(), end.x() - start.x());
    // Both barbs point back from the head, turned by a seventh of a half circle to either side of
    // the shaft. Starting each with moveTo() makes it a subpath of its own, which trimmed() and
    // strokeFrames() rely on to leave out the jump back to the head.
    for (double side : {-1.0, 1.0}) {
        const double angle = theta + side * std::numbers::pi / 7;
        path.moveTo(end);
        path.lineTo(end - arrowBarbLength * QPointF(std::cos(angle), std::sin(angle)));
    }
    return path;
}

QPainterPath AnnotationGeometry::freehandPath(const QList<QPointF>& points)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    return path;
}

QPainterPath AnnotationGeometry::outline(const ScreenAnnotation::Kind& kind)
{
    return std::visit(Overloaded{
                          [](const ScreenAnnotation::Box& box) {
                              QPainterPath path;
                              const double r = cornerRadius(box.rect.size());
                              path.addRoundedRect(box.rect, r, r);
                              return path;
                          },
                          [](const ScreenAnnotation::Oval& oval) {
                              QPainterPath path;
                              path.addEllipse(oval.rect);
                              return path;
                          },
                          [](const ScreenAnnotation::Arrow& arrow) { return arrowPath(arrowTail(arrow), arrow.end); },
                          [](const ScreenAnnotation::Path& free) { return freehandPath(free.points); },
                      },
                      kind);
}

QPointF AnnotationGeometry::captionCentre(const ScreenAnnotation::Kind& kind, QSizeF container, QSizeF caption)
{
    const double width = container.width();
    const QPointF wanted =
        std::visit(Overloaded{
                       [width](const ScreenAnnotation::Box& box) { return captionAboveOrBelow(box.rect, width); },
                       [width](const ScreenAnnotation::Oval& oval) { return captionAboveOrBelow(oval.rect, width); },
                       [width, caption](const ScreenAnnotation::Arrow& arrow) {
                           return captionBeyondEnd(arrow.end, arrowTail(arrow), caption, width);
                       },
                       [width, caption](const ScreenAnnotation::Path& free) {
                           // Fewer than two points give no direction to continue in. An empty path
                           // falls back to the origin, which the last step moves onto the screen.
                           if (free.points.size() < 2)
                               return captionAtPoint(free.points.isEmpty() ? QPointF() : free.points.first(), width);
                           const qsizetype last = free.points.size() - 1;
                           return captionBeyondEnd(free.points[last], free.points[last - 1], caption, width);
                       },
                   },
                   kind);
    // The clamping so far looks at the centre alone: a caption 200 wide centred at 70 would still
    // begin at -30.
    return keptOnScreen(wanted, caption, container);
}

QList<QRectF> AnnotationGeometry::captionFrames(const QList<std::pair<ScreenAnnotation::Kind, QSizeF>>& captions,
                                                QSizeF container)
{
    const QRectF screen =
        QRectF(QPointF(), container).adjusted(captionMargin, captionMargin, -captionMargin, -captionMargin);
    QList<QRectF> frames;
    QList<QRectF> shown;
    for (const auto& [kind, size] : captions) {
        // The empty frame keeps the result's indexes in step with the captions, and leaving it out
        // of shown stops it from pushing later captions aside.
        if (size.isEmpty()) {
            frames.append(QRectF());
            continue;
        }
        const QPointF centre = captionCentre(kind, container, size);
        const QRectF wanted(centre - QPointF(size.width() / 2, size.height() / 2), size);
        frames.append(ClearPlacement::place(wanted, shown, screen, captionSpacing));
        shown.append(frames.last());
    }
    return frames;
}

QList<QRectF> AnnotationGeometry::strokeFrames(const ScreenAnnotation::Kind& kind, double reach)
{
    QList<QRectF> frames;
    // Curves come back flattened into short straight lines, one polygon per subpath, so no
    // rectangle bridges the gap between two subpaths.
    for (const QPolygonF& line : outline(kind).toSubpathPolygons()) {
        for (qsizetype i = 1; i < line.size(); ++i)
            appendSegmentFrames(frames, QLineF(line[i - 1], line[i]), reach);
    }
    return frames;
}

QPainterPath AnnotationGeometry::trimmed(const QPainterPath& path, double fraction)
{
    const QList<QPolygonF> pieces = path.toSubpathPolygons();
    double total = 0;
    for (const QPolygonF& piece : pieces) {
        for (qsizetype i = 1; i < piece.size(); ++i)
            total += QLineF(piece[i - 1], piece[i]).length();
    }
    // The length still to be spent, across all subpaths. An arrow with a shaft of 100 and two
    // barbs of 15 has 130 in total: at 0.5 half of that, 65, draws part of the shaft, and at 0.9
    // the 117 draw the shaft, one barb and 2 of the other.
    double left = total * std::clamp(fraction, 0.0, 1.0);
    QPainterPath result;
    for (const QPolygonF& piece : pieces) {
        // Stopping before moveTo() keeps a subpath that isn't reached yet from leaving a lone
        // point in the result.
        if (piece.isEmpty() || left <= 0)
            break;
        result.moveTo(piece.first());
        for (qsizetype i = 1; i < piece.size() && left > 0; ++i) {
            const QLineF segment(piece[i - 1], piece[i]);
            const double length = segment.length();
            // The division is reached only when length is greater than left, which is above zero
            // here, so a segment of no length can't divide by zero.
            result.lineTo(length <= left ? piece[i] : segment.pointAt(left / length));
            left -= length;
        }
    }
    return result;
}

bool AnnotationGeometry::isDashed(const ScreenAnnotation::Kind& kind)
{
    return std::holds_alternative<ScreenAnnotation::Box>(kind) || std::holds_alternative<ScreenAnnotation::Oval>(kind);
}

} // namespace kolvi
