#include "panel/pages/agenttask/AgentStepRowView.h"

#include "panel/kit/PageChrome.h"
#include "panel/kit/PanelSpinner.h"
#include "ui/ElidedLabel.h"
#include "ui/YorbPalette.h"

#include <QHBoxLayout>

namespace kolvi {

namespace {

constexpr int indicatorSize = 10;
constexpr int dotSize = 7;

QWidget* dot(const QColor& color)
{
    auto* dot = new QWidget;
    dot->setAttribute(Qt::WA_StyledBackground);
    dot->setFixedSize(dotSize, dotSize);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                           .arg(color.name(QColor::HexArgb))
                           .arg(qreal(dotSize) / 2));
    return dot;
}

} // namespace

AgentStepRowView::Look AgentStepRowView::lookFor(AgentStepStatus status, const QColor& secondary,
                                                 const QColor& tertiary)
{
    switch (status) {
    case AgentStepStatus::running:
        return {Indicator::spinner, QColor(), secondary};
    case AgentStepStatus::awaitingConfirmation:
        return {Indicator::dot, YorbPalette::orange(), secondary};
    case AgentStepStatus::completed:
        return {Indicator::dot, YorbPalette::mint(), tertiary};
    case AgentStepStatus::denied:
    case AgentStepStatus::failed:
        break;
    }
    return {Indicator::dot, tertiary, tertiary};
}

AgentStepRowView::AgentStepRowView(const AgentStep& step, const QColor& secondary, const QColor& tertiary,
                                   QWidget* parent)
    : QWidget(parent)
    , m_look(lookFor(step.status, secondary, tertiary))
    , m_summary(new ElidedLabel)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);
    QWidget* indicator = m_look.indicator == Indicator::spinner
        ? static_cast<QWidget*>(new PanelSpinner(indicatorSize, m_look.textColor))
        : dot(m_look.dotColor);
    auto* frame = new QWidget;
    frame->setFixedSize(indicatorSize, indicatorSize);
    auto* centred = new QHBoxLayout(frame);
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addWidget(indicator, 0, Qt::AlignCenter);
    row->addWidget(frame);

    m_summary->setFont(PageChrome::font(13));
    QPalette ink = m_summary->palette();
    ink.setColor(QPalette::WindowText, m_look.textColor);
    m_summary->setPalette(ink);
    m_summary->setFullText(step.inputSummary);
    row->addWidget(m_summary, 1);
}

} // namespace kolvi
