#pragma once

#include "platform/Clock.h"

#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;

namespace kolvi {

class AgentResultBubble;
class AgentResultCardModel;
class AgentResultExpandedCard;
class ClockTween;

// A result card as its window shows it: the open card or the collapsed bubble, pinned to the
// window's top-right corner while the window changes size. The switch between the two springs in.
// The view only reads the model; its buttons call the callbacks, except copying, which it does itself.
class AgentResultCardView : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onFollowUp;
        std::function<void()> onDone;
        std::function<void()> onExpand;
    };

    static constexpr double springResponse = 0.3;
    static constexpr double springDampingFraction = 0.92;

    AgentResultCardView(AgentResultCardModel& model, Clock& clock, Callbacks callbacks, QWidget* parent = nullptr);

    AgentResultExpandedCard* expandedCard() const { return m_expanded; }
    AgentResultBubble* bubble() const { return m_bubble; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void switchLayout();
    void placeContent();
    void setPresence(qreal presence);

    AgentResultCardModel& m_model;
    AgentResultExpandedCard* m_expanded;
    AgentResultBubble* m_bubble;
    QGraphicsOpacityEffect* m_expandedFade;
    ClockTween* m_transition;
};

} // namespace kolvi
