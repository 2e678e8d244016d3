#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace kolvi {

// The dark card behind agent result cards and toast chips: an opaque near-black rounded card with
// a faint accent glow rising from its bottom-leading corner.
class AccentCardBackground {
public:
    static constexpr qreal cornerRadius = 18;

    static void paint(QPainter& painter, const QRectF& rect, const QColor& accent);
};

} // namespace kolvi
