#pragma once

#include "overlay/windows/ScreenAnnotation.h"

#include <QPainterPath>
#include <QSizeF>

namespace kolvi {

// The outlines of the screen marks and where their captions go, in the screen's own space.
class AnnotationGeometry {
public:
    // Captions keep their centre at least this far from the left and right edges.
    static constexpr double captionEdgeInset = 70;
    // A one-point arrow's tail sits this far from its head along both axes.
    static constexpr double automaticTailOffset = 64;
    static constexpr double arrowBarbLength = 15;
    // The space between an arrow's head (or a path's end) and its caption.
    static constexpr double captionTailGap = 8;
    // The least space between a caption and the screen's edges, and between two captions.
    static constexpr double captionMargin = 2;
    static constexpr double captionSpacing = 4;

    static double cornerRadius(QSizeF boxSize);
    static QPointF arrowTail(const ScreenAnnotation::Arrow& arrow);
    // Shaft first, then the two barbs of the open head, so a trace draws the head last.
    static QPainterPath arrowPath(QPointF start, QPointF end);
    static QPainterPath freehandPath(const QList<QPointF>& points);
    // The outline of a mark in the order it is traced.
    static QPainterPath outline(const ScreenAnnotation::Kind& kind);
    // Where a caption of the given size goes: above or below a box or an oval, beyond the head of an
    // arrow or the end of a path, away from the line that reaches it; always wholly on the screen.
    static QPointF captionCentre(const ScreenAnnotation::Kind& kind, QSizeF container, QSizeF caption);
    // The captions' frames in the order they are given, each one moved off those before it; an
    // empty size stands for a mark without a caption and keeps an empty frame.
    static QList<QRectF> captionFrames(const QList<std::pair<ScreenAnnotation::Kind, QSizeF>>& captions,
                                       QSizeF container);
    // Rectangles that together cover a mark's traced line reaching the given distance either side of
    // it, and little beside it: straight runs along an axis are one rectangle each, anything else is
    // cut into short pieces, so a box's inside stays free.
    static QList<QRectF> strokeFrames(const ScreenAnnotation::Kind& kind, double reach);
    // The part of path from its start to the given fraction of its length (0 to 1).
    static QPainterPath trimmed(const QPainterPath& path, double fraction);
    // Boxes and ovals are dashed; arrows and paths are solid.
    static bool isDashed(const ScreenAnnotation::Kind& kind);
};

} // namespace kolvi
