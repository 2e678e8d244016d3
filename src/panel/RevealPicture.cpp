/*
 * Paints a stored pixmap stretched over the widget and scaled about an anchor; the setters only
 * store values and schedule a repaint.
 */
#include "panel/RevealPicture.h"

#include <QPainter>

namespace kolvi {

RevealPicture::RevealPicture(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void RevealPicture::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

void RevealPicture::setScale(qreal scale, QPointF anchor)
{
    m_scale = scale;
    m_anchor = anchor;
    update();
}

void RevealPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Moving to the anchor, scaling and moving back keeps that point still: with anchor (0.5, 0)
    // and a width of 400, (200, 0) stays put at any scale.
    const QPointF fixed(m_anchor.x() * width(), m_anchor.y() * height());
    painter.translate(fixed);
    painter.scale(m_scale, m_scale);
    painter.translate(-fixed);
    painter.drawPixmap(QRectF(rect()), m_picture, QRectF(m_picture.rect()));
}

} // namespace kolvi
