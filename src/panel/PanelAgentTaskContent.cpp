/*
 * Turns the agent manager's steps and pending confirmation into a page, and sends the user's stop,
 * Deny or Allow back to it. The constructor builds the fixed parts, connects to the manager's two
 * change signals and fills the page once. Each signal then runs showSteps or showConfirmation,
 * which read the manager afresh, and afterwards asks the panel to resize. The manager is held by
 * reference and must outlive the page.
 */
#include "panel/PanelAgentTaskContent.h"

#include "agent/YorbAgentManager.h"
#include "panel/PanelContext.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PanelCard.h"
#include "panel/kit/PanelPageHeader.h"
#include "panel/shell/PanelColors.h"
#include "ui/PlainButton.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kolvi {

namespace {

const QColor orange(255, 149, 0);

// The alpha comes from opacity alone, not from the colour's own: css(Qt::white, 0.06) gives
// rgba(255, 255, 255, 0.06).
QString css(const QColor& color, qreal opacity = 1)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(opacity);
}

// Hands content to a new card, which then owns the layout and its widgets. content must not
// already belong to a widget.
QWidget* card(QLayout* content)
{
    auto* frame = new PanelCard;
    content->setContentsMargins(14, 14, 14, 14);
    frame->setLayout(content);
    return frame;
}

QPushButton* button(const QString& text, const QString& objectName, const QString& color, const QString& fill)
{
    auto* pushed = new QPushButton(text);
    pushed->setObjectName(objectName);
    pushed->setCursor(Qt::PointingHandCursor);
    pushed->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 10px; "
                                         "padding: 8px; font-size: 13px; font-weight: 600; }")
                              .arg(color, fill));
    return pushed;
}

// Steps that run or wait for an answer stand out at 0.75; every other status fades to 0.52.
qreal statusOpacity(AgentStepStatus status)
{
    const bool inProgress = status == AgentStepStatus::running || status == AgentStepStatus::awaitingConfirmation;
    return inProgress ? 0.75 : 0.52;
}

} // namespace

PanelAgentTaskContent::PanelAgentTaskContent(const PanelContext& context, QWidget* parent)
    : PanelPage(parent)
    , m_agentManager(context.agentManager)
    , m_postPanelResize(context.postPanelResize)
    , m_steps(new QVBoxLayout)
{
    setFixedWidth(columnWidth);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 16);
    page->setSpacing(16);

    // Its close button stops the task rather than hiding the panel.
    auto* header = new PanelPageHeader(QStringLiteral("On it…"),
                                       {.showsBack = false,
                                        .closeDismissesPanel = false,
                                        .closeAccessibleName = QStringLiteral("Stop task"),
                                        .bottom = 0});
    header->closeButton()->setObjectName(QStringLiteral("stopButton"));
    connect(header, &PanelPageHeader::closeClicked, this, [this] { m_agentManager.resetAgentTask(); });
    page->addWidget(header);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(16);
    page->addLayout(column);
    m_steps->setSpacing(2);
    column->addWidget(card(m_steps));
    // This also sets m_riskReason and m_command, which showConfirmation writes to, so it has to
    // run before that.
    m_confirmationCard = makeConfirmationCard();
    column->addWidget(m_confirmationCard);

    // The page's height follows the steps and the confirmation as they come and go.
    connect(&m_agentManager, &YorbAgentManager::agentStepsChanged, this, [this] {
        // The new labels must be in place before the resize is asked for, or the panel could be
        // fitted to the old steps.
        showSteps();
        m_postPanelResize();
    });
    connect(&m_agentManager, &YorbAgentManager::pendingConfirmationRequestChanged, this, [this] {
        showConfirmation();
        m_postPanelResize();
    });
    // The signals tell only of later changes, so the present state is drawn here. By now the
    // confirmation card has its place in the page; making it visible without a parent would open
    // it as a window of its own.
    showSteps();
    showConfirmation();
}

QWidget* PanelAgentTaskContent::makeConfirmationCard()
{
    auto* content = new QVBoxLayout;
    content->setSpacing(10);
    QWidget* title = PageChrome::symbolTitleLabel(QStringLiteral("exclamationmark.triangle.fill"),
                                                  QStringLiteral("Confirm command"));
    // The palette is set on the title's outer widget and passes down to children that set no
    // colour themselves.
    QPalette warning = title->palette();
    warning.setColor(QPalette::WindowText, orange);
    title->setPalette(warning);
    content->addWidget(title);
    m_riskReason = PageChrome::text(QString(), 12, QFont::Normal, 0.75);
    m_riskReason->setWordWrap(true);
    content->addWidget(m_riskReason);
    m_command = PageChrome::text(QString(), 11, QFont::Normal, 1);
    m_command->setObjectName(QStringLiteral("confirmationCommand"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(11);
    m_command->setFont(mono);
    m_command->setWordWrap(true);
    m_command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_command->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 8px;")
                                 .arg(css(PanelColors::adaptiveTextColor(1)), css(Qt::white, 0.06)));
    content->addWidget(m_command);
    auto* answers = new QHBoxLayout;
    answers->setSpacing(8);
    QPushButton* deny = button(QStringLiteral("Deny"), QStringLiteral("denyButton"),
                               css(PanelColors::adaptiveTextColor(1)), css(Qt::white, 0.08));
    QPushButton* allow = button(QStringLiteral("Allow"), QStringLiteral("allowButton"), css(Qt::white), css(orange));
    connect(deny, &QPushButton::clicked, this, [this] { answerConfirmation(false); });
    connect(allow, &QPushButton::clicked, this, [this] { answerConfirmation(true); });
    // Equal stretch shares the row's width evenly between the two buttons.
    answers->addWidget(deny, 1);
    answers->addWidget(allow, 1);
    content->addLayout(answers);
    return card(content);
}

void PanelAgentTaskContent::answerConfirmation(bool allow)
{
    // The buttons carry no request of their own: the one pending at the click is looked up and its
    // id sent. The local copy keeps that id valid while the manager changes its own state.
    if (const std::optional<AgentConfirmationRequest> request = m_agentManager.pendingConfirmationRequest())
        m_agentManager.answerConfirmation(request->id, allow);
}

void PanelAgentTaskContent::showSteps()
{
    // The list is redrawn whole, not patched. The old labels are deleted at once, so they don't
    // count in the page's height along with the new ones.
    while (QLayoutItem* item = m_steps->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<AgentStep> steps = m_agentManager.agentSteps();
    if (steps.isEmpty())
        m_steps->addWidget(PageChrome::text(QStringLiteral("Working on it…"), 13, QFont::Normal, 0.75));
    for (const AgentStep& step : steps)
        m_steps->addWidget(PageChrome::text(step.inputSummary, 13, QFont::Normal, statusOpacity(step.status)));
    updateGeometry();
}

void PanelAgentTaskContent::showConfirmation()
{
    const std::optional<AgentConfirmationRequest> request = m_agentManager.pendingConfirmationRequest();
    m_confirmationCard->setVisible(request.has_value());
    // Without a request the last texts stay in the hidden card until the next request overwrites
    // them.
    if (request) {
        m_riskReason->setText(request->riskReason);
        m_command->setText(request->displayedCommand());
    }
    updateGeometry();
}

} // namespace kolvi
