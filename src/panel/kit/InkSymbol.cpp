/*
 * Paints one symbol in the palette's window text colour. The colour is read at each painting, so
 * new ink set on a parent shows without a call here.
 */
#include "panel/kit/InkSymbol.h"

#include "ui/SymbolIcon.h"

#include <QPainter>

namespace kolvi {

InkSymbol::InkSymbol(const QString& name, qreal size, QWidget* parent) : QWidget(parent), m_name(name), m_size(size)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Inside a button too: the symbol would take the button's text colour otherwise.
    setForegroundRole(QPalette::WindowText);
}

void InkSymbol::setName(const QString& name)
{
    m_name = name;
    // A repaint is enough, since the size hint depends on m_size and not on the name.
    update();
}

void InkSymbol::setOpacity(qreal opacity)
{
    if (qFuzzyCompare(opacity, m_opacity))
        return;
    m_opacity = opacity;
    update();
}

void InkSymbol::setLitLayer(std::optional<int> layer)
{
    if (layer == m_litLayer)
        return;
    m_litLayer = layer;
    update();
}

QSize InkSymbol::sizeHint() const
{
    // Rounded up so that a 10.5 px symbol gets 11 px of room.
    return QSize(qCeil(m_size), qCeil(m_size));
}

void InkSymbol::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    SymbolIcon::paint(painter, QRectF(rect()), m_name, palette().color(QPalette::WindowText), m_size, m_litLayer);
}

} // namespace kolvi
