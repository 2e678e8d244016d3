#pragma once

#include "panel/kit/PanelCard.h"

class QLabel;

namespace kolvi {

class AgentCommandView;
class FilledTextButton;
struct AgentConfirmationRequest;

// The card of a risky shell command waiting for the user: "Confirm command", why it is risky, the
// whole command, and Deny beside Allow. Neither button takes the keyboard, so no key press allows.
class AgentConfirmationCard : public PanelCard {
    Q_OBJECT
public:
    explicit AgentConfirmationCard(QWidget* parent = nullptr);

    void setRequest(const AgentConfirmationRequest& request);

    QLabel* riskReason() const { return m_riskReason; }
    AgentCommandView* command() const { return m_command; }
    FilledTextButton* denyButton() const { return m_deny; }
    FilledTextButton* allowButton() const { return m_allow; }

signals:
    void answered(bool allow);

private:
    QLabel* m_riskReason;
    AgentCommandView* m_command;
    FilledTextButton* m_deny;
    FilledTextButton* m_allow;
};

} // namespace kolvi
