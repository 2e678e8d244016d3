#pragma once

#include "panel/PanelPage.h"

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kolvi {

class YorbAgentManager;
struct PanelContext;

// The panel page of a running agent task: the title "On it…" with a stop button, the task's steps
// and, while a risky shell command waits, its confirmation card with the reason, the whole command
// and Deny / Allow. It keeps no state: every change of the agent manager's steps or pending
// confirmation redraws it, and the panel fits itself to it again.
class PanelAgentTaskContent : public PanelPage {
    Q_OBJECT
public:
    explicit PanelAgentTaskContent(const PanelContext& context, QWidget* parent = nullptr);

    // Resumes the waiting command with the user's answer; nothing when none waits.
    void answerConfirmation(bool allow);

private:
    void showSteps();
    void showConfirmation();
    QWidget* makeConfirmationCard();

    YorbAgentManager& m_agentManager;
    std::function<void()> m_postPanelResize;
    QVBoxLayout* m_steps;
    QWidget* m_confirmationCard;
    QLabel* m_riskReason;
    QLabel* m_command;
};

} // namespace kolvi
