#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace kolvi {

// The dark card of the overlay's pills and key hint: near-black, washed with the accent from its
// bottom-leading corner, with a rim from white through the accent back to white stroked inside its
// edge. A pill comes and goes by shrinking towards its top centre as it fades.
class RimmedAccentCard {
public:
    // How much of the accent and of white each part takes.
    struct Tint {
        qreal wash;
        qreal washMiddle;
        qreal rimStart;
        qreal rimAccent;
        qreal rimEnd;
    };

    // Scales what painter draws next about the capsule's top centre: 0.9 at presence 0, 1 at 1.
    static void scaleForPresence(QPainter& painter, const QRectF& capsule, qreal presence);
    static void paint(QPainter& painter, const QRectF& capsule, qreal cornerRadius, const QColor& accent,
                      const Tint& tint);
};

} // namespace kolvi
