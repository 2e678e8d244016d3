#pragma once

#include "panel/PanelPage.h"

#include <functional>

class QStackedWidget;
class QVBoxLayout;

namespace kolvi {

class AgentConfirmationCard;
class Clock;
class PanelCard;
class PanelScrollArea;
class UserStepCard;
class YorbAgentManager;
struct PanelContext;

// The panel page of a running agent task: "On it…" with a busy sign and a stop button, the task's
// steps, and the cards of the agent's two waits for the user: a risky command to allow or deny, and
// a step the user does themselves. It keeps no state of its own and redraws on every change of the
// agent manager's steps and waits. The step list scrolls within a capped height, following the
// newest step, so the cards below it and their buttons always stay on screen.
class PanelAgentTaskContent : public PanelPage {
    Q_OBJECT
public:
    // About eight rows; the page's height stays bounded however long the task runs.
    static constexpr int maxStepListHeight = 240;

    explicit PanelAgentTaskContent(const PanelContext& context, QWidget* parent = nullptr);

    // Resumes the waiting command with the user's answer, once; nothing when none waits.
    void answerConfirmation(bool allow);

    PanelScrollArea* stepList() const { return m_stepList; }
    AgentConfirmationCard* confirmationCard() const { return m_confirmationCard; }
    UserStepCard* userStepCard() const { return m_userStepCard; }

private:
    QWidget* makeHeaderTitle();
    QWidget* makeWorkingRow();
    PanelCard* makeStepsCard();
    void showSteps();
    void showConfirmation();
    void showUserStep();
    void resized();

    YorbAgentManager& m_agentManager;
    std::function<void()> m_postPanelResize;
    Clock& m_clock;
    QStackedWidget* m_busyIndicator;
    QWidget* m_workingRow;
    // Made with the step list and its rows.
    PanelCard* m_stepsCard = nullptr;
    PanelScrollArea* m_stepList = nullptr;
    QVBoxLayout* m_stepRows = nullptr;
    AgentConfirmationCard* m_confirmationCard;
    UserStepCard* m_userStepCard;
};

} // namespace kolvi
