/*
 * Paints a rounded plate behind a control's content; the setters store a colour and schedule the
 * repaint that shows it.
 */
#include "panel/library/ShapeFace.h"

#include <QPainter>
#include <QPainterPath>

namespace kolvi {

ShapeFace::ShapeFace(qreal cornerRadius, QColor fill, QColor border, QWidget* parent)
    : QWidget(parent)
    , m_cornerRadius(cornerRadius)
    , m_fill(std::move(fill))
    , m_border(std::move(border))
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void ShapeFace::setFill(const QColor& fill)
{
    m_fill = fill;
    update();
}

void ShapeFace::setBorder(const QColor& border)
{
    m_border = border;
    update();
}

void ShapeFace::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The edge lies inside the bounds, so neighbours never cut it.
    const qreal edge = m_border.alpha() > 0 ? 0.5 : 0;
    // The pen straddles the path, so the path moves in by half the pen's width. With a border, a
    // 100 by 40 capsule gets bounds of 99.5 by 39.5 and a radius of 19.75.
    const QRectF bounds = QRectF(rect()).adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2);
    const qreal radius = m_cornerRadius < 0 ? std::min(bounds.width(), bounds.height()) / 2 : m_cornerRadius;
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    painter.fillPath(shape, m_fill);
    if (edge > 0)
        painter.strokePath(shape, QPen(m_border, edge));
}

} // namespace kolvi
