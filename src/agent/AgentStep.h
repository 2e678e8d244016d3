#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace kolvi {

// Where one tool call of a running task stands. A row starts running, waits while the user is asked
// (a risky command or a step of their own) and ends completed, failed or denied.
enum class AgentStepStatus { running, awaitingConfirmation, denied, completed, failed };

// One row of a running task's step list: one tool call, in call order.
struct AgentStep {
    QUuid id = QUuid::createUuid();
    QString toolName;
    // Present-tense description of the call.
    QString inputSummary;
    AgentStepStatus status = AgentStepStatus::running;
    // None until the call ends.
    std::optional<QString> resultSummary;

    friend bool operator==(const AgentStep&, const AgentStep&) = default;
};

} // namespace kolvi
