#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace kolvi {

// The toast chip's card: the dark accent card with a gradient border along its inside edge.
class YorbChipToastBackground {
public:
    static constexpr qreal cornerRadius = 18;

    static void paint(QPainter& painter, const QRectF& rect, const QColor& accent);
};

} // namespace kolvi
