/*
 * Builds the card for a step the user does: a title row, a wrapping instruction that stays empty
 * until setLabel fills it, and a Continue button beside a hint. The card holds no task state and
 * doesn't hide itself. A click is only passed on as continueClicked, which PanelAgentTaskContent
 * turns into resumeUserStep, and that page shows or hides the card with the manager's request.
 */
#include "panel/pages/agenttask/UserStepCard.h"

#include "panel/kit/FilledTextButton.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"
#include "ui/YorbPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kolvi {

namespace {

QWidget* title()
{
    auto* hand = new InkSymbol(QStringLiteral("hand.point.up.left.fill"), 13);
    PageChrome::setForeground(hand, YorbPalette::orange());
    return PageChrome::leadingRow(8, {hand, PageChrome::text(QStringLiteral("Your turn"), 13, QFont::DemiBold, 1)});
}

} // namespace

UserStepCard::UserStepCard(QWidget* parent)
    : PanelCard(14, 0.04, 0.06, parent)
    , m_label(PageChrome::text(QString(), 13, QFont::Normal, 0.75))
    , m_continue(new FilledTextButton(QStringLiteral("Continue"),
                                      {YorbPalette::accent(), Qt::white, 6, QMargins(14, 6, 14, 6), 12}))
{
    setObjectName(QStringLiteral("userStepCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    column->addWidget(title());
    m_label->setWordWrap(true);
    column->addWidget(m_label);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addWidget(m_continue);
    QLabel* hint =
        PageChrome::text(QStringLiteral("or hold Ctrl+Alt and tell Kolvi when you're done"), 11, QFont::Normal, 0.52);
    hint->setWordWrap(true);
    // The stretch gives the hint the width the button leaves, and wrapping lets it grow downwards
    // in a narrow panel.
    actions->addWidget(hint, 1);
    column->addLayout(actions);
    connect(m_continue, &QAbstractButton::clicked, this, &UserStepCard::continueClicked);
}

void UserStepCard::setLabel(const QString& label)
{
    m_label->setText(label);
}

} // namespace kolvi
