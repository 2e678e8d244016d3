/*
 * Lays an optional leading widget and a plain-text label in a row and paints the capsule behind
 * them. Of the style only the fill is kept, since the label and the layout take the rest at
 * construction.
 */
#include "panel/kit/CapsuleLabel.h"

#include "panel/kit/PageChrome.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace kolvi {

CapsuleLabel::CapsuleLabel(const QString& text, const Style& style, QWidget* leading, QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(text))
    , m_fill(style.fill)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(style.font);
    PageChrome::setForeground(m_label, style.textColor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(style.padding);
    row->setSpacing(6);
    // leading may be null; otherwise the layout makes it a child of this widget, which then
    // deletes it.
    if (leading)
        row->addWidget(leading, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
}

QString CapsuleLabel::text() const
{
    return m_label->text();
}

void CapsuleLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // Half the shorter side rounds the ends fully: 40 by 20 gives 10.
    const qreal radius = std::min(bounds.width(), bounds.height()) / 2;
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    painter.fillPath(shape, m_fill);
}

} // namespace kolvi
