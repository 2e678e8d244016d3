/*
 * Paints a translucent white plate with an optional thin edge. The shape is worked out from the
 * widget's size at each paint, so resizing needs no extra state, and a new fill opacity only has
 * to ask for a repaint.
 */
#include "panel/kit/PanelCard.h"

#include "glass/PanelColors.h"

#include <QPainter>
#include <QPainterPath>

namespace kolvi {

PanelCard::PanelCard(qreal cornerRadius, qreal fillOpacity, qreal borderOpacity, QWidget* parent)
    : QWidget(parent)
    , m_cornerRadius(cornerRadius)
    , m_fillOpacity(fillOpacity)
    , m_borderOpacity(borderOpacity)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void PanelCard::setFillOpacity(qreal opacity)
{
    m_fillOpacity = opacity;
    update();
}

void PanelCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The edge is drawn inside the bounds, so neighbours never cut it.
    const qreal edge = m_borderOpacity > 0 ? 0.5 : 0;
    // A stroke is centred on its path, so the path moves in by half the pen: an edge of 0.5 insets
    // each side by 0.25.
    const QRectF bounds = QRectF(rect()).adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2);
    // Any negative radius means a capsule: bounds of 80 by 20 give a radius of 10.
    const qreal radius = m_cornerRadius < 0 ? std::min(bounds.width(), bounds.height()) / 2 : m_cornerRadius;
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    painter.fillPath(shape, PanelColors::white(m_fillOpacity));
    if (edge > 0)
        painter.strokePath(shape, QPen(PanelColors::white(m_borderOpacity), edge));
}

} // namespace kolvi
