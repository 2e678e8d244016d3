/*
 * Shows the companion's current improved text between a header row and a footer, and follows it by
 * signal. The constructor builds the column from top to bottom, then showText fills the body once
 * and again on every change. Closing goes through closeImprovedText, which has the companion
 * discard the text and then calls the dismiss function. The card holds the companion by reference,
 * so the companion must outlive it.
 */
#include "panel/ImprovedTextCard.h"

#include "panel/PanelCompanionState.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PanelScrollArea.h"
#include "ui/PlainButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kolvi {

namespace {

const QColor successGreen(52, 199, 89);

// The line sits in a holder so that it gets side margins of 16 pixels although the column itself
// has none.
QWidget* divider()
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(16, 0, 16, 0);
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 26); border: none;"));
    layout->addWidget(line);
    return holder;
}

} // namespace

ImprovedTextCard::ImprovedTextCard(PanelCompanionState& companion, std::function<void()> dismissPanel, QWidget* parent)
    : QWidget(parent)
    , m_companion(companion)
    , m_dismissPanel(std::move(dismissPanel))
    , m_body(PageChrome::text(QString(), 13, QFont::Normal, 1.0))
    , m_close(PageChrome::roundIconButton(QStringLiteral("xmark"), 20, QStringLiteral("Close")))
{
    setObjectName(QStringLiteral("improvedTextCard"));
    setFixedWidth(cardWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // header() puts m_close into its row, so the button must already exist; the initializer list
    // makes it.
    column->addWidget(header());
    column->addWidget(divider());

    m_body->setObjectName(QStringLiteral("improvedTextBody"));
    m_body->setWordWrap(true);
    m_body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_body->setContentsMargins(16, 14, 16, 14);
    auto* scroll = new PanelScrollArea(m_body);
    scroll->setMaximumHeight(maximumBodyHeight);
    // Lets the area take its height from the text, up to the maximum above, so a short text gets a
    // short card.
    scroll->setSizeAdjustPolicy(PanelScrollArea::AdjustToContents);
    column->addWidget(scroll);
    column->addWidget(divider());

    QLabel* footer = PageChrome::text(QStringLiteral("Press Ctrl+V in your writing app to paste the improved text."),
                                      10, QFont::Normal, 0.52);
    footer->setAlignment(Qt::AlignCenter);
    footer->setWordWrap(true);
    footer->setContentsMargins(16, 12, 16, 12);
    column->addWidget(footer);

    connect(m_close, &PlainButton::clicked, this, &ImprovedTextCard::closeImprovedText);
    connect(&m_companion, &PanelCompanionState::currentImprovedTextChanged, this, &ImprovedTextCard::showText);
    // The signal reports only later changes, so a text that is already waiting is put in here.
    showText();
}

QWidget* ImprovedTextCard::header()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 14, 16, 14);
    auto* check = new InkSymbol(QStringLiteral("checkmark.circle.fill"), 12);
    // The green goes into the check's own palette, so the labels beside it keep their colours.
    QPalette palette = check->palette();
    palette.setColor(QPalette::WindowText, successGreen);
    check->setPalette(palette);
    layout->addWidget(check);
    layout->addSpacing(8);
    layout->addWidget(PageChrome::text(QStringLiteral("Improved text"), 14, QFont::DemiBold, 1.0));
    layout->addStretch(1);
    layout->addWidget(PageChrome::text(QStringLiteral("Ctrl+V to paste"), 11, QFont::Medium, 0.52));
    layout->addWidget(m_close);
    return row;
}

void ImprovedTextCard::showText()
{
    // With no text the body is emptied, so a discarded text doesn't stay on show.
    m_body->setText(m_companion.currentImprovedText().value_or(QString()));
}

void ImprovedTextCard::closeImprovedText()
{
    // Forgetting the text takes this card off the panel, so its members may be gone after.
    const std::function<void()> dismissPanel = m_dismissPanel;
    m_companion.discardImprovedText();
    dismissPanel();
}

} // namespace kolvi
