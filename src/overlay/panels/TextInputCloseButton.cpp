/*
 * Paints a round button with a cross and makes both brighter while the pointer is over it. The
 * enter and leave events set a flag and ask for a repaint, and painting picks the opacities from
 * that flag.
 */
#include "overlay/panels/TextInputCloseButton.h"

#include "ui/SymbolIcon.h"

#include <QPainter>

namespace kolvi {

TextInputCloseButton::TextInputCloseButton(QWidget* parent) : PlainButton(parent)
{
    setFixedSize(side, side);
    setToolTip(QStringLiteral("Close (esc)"));
}

void TextInputCloseButton::enterEvent(QEnterEvent* event)
{
    PlainButton::enterEvent(event);
    m_isHovering = true;
    update();
}

void TextInputCloseButton::leaveEvent(QEvent* event)
{
    PlainButton::leaveEvent(event);
    m_isHovering = false;
    update();
}

void TextInputCloseButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Opacity out of 255: hovering about doubles the disc's.
    painter.setBrush(QColor(255, 255, 255, m_isHovering ? 31 : 15));
    painter.drawEllipse(QRectF(rect()));
    SymbolIcon::paint(painter, QRectF(rect()), QStringLiteral("xmark"), QColor(255, 255, 255, m_isHovering ? 230 : 102),
                      9.5);
}

} // namespace kolvi
