#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace kolvi {

// One stop of a pointer tour, in global coordinates (origin at the bottom left of the primary
// screen, y up).
struct PointingStep {
    QPointF screenLocation;
    QRectF displayFrame; // the frame of the stop's screen
    std::optional<QString> bubbleLabel;

    friend bool operator==(const PointingStep&, const PointingStep&) = default;
};

// The target the companion points at now. stopNumber grows with every published stop, so a stop
// at the same place as the one before it is still a new stop.
struct PointingTarget {
    QPointF screenLocation;
    QRectF displayFrame;
    // Typed into the bubble unchanged (empty: no bubble); absent lets the overlay pick a phrase.
    std::optional<QString> bubbleText;
    quint64 stopNumber = 0;

    friend bool operator==(const PointingTarget&, const PointingTarget&) = default;
};

} // namespace kolvi
