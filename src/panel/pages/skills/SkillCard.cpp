/*
 * Builds the common skeleton of a skill row and a library card from widgets the caller hands in.
 * layOut puts the symbol on a tile, stacks the name line above the extra lines and sets the
 * control at the right end. The other functions make single pieces, or the scrolling column that
 * cards are put into. No state is kept between calls.
 */
#include "panel/pages/skills/SkillCard.h"

#include "panel/kit/PageChrome.h"
#include "panel/kit/PanelCard.h"
#include "ui/ElidedLabel.h"
#include "ui/PixelFont.h"

#include "panel/kit/PanelScrollArea.h"
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kolvi {

// The card must not have a layout yet, since the row is installed as its layout. That layout makes
// the parts children of the card, so the card owns them afterwards.
void SkillCard::layOut(PanelCard* card, const Parts& parts)
{
    auto* column = new QWidget;
    column->setAttribute(Qt::WA_TranslucentBackground);
    auto* texts = new QVBoxLayout(column);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    ElidedLabel* name = nameLabel(parts.name);
    name->setObjectName(QStringLiteral("skillName"));
    nameLine->addWidget(name);
    if (parts.badge)
        nameLine->addWidget(parts.badge);
    // Takes the width that the name and badge leave over, so the badge stays beside the name
    // instead of drifting to the control.
    nameLine->addStretch(1);
    texts->addLayout(nameLine);
    for (QWidget* line : parts.below)
        texts->addWidget(line);

    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    row->addWidget(symbolTile(parts.symbol), 0, Qt::AlignTop);
    row->addWidget(column, 1, Qt::AlignTop);
    row->addSpacing(6);
    row->addWidget(parts.control, 0, Qt::AlignTop);
}

QWidget* SkillCard::symbolTile(QWidget* symbol)
{
    auto* tile = new PanelCard(8, 0.06, 0);
    tile->setFixedSize(30, 30);
    auto* layout = new QHBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(symbol, 0, Qt::AlignCenter);
    return tile;
}

ElidedLabel* SkillCard::nameLabel(const QString& name)
{
    auto* label = new ElidedLabel;
    // Keeps a name such as "<b>x</b>" from being rendered as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(pixelFont(13.5, QFont::DemiBold));
    PageChrome::setInk(label, 1);
    label->setFullText(name);
    // As wide as the name while there is room, narrower (and cut) when there is not.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return label;
}

QWidget* SkillCard::capsuleLabel(const QString& text)
{
    auto* chip = new PanelCard(PanelCard::capsule, 0.06, 0);
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(chip);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(PageChrome::text(text, 10, QFont::DemiBold, 0.52));
    return chip;
}

QLabel* SkillCard::twoLineText(const QString& text)
{
    QLabel* label = PageChrome::text(text, 11.5, QFont::Normal, 0.75);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The limit comes from the label's present font: a line spacing of 15 px gives 30 px, and a
    // third line is clipped. Changing the font later would leave the limit stale.
    label->setMaximumHeight(2 * QFontMetrics(label->font()).lineSpacing());
    return label;
}

PanelScrollArea* SkillCard::scrollingList(QVBoxLayout*& list)
{
    auto* column = new QWidget;
    column->setAttribute(Qt::WA_TranslucentBackground);
    list = new QVBoxLayout(column);
    list->setContentsMargins(16, 2, 16, 8);
    list->setSpacing(8);
    // The stretch stays the last item and holds the cards at the top, so cards must be inserted
    // before it, at count() - 1.
    list->addStretch(1);
    return new PanelScrollArea(column);
}

} // namespace kolvi
