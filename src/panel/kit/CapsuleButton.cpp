/*
 * Measures and paints a capsule from one Look. sizeHint and paintEvent add up the symbol, spacing
 * and text in the same way, so a change to one has to be made in the other. The setters ask for a
 * new layout as well as a repaint, because a new font, symbol or text can change the size.
 */
#include "panel/kit/CapsuleButton.h"

#include "ui/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace kolvi {

CapsuleButton::CapsuleButton(const QString& text, Look look, QWidget* parent)
    : PlainButton(parent)
    , m_look(std::move(look))
{
    // A fixed policy makes layouts keep to sizeHint instead of stretching the capsule.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(text);
    setAccessibleName(text);
}

void CapsuleButton::setLook(Look look)
{
    m_look = std::move(look);
    updateGeometry();
    update();
}

void CapsuleButton::setLabel(const QString& symbol, const QString& text)
{
    m_look.symbol = symbol;
    setText(text);
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize CapsuleButton::sizeHint() const
{
    const QFontMetricsF metrics(m_look.textFont);
    qreal width = metrics.horizontalAdvance(text());
    qreal height = metrics.height();
    // With a text 40 wide and 15 high, a 10.5 symbol, spacing 5 and the default padding, the width
    // is 55.5, rounded up to 56, plus 24 = 80, and the height 15 + 14 = 29.
    if (!m_look.symbol.isEmpty()) {
        width += m_look.symbolSize + m_look.spacing;
        height = qMax(height, m_look.symbolSize);
    }
    const QMargins& padding = m_look.padding;
    return QSize(qCeil(width) + padding.left() + padding.right(), qCeil(height) + padding.top() + padding.bottom());
}

QSize CapsuleButton::minimumSizeHint() const
{
    return sizeHint();
}

void CapsuleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(face, face.height() / 2, face.height() / 2);
    painter.fillPath(capsule, m_look.fill);

    // The symbol and the text as one run, centred in the face.
    const QFontMetricsF metrics(m_look.textFont);
    const qreal textWidth = metrics.horizontalAdvance(text());
    const qreal symbolWidth = m_look.symbol.isEmpty() ? 0 : m_look.symbolSize + m_look.spacing;
    qreal x = face.center().x() - (symbolWidth + textWidth) / 2;
    if (!m_look.symbol.isEmpty()) {
        const QRectF symbolRect(x, face.center().y() - m_look.symbolSize / 2, m_look.symbolSize, m_look.symbolSize);
        SymbolIcon::paint(painter, symbolRect, m_look.symbol, m_look.ink, m_look.symbolSize);
        x += symbolWidth;
    }
    painter.setFont(m_look.textFont);
    painter.setPen(m_look.ink);
    // The spare pixel leaves room for rounding, so the last letter isn't clipped.
    painter.drawText(QRectF(x, face.top(), textWidth + 1, face.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace kolvi
