/*
 * Builds the whole empty page in its constructor: a column of symbol, headline and hint, with the
 * two labels kept so that callers can reach them later.
 */
#include "panel/kit/EmptyState.h"

#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kolvi {

EmptyState::EmptyState(const QString& symbol, const QString& headline, const QString& hint, bool darkScheme,
                       QWidget* parent)
    : QWidget(parent)
    , m_headline(PageChrome::text(headline, 12.5, QFont::Medium, 0.75, darkScheme))
    , m_hint(PageChrome::text(hint, 11.5, QFont::Normal, 0.52, darkScheme))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 0, 40, 0);
    column->setSpacing(8);
    auto* icon = new InkSymbol(symbol, 28);
    PageChrome::setInk(icon, 0.52, darkScheme);
    // The labels fill the column's width, so their text is centred within them.
    for (QLabel* line : {m_headline, m_hint}) {
        line->setAlignment(Qt::AlignHCenter);
        line->setWordWrap(true);
    }
    // This stretch and the equal one at the end share the spare height, which keeps the group in
    // the middle.
    column->addStretch(1);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(m_headline);
    column->addWidget(m_hint);
    column->addStretch(1);
}

} // namespace kolvi
