#pragma once

#include <QColor>
#include <QList>
#include <QRectF>

class QPainter;

namespace kolvi {

// Five bars that ripple with a level: the microphone while listening, a steady one while speaking.
class EqualizerBars {
public:
    static inline const QList<qreal> pillWeights{0.55, 0.8, 1.0, 0.8, 0.55};

    // The bars' level for an input amplitude: full from one third on.
    static double level(double amplitude);
    // Height in points of the bar with the given index and weight at t seconds.
    static double barHeight(int index, qreal weight, double level, double t);
    // Centred in box; barWeights holds one weight a bar (five).
    static void paint(QPainter& painter, const QRectF& box, const QColor& color, double amplitude,
                      const QList<qreal>& barWeights, double t);
};

} // namespace kolvi
