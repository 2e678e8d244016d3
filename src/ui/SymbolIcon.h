#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace kolvi {

// The one table of symbol images by the names the views use ("xmark", "checkmark" ...), drawn in
// one colour from bundled symbolic icons. An unknown name draws a plain ring in their place.
class SymbolIcon {
public:
    static bool isKnown(const QString& name);
    // How many parts the symbol's variable colour lights one after another (a waveform's bars); 0 for
    // a symbol drawn whole.
    static int layerCount(const QString& name);
    // Draws the symbol, size pixels square, centred in rect; with litLayer, that part at full strength
    // and the others dimmed, one step of its variable colour.
    static void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color, qreal size,
                      std::optional<int> litLayer = std::nullopt);
    static constexpr qreal unlitOpacity = 0.3;
};

} // namespace kolvi
