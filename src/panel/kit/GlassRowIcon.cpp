/*
 * Paints a faint circle with a thin rim and a symbol in its middle, in a widget of fixed size.
 */
#include "panel/kit/GlassRowIcon.h"

#include "glass/PanelColors.h"
#include "ui/SymbolIcon.h"

#include <QPainter>

namespace kolvi {

GlassRowIcon::GlassRowIcon(const QString& systemName, qreal size, QWidget* parent)
    : QWidget(parent)
    , m_systemName(systemName)
    , m_size(size)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Rounded up so that a fractional size isn't cut off: 27.5 gives a 28 px widget around a 27.5
    // px circle.
    setFixedSize(qCeil(size), qCeil(size));
}

QSize GlassRowIcon::sizeHint() const
{
    return QSize(qCeil(m_size), qCeil(m_size));
}

void GlassRowIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0, 0, m_size, m_size);
    painter.setBrush(PanelColors::white(0.1));
    // Stroked inside the circle's bounds.
    painter.setPen(QPen(PanelColors::white(0.14), 0.5));
    // Half of the 0.5 px pen falls outside the path, hence the inset of 0.25.
    painter.drawEllipse(frame.adjusted(0.25, 0.25, -0.25, -0.25));
    SymbolIcon::paint(painter, frame, m_systemName, PanelColors::white(0.9), symbolSize());
}

} // namespace kolvi
