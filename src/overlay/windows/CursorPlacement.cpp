#include "overlay/windows/CursorPlacement.h"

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
    const QRectF grown = m_frame.adjusted(-screenMargin, -screenMargin, screenMargin, screenMargin);
    return GlobalCoordinates::contains(grown, globalMouse);
}

QPointF CursorPlacement::followPosition(QPointF globalMouse) const
{
    const QPointF p = local(globalMouse) + followOffset;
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
    const double corner = (widestRingRadius + gap) / std::numbers::sqrt2;
    return {cursorPosition.x() + corner + bubbleSize.width() / 2,
            cursorPosition.y() + corner + bubbleSize.height() / 2};
}

} // namespace kolvi
