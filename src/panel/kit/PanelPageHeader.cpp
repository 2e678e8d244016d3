/*
 * Builds the header row and passes clicks on its buttons on as signals, leaving their meaning to
 * whoever connects. The title constructor makes a label and delegates to the title block
 * constructor, which fills the row from left to right. Items added later are placed relative to
 * the close button, so it stays last.
 */
#include "panel/kit/PanelPageHeader.h"

#include "panel/kit/CountBadge.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PanelHoverEffect.h"
#include "ui/PlainButton.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kolvi {

PanelPageHeader::PanelPageHeader(const QString& title, Clock& clock, Options options, QWidget* parent)
    : PanelPageHeader(PageChrome::text(title, 14, QFont::DemiBold, 1, options.darkScheme), clock, options, parent)
{
    // The delegated constructor has already filled the row, so the label is fetched by its
    // position: index 1 behind a back button, index 0 without one. Putting anything before the
    // title would break this.
    m_titleLabel = static_cast<QLabel*>(m_row->itemAt(m_backButton ? 1 : 0)->widget());
}

PanelPageHeader::PanelPageHeader(QWidget* titleBlock, Clock& clock, Options options, QWidget* parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_options(options)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_row->setContentsMargins(16, options.top, 16, options.bottom);
    m_row->setSpacing(8);
    if (options.showsBack) {
        m_backButton = PageChrome::backToHomeButton(clock, options.hoverEffects, options.darkScheme);
        connect(m_backButton, &QAbstractButton::clicked, this, &PanelPageHeader::backClicked);
        m_row->addWidget(m_backButton);
    }
    m_row->addWidget(titleBlock);
    // The stretch takes up the spare width and pushes what follows to the right; the fixed 8 keeps
    // title and trailing items apart when there is none to spare.
    m_row->addSpacing(8);
    m_row->addStretch(1);
    m_closeButton =
        PageChrome::roundIconButton(QStringLiteral("xmark"), 22, options.closeAccessibleName, options.darkScheme);
    if (options.hoverEffects)
        PanelHoverEffect::attach(m_closeButton, std::nullopt, 1.12, clock);
    connect(m_closeButton, &QAbstractButton::clicked, this, &PanelPageHeader::closeClicked);
    m_row->addWidget(m_closeButton);
}

void PanelPageHeader::setBackSymbol(const QString& symbol)
{
    // Does nothing without a back button. The symbol changed is the last InkSymbol found under the
    // button, so the button must hold at least one.
    if (m_backButton)
        m_backButton->findChildren<InkSymbol*>().last()->setName(symbol);
}

void PanelPageHeader::addTrailing(QWidget* item)
{
    // Inserting at the close button's index puts each item directly before it, so items appear in
    // the order they were added.
    m_row->insertWidget(m_row->indexOf(m_closeButton), item);
}

CountBadge* PanelPageHeader::addCountBadge(qsizetype count)
{
    auto* badge = new CountBadge(count, m_options.darkScheme);
    addTrailing(badge);
    return badge;
}

} // namespace kolvi
