#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace kolvi {

// Where the companion cursor and its bubble go on one screen. Global points (origin at the bottom
// left of the primary screen, y up) come in; positions in the screen's own space (origin at its top
// left, y down) come out.
class CursorPlacement {
public:
    // How far the dot trails the mouse, and how near the screen's edges it may come.
    static constexpr QPointF followOffset{35, 25};
    static constexpr double edgeMargin = 20;
    static constexpr double followTopMargin = 30;
    // The margin around a screen within which the mouse still counts as on it.
    static constexpr double screenMargin = 4;
    // The ring pulsing around the pointed spot widens from the first radius to the second.
    static constexpr double ringRestRadius = 8;
    static constexpr double widestRingRadius = 44;

    explicit CursorPlacement(const QRectF& screenFrame) : m_frame(screenFrame) { }

    QPointF local(QPointF globalPoint) const;
    bool isUnderMouse(QPointF globalMouse) const;
    // The dot beside the mouse, kept inside the screen.
    QPointF followPosition(QPointF globalMouse) const;
    // Where the dot rests while pointing at a target: just right of and below it, inside the screen.
    QPointF pointingDestination(QPointF globalTarget) const;
    // Whether this screen takes a target shown on the screen with frame displayFrame.
    bool takesTarget(const QRectF& displayFrame) const;

    // The centre of the bubble of the given size beside the dot at cursorPosition: below and right of
    // it, clear of the ring's widest circle.
    static QPointF bubbleCentre(QPointF cursorPosition, QSizeF bubbleSize);
    // The bubble's frame on a screen of the given size: below and right of the dot, or on the other
    // side of it where the screen ends first, wholly on the screen and clear of what is shown (the
    // marks' captions and lines).
    static QRectF bubbleFrame(QPointF cursorPosition, QSizeF bubbleSize, QSizeF screenSize,
                              const QList<QRectF>& occupied);

private:
    QRectF m_frame;
};

} // namespace kolvi
