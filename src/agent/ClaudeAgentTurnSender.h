/*
 * Adapts the language-model client to the interface the agent loop calls, so the loop doesn't
 * depend on the client's class.
 */
#pragma once

#include "agent/AgentTurnSending.h"

namespace kolvi {

class ClaudeAPI;

// The agent loop's model turns through the shared language-model client.
class ClaudeAgentTurnSender : public AgentTurnSending {
public:
    explicit ClaudeAgentTurnSender(ClaudeAPI& claudeAPI) : m_claudeAPI(claudeAPI) { }

    QCoro::Task<Result<AgentTurnResult>> sendAgentTurn(QString systemPrompt, QJsonArray messages, QJsonArray tools,
                                                       std::optional<QString> authorizationToken,
                                                       TextChunkHandler onTextChunk, CancelTokenPtr cancel) override;

private:
    // Held by reference and not owned, so the client must outlive this sender and its running
    // turns.
    ClaudeAPI& m_claudeAPI;
};

} // namespace kolvi
