/*
 * Computes a flight from its two end points: the constructor fixes the curve and its frame count,
 * and position and swell then depend on the frame number alone.
 */
#include "overlay/windows/CursorFlight.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kolvi {

CursorFlight::CursorFlight(QPointF start, QPointF destination) : m_start(start), m_destination(destination)
{
    const double distance = QLineF(start, destination).length();
    const double bow = std::min(0.2 * distance, 80.0);
    // Screen y grows downwards, so subtracting the bow lifts the curve; a level 300-point flight
    // has a bow of 60.
    m_control = QPointF((start.x() + destination.x()) / 2, (start.y() + destination.y()) / 2 - bow);
    m_frameCount = frameCountFor(distance);
}

int CursorFlight::frameCountFor(double distance)
{
    const double seconds = distance / pointsPerSecond;
    if (seconds <= minimumFrames * frameSeconds)
        return minimumFrames;
    // The fraction is cut off: 700 points take 0.875 s, or 52.5 frames, giving 52.
    return int(std::min(seconds, maximumSeconds) / frameSeconds);
}

QPointF CursorFlight::positionAt(int frame) const
{
    const double t = double(frame) / m_frameCount;
    const double e = t * t * (3 - 2 * t);
    return (1 - e) * (1 - e) * m_start + 2 * (1 - e) * e * m_control + e * e * m_destination;
}

double CursorFlight::scaleAt(int frame) const
{
    const double t = double(frame) / m_frameCount;
    return 1 + 0.3 * std::sin(std::numbers::pi * t);
}

} // namespace kolvi
