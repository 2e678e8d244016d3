/*
 * Paints one pointer colour as a dot with two glows and, while selected, a ring. A press doesn't
 * select the swatch here: the owner calls setSelected, which repaints only on a change.
 */
#include "panel/pages/home/PointerColorSwatch.h"

#include "glass/ColorAlpha.h"
#include "panel/kit/PanelHoverEffect.h"

#include <QPainter>
#include <QRadialGradient>

namespace kolvi {

namespace {

// Room for the wide glow around the dot and its 3-point padding.
constexpr int side = 25;
constexpr qreal ringWidth = 1.6;
constexpr qreal ringPadding = 3;

// A soft glow of color around the dot, reaching radius beyond its edge.
void paintGlow(QPainter& painter, const QPointF& centre, const QColor& color, qreal radius)
{
    // The colour holds from the centre to the dot's edge, then fades to nothing at outer. With
    // radius 6, outer is 6.5 + 6 = 12.5, half of side, and the fade starts at 6.5 / 12.5 = 0.52.
    const qreal outer = PointerColorSwatch::dotDiameter / 2 + radius;
    QRadialGradient glow(centre, outer);
    glow.setColorAt(PointerColorSwatch::dotDiameter / 2 / outer, color);
    glow.setColorAt(1, Qt::transparent);
    painter.setBrush(glow);
    painter.drawEllipse(centre, outer, outer);
}

} // namespace

PointerColorSwatch::PointerColorSwatch(YorbCursorColor color, Clock& clock, QWidget* parent)
    : PlainButton(parent)
    , m_color(color)
{
    setObjectName(QStringLiteral("swatch-") + color.rawValue());
    // Capitalises the first letter only: a raw value of "blue" reads "Blue pointer".
    setAccessibleName(color.rawValue().left(1).toUpper() + color.rawValue().mid(1) + QStringLiteral(" pointer"));
    setFixedSize(side, side);
    PanelHoverEffect::attach(this, std::nullopt, 1.2, clock);
}

void PointerColorSwatch::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void PointerColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor color = m_color.color();
    const QPointF centre = QRectF(rect()).center();
    // The wide, faint glow goes first, the tight, stronger one over it, and the dot last to cover
    // both centres.
    paintGlow(painter, centre, withAlpha(color, m_selected ? 0.45 : 0.22), m_selected ? 9 : 6);
    paintGlow(painter, centre, withAlpha(color, m_selected ? 0.85 : 0.55), m_selected ? 4 : 2.5);
    painter.setBrush(color);
    painter.drawEllipse(centre, dotDiameter / 2, dotDiameter / 2);
    if (m_selected) {
        // The radius of the stroke's middle: 6.5 + 3 - 0.8 = 8.7, so the ring's outer edge lies at
        // 9.5, 3 beyond the dot.
        const qreal ring = dotDiameter / 2 + ringPadding - ringWidth / 2;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withAlpha(color, 0.9), ringWidth));
        painter.drawEllipse(centre, ring, ring);
    }
}

} // namespace kolvi
