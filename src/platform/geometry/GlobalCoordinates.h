#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

class QScreen;

namespace kolvi {

// The program keeps global screen positions with the origin at the bottom left of the primary
// screen and y growing upward, so that frames, pointer locations and the pixel formulas built on
// them read the same everywhere. Qt and X11 put the origin at the top left with y growing downward.
// This is the one place that maps between the two; nothing else flips y.
class GlobalCoordinates {
public:
    // primaryQtGeometry: the primary screen's geometry in Qt's global coordinates.
    explicit GlobalCoordinates(const QRectF& primaryQtGeometry);

    // The mapping for the screens as they are now (identity-sized when there is no screen).
    static GlobalCoordinates current();

    QPointF fromQt(const QPointF& qtPoint) const;
    QPointF toQt(const QPointF& globalPoint) const;
    QRectF fromQt(const QRectF& qtRect) const;
    QRectF toQt(const QRectF& globalRect) const;

    // A screen's frame in global coordinates.
    QRectF frameOf(const QScreen* screen) const;
    // The frames of every screen as they are now, the primary screen first.
    static QList<QRectF> screenFrames();

    // A global point in the space of the screen with the given global frame: origin at that
    // screen's top-left corner, y growing downward (what a window covering the screen draws in).
    static QPointF toScreenLocal(const QRectF& screenFrame, const QPointF& globalPoint);
    // The reverse: a point of that screen's own space in global coordinates.
    static QPointF fromScreenLocal(const QRectF& screenFrame, const QPointF& localPoint);

    // The pointer location in global coordinates.
    static QPointF pointerLocation();

    // Whether rect holds point, the maximum edges excluded (a point on the top or right edge of a
    // frame lies outside it).
    static bool contains(const QRectF& rect, const QPointF& point);

private:
    qreal m_originX; // Qt x of the primary screen's left edge
    qreal m_primaryBottom; // Qt y of the primary screen's bottom edge
};

} // namespace kolvi
