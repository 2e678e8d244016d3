#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace kolvi {

// The one table of symbol images by the names the views use ("xmark", "checkmark" ...), drawn in
// one colour from bundled symbolic icons. An unknown name draws a plain ring in their place.
class SymbolIcon {
public:
    static bool isKnown(const QString& name);
    // Draws the symbol, size pixels square, centred in rect.
    static void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color, qreal size);
};

} // namespace kolvi
