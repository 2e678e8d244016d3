#include "panel/PanelAgentTaskContent.h"

#include "agent/YorbAgentManager.h"
#include "panel/PanelContext.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kolvi {

namespace {

const QColor ink(248, 248, 248);
const QColor orange(255, 149, 0);

QString css(const QColor& color, qreal opacity = 1)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(opacity);
}

QLabel* textLabel(const QString& text, int pixelSize, QFont::Weight weight, const QString& color)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
    return label;
}

QWidget* card(QLayout* content)
{
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("card"));
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setStyleSheet(QStringLiteral("#card { background: %1; border: 0.5px solid %2; border-radius: 14px; }")
                             .arg(css(Qt::white, 0.04), css(Qt::white, 0.06)));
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

QString statusColor(AgentStepStatus status)
{
    const bool inProgress = status == AgentStepStatus::running || status == AgentStepStatus::awaitingConfirmation;
    return css(ink, inProgress ? 0.75 : 0.52);
}

} // namespace

PanelAgentTaskContent::PanelAgentTaskContent(const PanelContext& context, QWidget* parent)
    : PanelPage(parent)
    , m_agentManager(context.agentManager)
    , m_postPanelResize(context.postPanelResize)
    , m_steps(new QVBoxLayout)
{
    setFixedWidth(columnWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(textLabel(QStringLiteral("On it…"), 14, QFont::DemiBold, css(ink)));
    header->addStretch(1);
    QPushButton* stop = button(QStringLiteral("✕"), QStringLiteral("stopButton"), css(ink, 0.52), QStringLiteral("transparent"));
    stop->setFixedSize(22, 22);
    connect(stop, &QPushButton::clicked, this, [this] { m_agentManager.resetAgentTask(); });
    header->addWidget(stop);
    column->addLayout(header);

    m_steps->setSpacing(2);
    column->addWidget(card(m_steps));
    m_confirmationCard = makeConfirmationCard();
    column->addWidget(m_confirmationCard);

    // The page's height follows the steps and the confirmation as they come and go.
    connect(&m_agentManager, &YorbAgentManager::agentStepsChanged, this, [this] {
        showSteps();
        m_postPanelResize();
    });
    connect(&m_agentManager, &YorbAgentManager::pendingConfirmationRequestChanged, this, [this] {
        showConfirmation();
        m_postPanelResize();
    });
    showSteps();
    showConfirmation();
}

QWidget* PanelAgentTaskContent::makeConfirmationCard()
{
    auto* content = new QVBoxLayout;
    content->setSpacing(10);
    content->addWidget(textLabel(QStringLiteral("⚠ Confirm command"), 12, QFont::DemiBold, css(orange)));
    m_riskReason = textLabel(QString(), 12, QFont::Normal, css(ink, 0.75));
    m_riskReason->setWordWrap(true);
    content->addWidget(m_riskReason);
    m_command = textLabel(QString(), 11, QFont::Normal, css(ink));
    m_command->setObjectName(QStringLiteral("confirmationCommand"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(11);
    m_command->setFont(mono);
    m_command->setWordWrap(true);
    m_command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_command->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 8px;")
                                 .arg(css(ink), css(Qt::white, 0.06)));
    content->addWidget(m_command);
    auto* answers = new QHBoxLayout;
    answers->setSpacing(8);
    QPushButton* deny = button(QStringLiteral("Deny"), QStringLiteral("denyButton"), css(ink), css(Qt::white, 0.08));
    QPushButton* allow = button(QStringLiteral("Allow"), QStringLiteral("allowButton"), css(Qt::white), css(orange));
    connect(deny, &QPushButton::clicked, this, [this] { answerConfirmation(false); });
    connect(allow, &QPushButton::clicked, this, [this] { answerConfirmation(true); });
    answers->addWidget(deny, 1);
    answers->addWidget(allow, 1);
    content->addLayout(answers);
    return card(content);
}

void PanelAgentTaskContent::answerConfirmation(bool allow)
{
    if (const std::optional<AgentConfirmationRequest> request = m_agentManager.pendingConfirmationRequest())
        m_agentManager.answerConfirmation(request->id, allow);
}

void PanelAgentTaskContent::showSteps()
{
    while (QLayoutItem* item = m_steps->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<AgentStep> steps = m_agentManager.agentSteps();
    if (steps.isEmpty())
        m_steps->addWidget(textLabel(QStringLiteral("Working on it…"), 13, QFont::Normal, css(ink, 0.75)));
    for (const AgentStep& step : steps)
        m_steps->addWidget(textLabel(step.inputSummary, 13, QFont::Normal, statusColor(step.status)));
    updateGeometry();
}

void PanelAgentTaskContent::showConfirmation()
{
    const std::optional<AgentConfirmationRequest> request = m_agentManager.pendingConfirmationRequest();
    m_confirmationCard->setVisible(request.has_value());
    if (request) {
        m_riskReason->setText(request->riskReason);
        m_command->setText(request->displayedCommand());
    }
    updateGeometry();
}

} // namespace kolvi
