/*
 * Paints a rounded rectangle in one colour and strokes its edge if the border can be seen.
 */
#include "panel/kit/ColorPlate.h"

#include <QPainter>
#include <QPainterPath>

namespace kolvi {

// A fully transparent border turns the width to 0, so paintEvent neither insets the shape nor
// strokes it.
ColorPlate::ColorPlate(qreal cornerRadius, const QColor& fill, const QColor& border, qreal borderWidth, QWidget* parent)
    : QWidget(parent)
    , m_cornerRadius(cornerRadius)
    , m_fill(fill)
    , m_border(border)
    , m_borderWidth(border.alpha() > 0 ? borderWidth : 0)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void ColorPlate::setFill(const QColor& fill)
{
    m_fill = fill;
    update();
}

void ColorPlate::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The edge is drawn inside the bounds, so neighbours never cut it.
    const qreal inset = m_borderWidth / 2;
    const QRectF bounds = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // A negative radius, such as capsule, means half the shorter side after the inset: 40 by 20
    // with a 1 px border leaves 39 by 19 and a radius of 9.5.
    const qreal radius = m_cornerRadius < 0 ? std::min(bounds.width(), bounds.height()) / 2 : m_cornerRadius;
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    painter.fillPath(shape, m_fill);
    if (m_borderWidth > 0)
        painter.strokePath(shape, QPen(m_border, m_borderWidth));
}

} // namespace kolvi
