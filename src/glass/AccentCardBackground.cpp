/*
 * Fills one rounded path twice, first with the opaque base, then with an accent gradient fading
 * from 0.22 through 0.05 to 0.
 */
#include "glass/AccentCardBackground.h"

#include "glass/ColorAlpha.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace kolvi {

void AccentCardBackground::paint(QPainter& painter, const QRectF& rect, const QColor& accent)
{
    QPainterPath card;
    card.addRoundedRect(rect, cornerRadius, cornerRadius);
    // Keeps the antialiasing hint from leaking into the caller's later painting.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(card, QColor(8, 10, 15));

    QLinearGradient glow(rect.bottomLeft(), rect.topRight());
    glow.setColorAt(0, withAlpha(accent, 0.22));
    glow.setColorAt(0.5, withAlpha(accent, 0.05));
    glow.setColorAt(1, withAlpha(accent, 0));
    painter.fillPath(card, glow);
    painter.restore();
}

} // namespace kolvi
