/*
 * Sizes the button from its text and padding, then paints the rounded fill and the text itself
 * from the same Look.
 */
#include "panel/kit/FilledTextButton.h"

#include "ui/PixelFont.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace kolvi {

FilledTextButton::FilledTextButton(const QString& text, Look look, QWidget* parent) : PlainButton(parent), m_look(look)
{
    setText(text);
    setFont(pixelFont(m_look.fontSize, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize FilledTextButton::sizeHint() const
{
    // With the default padding, a text 40 px wide and 16 px high gives 68 x 32.
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()), metrics.height()).grownBy(m_look.padding);
}

QSize FilledTextButton::minimumSizeHint() const
{
    // The painting neither wraps nor elides, so a layout mustn't squeeze the button below its full
    // size.
    return sizeHint();
}

void FilledTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_look.cornerRadius, m_look.cornerRadius);
    painter.fillPath(shape, m_look.fill);
    painter.setPen(m_look.textColor);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace kolvi
