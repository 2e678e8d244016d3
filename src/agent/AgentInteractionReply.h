#pragma once

#include <QString>

namespace kolvi {

// What one agent turn answers: the text to speak and how long the turn took.
struct AgentInteractionReply {
    QString answer;
    double elapsedSeconds = 0;

    friend bool operator==(const AgentInteractionReply&, const AgentInteractionReply&) = default;
};

} // namespace kolvi
