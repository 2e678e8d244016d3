/*
 * Keeps both forms of the card alive and shows one of them, as the model's isExpanded says. A
 * change of that value swaps which is visible and fades the newcomer in on a spring, while each
 * resize of the window puts both back against the right edge. The window's own size is not touched
 * here.
 */
#include "agent/AgentResultCardView.h"

#include "agent/AgentResultBubble.h"
#include "agent/AgentResultCardModel.h"
#include "agent/AgentResultExpandedCard.h"
#include "ui/ClockTween.h"

#include <QGraphicsOpacityEffect>

namespace kolvi {

AgentResultCardView::AgentResultCardView(AgentResultCardModel& model, Clock& clock, Callbacks callbacks,
                                         QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_expanded(new AgentResultExpandedCard(model, std::move(callbacks.onFollowUp), std::move(callbacks.onDone), this))
    , m_bubble(new AgentResultBubble(model, clock, std::move(callbacks.onExpand), this))
    , m_expandedFade(new QGraphicsOpacityEffect(this))
    , m_transition(new ClockTween(clock, this))
{
    setObjectName(QStringLiteral("AgentResultCardView"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_expandedFade->setOpacity(1);
    // The effect works on the whole card, its child widgets included, so one opacity fades
    // everything in it.
    m_expanded->setGraphicsEffect(m_expandedFade);
    // The first state is set by hand and without a fade, since the signal reports only later
    // changes.
    m_bubble->setVisible(!m_model.isExpanded());
    m_expanded->setVisible(m_model.isExpanded());
    connect(&m_model, &AgentResultCardModel::isExpandedChanged, this, &AgentResultCardView::switchLayout);
    placeContent();
}

void AgentResultCardView::switchLayout()
{
    const bool expanded = m_model.isExpanded();
    m_expanded->setVisible(expanded);
    m_bubble->setVisible(!expanded);
    setPresence(0);
    m_transition->start(ClockTween::spring(springResponse, springDampingFraction),
                        [this](double progress) { setPresence(progress); });
}

void AgentResultCardView::setPresence(qreal presence)
{
    m_expandedFade->setOpacity(presence);
    m_bubble->setPresence(presence);
}

void AgentResultCardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

// Example: in a window 340 wide the 340 wide card sits at x 0; at 88 wide it sits at -252, its
// right edge still on the window's.
void AgentResultCardView::placeContent()
{
    // Pinned to the top-right corner, so the content stays put while the window shrinks towards it.
    m_expanded->move(width() - m_expanded->width(), 0);
    m_bubble->move(width() - m_bubble->width(), 0);
}

} // namespace kolvi
