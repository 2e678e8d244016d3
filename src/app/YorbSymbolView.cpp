/*
 * A widget that shows one named symbol in a given colour and size, leaving the drawing to
 * SymbolIcon.
 */
#include "app/YorbSymbolView.h"

#include "app/SymbolIcon.h"

#include <QPainter>

namespace kolvi {

YorbSymbolView::YorbSymbolView(const QString& name, qreal size, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_size(size)
    , m_color(color)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize YorbSymbolView::sizeHint() const
{
    // Rounded up so a fractional size isn't cut off: 13.5 asks for 14 pixels.
    return QSize(qCeil(m_size), qCeil(m_size));
}

void YorbSymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    SymbolIcon::paint(painter, QRectF(rect()), m_name, m_color, m_size);
}

} // namespace kolvi
