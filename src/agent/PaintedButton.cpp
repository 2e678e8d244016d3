/*
 * Hands each repaint to the stored function, with an antialiased painter and the button's current
 * rectangle.
 */
#include "agent/PaintedButton.h"

#include <QPainter>

namespace kolvi {

PaintedButton::PaintedButton(QSize size, Painter painter, QWidget* parent)
    : PlainButton(parent)
    , m_size(size)
    , m_painter(std::move(painter))
{
}

void PaintedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The function must not be empty, since calling an empty std::function throws.
    m_painter(painter, QRectF(rect()));
}

} // namespace kolvi
