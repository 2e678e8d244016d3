/*
 * Paints one named symbol through SymbolIcon on a translucent widget, and asks layouts for a
 * square of the symbol's size rounded up, so 15.5 asks for 16 by 16.
 */
#include "ui/SymbolView.h"

#include "ui/SymbolIcon.h"

#include <QPainter>

namespace kolvi {

SymbolView::SymbolView(const QString& name, qreal size, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_size(size)
    , m_color(color)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize SymbolView::sizeHint() const
{
    return QSize(qCeil(m_size), qCeil(m_size));
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    SymbolIcon::paint(painter, QRectF(rect()), m_name, m_color, m_size);
}

} // namespace kolvi
