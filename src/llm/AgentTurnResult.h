#pragma once

#include "llm/AgentParsedToolCall.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace kolvi {

// Everything one streamed agent turn yields.
struct AgentTurnResult {
    // Every text fragment of the turn in arrival order, nothing inserted between blocks.
    QString text;
    // Completed tool-use blocks that had both an identifier and a name, in the order they ended.
    QList<AgentParsedToolCall> toolCalls;
    // The last stop reason the stream reported, "end_turn" when it reported none.
    QString stopReason = QStringLiteral("end_turn");
    // Reasoning blocks ("thinking" with its signature, "redacted_thinking" with its data), in the
    // order they ended. They go back to the model unchanged at the start of the assistant message.
    QList<QJsonObject> replayBlocks;
};

} // namespace kolvi
