#pragma once

#include "panel/kit/PanelCard.h"

class QLabel;

namespace kolvi {

class AgentCommandView;
class FilledTextButton;
struct AgentConfirmationRequest;

// The card of a risky tool call waiting for the user: what to confirm ("Confirm command"), why it
// is risky, the whole call, and Deny beside Allow. Neither button takes the keyboard, so no key
// press allows.
class AgentConfirmationCard : public PanelCard {
    Q_OBJECT
public:
    explicit AgentConfirmationCard(QWidget* parent = nullptr);

    void setRequest(const AgentConfirmationRequest& request);

    QLabel* title() const { return m_title; }
    QLabel* riskReason() const { return m_riskReason; }
    AgentCommandView* command() const { return m_command; }
    FilledTextButton* denyButton() const { return m_deny; }
    FilledTextButton* allowButton() const { return m_allow; }

signals:
    void answered(bool allow);

private:
    QLabel* m_title;
    QLabel* m_riskReason;
    AgentCommandView* m_command;
    FilledTextButton* m_deny;
    FilledTextButton* m_allow;
};

} // namespace kolvi
