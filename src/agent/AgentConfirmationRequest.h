#pragma once

#include <QString>

namespace kolvi {

// A risky shell command waiting for the user's Allow or Deny in the panel.
struct AgentConfirmationRequest {
    // As the model gave it.
    QString command;
    // The one-sentence warning shown with it.
    QString riskReason;

    friend bool operator==(const AgentConfirmationRequest&, const AgentConfirmationRequest&) = default;
};

} // namespace kolvi
