#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace kolvi {

// Three dots that swell and brighten one after another while the companion thinks.
class ThinkingDots {
public:
    static constexpr int count = 3;

    struct Dot {
        qreal scale; // of a 6-point circle
        qreal opacity;
    };

    // Dot index at t seconds.
    static Dot dot(int index, double t);
    // Centred in box.
    static void paint(QPainter& painter, const QRectF& box, const QColor& color, double t);
};

} // namespace kolvi
