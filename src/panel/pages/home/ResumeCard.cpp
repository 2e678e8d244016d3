/*
 * Lays out a symbol, a title over a summary, and a chevron in one row, on a blue plate drawn in
 * paintEvent. The summary is set once, in the constructor, so showing another takes a new card. As
 * a PlainButton the card reports a press through clicked and leaves the action to its owner.
 */
#include "panel/pages/home/ResumeCard.h"

#include "glass/ColorAlpha.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"
#include "ui/ElidedLabel.h"
#include "ui/PixelFont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kolvi {

namespace {

constexpr qreal cornerRadius = 12;
constexpr qreal borderWidth = 0.5;

} // namespace

ResumeCard::ResumeCard(const QString& summary, QWidget* parent) : PlainButton(parent), m_summary(new ElidedLabel)
{
    setObjectName(QStringLiteral("resumeCard"));
    setAccessibleName(QStringLiteral("Continue where you left off"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 7, 14, 7);
    row->setSpacing(9);

    auto* symbol = new InkSymbol(QStringLiteral("arrow.uturn.left.circle.fill"), 15);
    // The symbol's colour goes in through its palette, on a copy that changes just the WindowText
    // role.
    QPalette blue = symbol->palette();
    blue.setColor(QPalette::WindowText, resumeBlue);
    symbol->setPalette(blue);
    row->addWidget(symbol);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(PageChrome::text(QStringLiteral("Continue where you left off"), 12, QFont::DemiBold, 1.0));
    m_summary->setFullText(summary);
    m_summary->setFont(pixelFont(11));
    PageChrome::setInk(m_summary, 0.52);
    texts->addWidget(m_summary);
    // The texts take the spare width, which keeps the chevron at the right edge.
    row->addLayout(texts, 1);
    row->addSpacing(8);

    auto* chevron = new InkSymbol(QStringLiteral("chevron.right"), 10);
    PageChrome::setInk(chevron, 0.52);
    row->addWidget(chevron);
    adoptLabelWidgets();
}

void ResumeCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on its path, so the shape moves in by half the border, 0.25, to keep the
    // outer half inside the widget.
    const qreal inset = borderWidth / 2;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius, cornerRadius);
    painter.fillPath(shape, withAlpha(resumeBlue, 0.12));
    painter.strokePath(shape, QPen(withAlpha(resumeBlue, 0.22), borderWidth));
}

} // namespace kolvi
