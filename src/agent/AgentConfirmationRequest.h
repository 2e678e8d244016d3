#pragma once

#include <QString>
#include <QUuid>

namespace kolvi {

// A risky tool call (a shell command, a file the agent may not read or write unasked) waiting for
// the user's Allow or Deny in the panel. The answer names the request's id, so an answer to an
// earlier request never reaches a later one.
struct AgentConfirmationRequest {
    QUuid id;
    // As the model gave it.
    QString command;
    // The one-sentence warning shown with it.
    QString riskReason;
    // What the user is asked to confirm, above the rest ("Confirm command").
    QString title;

    // The whole command as the user is shown it: line ends, other control characters and invisible
    // formatting characters are made visible, so nothing of what will run is hidden.
    QString displayedCommand() const;

    friend bool operator==(const AgentConfirmationRequest&, const AgentConfirmationRequest&) = default;
};

} // namespace kolvi
