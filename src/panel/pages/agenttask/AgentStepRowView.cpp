/*
 * Builds and paints one row for an agent step. The constructor turns the step's status into a Look
 * once, through lookFor, and nothing changes it afterwards, so a step with a new status needs a
 * new row; PanelAgentTaskContent::showSteps makes them afresh. A spinner is a child widget that
 * lives in the indicator frame, while a dot is drawn by the row's own paintEvent at the frame's
 * place.
 */
#include "panel/pages/agenttask/AgentStepRowView.h"

#include "panel/kit/PageChrome.h"
#include "panel/kit/PanelSpinner.h"
#include "ui/ElidedLabel.h"
#include "ui/PixelFont.h"
#include "ui/YorbPalette.h"

#include <QHBoxLayout>
#include <QPainter>

namespace kolvi {

namespace {

constexpr int indicatorSize = 10;
constexpr int dotSize = 7;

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
    // Denied and failed steps leave the switch to get here: both show a dot and text in the dimmer
    // colour, with no hue of their own.
    return {Indicator::dot, tertiary, tertiary};
}

AgentStepRowView::AgentStepRowView(const AgentStep& step, const QColor& secondary, const QColor& tertiary, Clock& clock,
                                   QWidget* parent)
    : QWidget(parent)
    , m_look(lookFor(step.status, secondary, tertiary))
    , m_indicatorFrame(new QWidget)
    , m_summary(new ElidedLabel)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);
    // The row paints a dot in the frame itself.
    m_indicatorFrame->setFixedSize(indicatorSize, indicatorSize);
    m_indicatorFrame->setAttribute(Qt::WA_TranslucentBackground);
    if (m_look.indicator == Indicator::spinner) {
        auto* centred = new QHBoxLayout(m_indicatorFrame);
        centred->setContentsMargins(0, 0, 0, 0);
        centred->addWidget(new PanelSpinner(indicatorSize, m_look.textColor, clock), 0, Qt::AlignCenter);
    }
    row->addWidget(m_indicatorFrame);

    m_summary->setFont(pixelFont(13));
    PageChrome::setForeground(m_summary, m_look.textColor);
    m_summary->setFullText(step.inputSummary);
    row->addWidget(m_summary, 1);
}

void AgentStepRowView::paintEvent(QPaintEvent*)
{
    if (m_look.indicator != Indicator::dot)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_look.dotColor);
    // The frame is a direct child, so its geometry is already in the row's coordinates. The
    // conversion to QRectF comes before center() because QRect rounds: a 10-pixel frame at 0 has
    // its centre at 5.0, where QRect would give 4.
    const QPointF centre = QRectF(m_indicatorFrame->geometry()).center();
    painter.drawEllipse(centre, qreal(dotSize) / 2, qreal(dotSize) / 2);
}

} // namespace kolvi
