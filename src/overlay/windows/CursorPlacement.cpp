/*
 * Turns global points into positions on one screen and finds room there for the dot and its
 * bubble. The dot's positions are made by converting to local space, adding an offset and clamping
 * to the margins. The bubble functions are static and work purely from the local position and
 * sizes they are given.
 */
#include "overlay/windows/CursorPlacement.h"

#include "platform/geometry/ClearPlacement.h"
#include "platform/geometry/GlobalCoordinates.h"

#include <algorithm>
#include <numbers>

namespace kolvi {

namespace {

// The lower bound wins when the bounds cross (a screen narrower than both margins).
double clamp(double value, double low, double high)
{
    return std::max(low, std::min(high, value));
}

} // namespace

QPointF CursorPlacement::local(QPointF globalPoint) const
{
    return GlobalCoordinates::toScreenLocal(m_frame, globalPoint);
}

bool CursorPlacement::isUnderMouse(QPointF globalMouse) const
{
    // Frames grown this way overlap where two screens touch, so near a shared edge the mouse can
    // count as on both.
    const QRectF grown = m_frame.adjusted(-screenMargin, -screenMargin, screenMargin, screenMargin);
    return GlobalCoordinates::contains(grown, globalMouse);
}

QPointF CursorPlacement::followPosition(QPointF globalMouse) const
{
    const QPointF p = local(globalMouse) + followOffset;
    // On a screen 1920 wide, a mouse at local x 1900 would put the dot at 1935; the clamp brings
    // it back to 1900.
    return {clamp(p.x(), edgeMargin, m_frame.width() - edgeMargin),
            clamp(p.y(), followTopMargin, m_frame.height() - edgeMargin)};
}

QPointF CursorPlacement::pointingDestination(QPointF globalTarget) const
{
    const QPointF p = local(globalTarget) + QPointF(8, 12);
    return {clamp(p.x(), edgeMargin, m_frame.width() - edgeMargin),
            clamp(p.y(), edgeMargin, m_frame.height() - edgeMargin)};
}

bool CursorPlacement::takesTarget(const QRectF& displayFrame) const
{
    return GlobalCoordinates::contains(m_frame, displayFrame.center()) || m_frame == displayFrame;
}

QPointF CursorPlacement::bubbleCentre(QPointF cursorPosition, QSizeF bubbleSize)
{
    // The label must never hide the ring it belongs to: its nearest corner lies just outside it.
    constexpr double gap = 4;
    // Equal steps right and down make the diagonal to the bubble's nearest corner 44 + 4 = 48
    // long, so each step is 48 / √2, about 33.9.
    const double corner = (widestRingRadius + gap) / std::numbers::sqrt2;
    return {cursorPosition.x() + corner + bubbleSize.width() / 2,
            cursorPosition.y() + corner + bubbleSize.height() / 2};
}

QRectF CursorPlacement::bubbleFrame(QPointF cursorPosition, QSizeF bubbleSize, QSizeF screenSize,
                                    const QList<QRectF>& occupied)
{
    constexpr double margin = 2;
    constexpr double spacing = 4;
    const QPointF centre = bubbleCentre(cursorPosition, bubbleSize);
    // Each axis flips by itself. With the dot at x 950 on a screen 1000 wide, a bubble 100 wide
    // would end near 1084, past 998, so its centre moves from about 1034 to 866.
    QPointF offset = centre - cursorPosition;
    // Mirrored through the dot on the side where the screen ends.
    if (centre.x() + bubbleSize.width() / 2 > screenSize.width() - margin)
        offset.setX(-offset.x());
    if (centre.y() + bubbleSize.height() / 2 > screenSize.height() - margin)
        offset.setY(-offset.y());
    const QPointF placed = cursorPosition + offset;
    const QRectF wanted(placed - QPointF(bubbleSize.width() / 2, bubbleSize.height() / 2), bubbleSize);
    const QRectF screen = QRectF(QPointF(), screenSize).adjusted(margin, margin, -margin, -margin);
    return ClearPlacement::place(wanted, occupied, screen, spacing);
}

} // namespace kolvi
