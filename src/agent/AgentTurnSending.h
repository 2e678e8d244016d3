#pragma once

#include "llm/AgentTurnResult.h"
#include "platform/CancelToken.h"
#include "platform/Result.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QString>

#include <functional>
#include <optional>

namespace kolvi {

// What the agent loop needs of the language-model client: one streamed model turn with the tool
// catalogue. A stream that reports an error or ends before it is complete is a failure.
class AgentTurnSending {
public:
    using TextChunkHandler = std::function<void(const QString& textSoFar)>;

    virtual ~AgentTurnSending() = default;

    virtual QCoro::Task<Result<AgentTurnResult>> sendAgentTurn(QString systemPrompt, QJsonArray messages,
                                                               QJsonArray tools,
                                                               std::optional<QString> authorizationToken,
                                                               TextChunkHandler onTextChunk, CancelTokenPtr cancel) = 0;
};

} // namespace kolvi
