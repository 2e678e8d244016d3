/*
 * Lays out a confirmation as a title row, the reason, the command and two answer buttons.
 * setRequest() fills the three texts, and a click on either button leaves as the one signal
 * answered(), with true for Allow. The card neither hides itself nor remembers the answer, so
 * whoever listens to the signal decides what follows.
 */
#include "panel/pages/agenttask/AgentConfirmationCard.h"

#include "agent/AgentConfirmationRequest.h"
#include "glass/PanelColors.h"
#include "panel/kit/FilledTextButton.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"
#include "panel/pages/agenttask/AgentCommandView.h"
#include "ui/PixelFont.h"
#include "ui/YorbPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kolvi {

namespace {

QWidget* titleRow(QLabel* title)
{
    // A QLabel guesses the format by default, so a title holding tags could be drawn as rich text;
    // this shows its characters as they are.
    title->setTextFormat(Qt::PlainText);
    title->setFont(pixelFont(12, QFont::DemiBold));
    QWidget* row =
        PageChrome::leadingRow(6, {new InkSymbol(QStringLiteral("exclamationmark.triangle.fill"), 11), title});
    // Colours the row as a whole, so the symbol and the title share the orange.
    PageChrome::setForeground(row, YorbPalette::orange());
    return row;
}

} // namespace

AgentConfirmationCard::AgentConfirmationCard(QWidget* parent)
    : PanelCard(14, 0.04, 0.06, parent)
    , m_title(new QLabel)
    , m_riskReason(PageChrome::text(QString(), 12, QFont::Normal, 0.75))
    , m_command(new AgentCommandView)
    , m_deny(
          new FilledTextButton(QStringLiteral("Deny"), {PanelColors::white(0.08), PanelColors::adaptiveTextColor(1)}))
    // White on the orange reads at 2.2:1; the ink of a light panel reads at 9:1.
    , m_allow(new FilledTextButton(QStringLiteral("Allow"),
                                   {YorbPalette::orange(), PanelColors::adaptiveTextColor(1, false)}))
{
    setObjectName(QStringLiteral("confirmationCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    column->addWidget(titleRow(m_title));
    m_riskReason->setWordWrap(true);
    column->addWidget(m_riskReason);
    column->addWidget(m_command);

    auto* answers = new QHBoxLayout;
    answers->setSpacing(8);
    // Equal stretch gives both answers the same width: in a card 300 wide, the margins and the gap
    // leave 264, so 132 each.
    for (FilledTextButton* button : {m_deny, m_allow}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        answers->addWidget(button, 1);
    }
    column->addLayout(answers);
    connect(m_deny, &QAbstractButton::clicked, this, [this] { emit answered(false); });
    connect(m_allow, &QAbstractButton::clicked, this, [this] { emit answered(true); });
}

// Replaces all three texts, so one card can serve one request after another. The texts are empty
// until the first call.
void AgentConfirmationCard::setRequest(const AgentConfirmationRequest& request)
{
    m_title->setText(request.title);
    m_riskReason->setText(request.riskReason);
    m_command->setCommand(request.displayedCommand());
}

} // namespace kolvi
