#pragma once

#include <QPointF>

namespace kolvi {

// The companion cursor's flight between two points of a screen: a quadratic curve that bows
// upwards, eased at both ends, one frame per sixtieth of a second, at 800 points a second but never
// shorter than 0.6 s nor longer than 1.4 s. The dot swells to 1.3 times its size at mid-flight.
class CursorFlight {
public:
    static constexpr double pointsPerSecond = 800;
    static constexpr int minimumFrames = 36;
    static constexpr double maximumSeconds = 1.4;
    static constexpr double frameSeconds = 1.0 / 60;

    CursorFlight(QPointF start, QPointF destination);

    static int frameCountFor(double distance);

    QPointF start() const { return m_start; }
    QPointF destination() const { return m_destination; }
    QPointF control() const { return m_control; }
    int frameCount() const { return m_frameCount; }
    // Position and swell at frame f, 1 ≤ f ≤ frameCount().
    QPointF positionAt(int frame) const;
    double scaleAt(int frame) const;

private:
    QPointF m_start;
    QPointF m_destination;
    QPointF m_control;
    int m_frameCount;
};

} // namespace kolvi
