/*
 * Paints the accent card and strokes a one-pixel rounded border over it, with a gradient that runs
 * from the top right corner through the accent to a fainter white at the bottom left.
 */
#include "ui/YorbChipToastBackground.h"

#include "glass/AccentCardBackground.h"
#include "glass/ColorAlpha.h"

#include <QLinearGradient>
#include <QPainter>

namespace kolvi {

void YorbChipToastBackground::paint(QPainter& painter, const QRectF& rect, const QColor& accent)
{
    AccentCardBackground::paint(painter, rect, accent);
    QLinearGradient border(rect.topRight(), rect.bottomLeft());
    border.setColorAt(0, QColor(255, 255, 255, qRound(0.55 * 255)));
    border.setColorAt(0.5, withAlpha(accent, 0.7f));
    border.setColorAt(1, QColor(255, 255, 255, qRound(0.22 * 255)));
    // The toast view goes on drawing with the same painter, so the pen, brush and hint set here
    // must not leak out.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QBrush(border), 1));
    painter.setBrush(Qt::NoBrush);
    // Inside the edge: the 1-pixel pen is centred half a pixel in.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    painter.restore();
}

} // namespace kolvi
