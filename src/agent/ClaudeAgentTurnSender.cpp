/*
 * Passes a model turn on to the shared client and turns the client's result into the Result type
 * the agent loop expects, keeping success, cancellation and failure apart.
 */
#include "agent/ClaudeAgentTurnSender.h"

#include "llm/ClaudeAPI.h"

#include <type_traits>

namespace kolvi {

namespace {

// The client's own result type becomes the program's one result type.
template <typename ClientResult> Result<AgentTurnResult> asResult(ClientResult result)
{
    // Decided at compile time: a client that already returns the right type is passed through, and
    // the other branch is then not instantiated, so its error fields need not exist there.
    if constexpr (std::is_same_v<ClientResult, Result<AgentTurnResult>>) {
        return result;
    } else {
        if (result.isSuccess())
            return Result<AgentTurnResult>::success(result.value());
        // Tested before error() is read, so a cancelled turn stays a cancellation and doesn't
        // reach the loop as a failure.
        if (result.isCancelled())
            return Result<AgentTurnResult>::cancelled();
        const auto& error = result.error();
        return Result<AgentTurnResult>::failure(Error::plain(error.domain, error.code, error.description));
    }
}

} // namespace

QCoro::Task<Result<AgentTurnResult>> ClaudeAgentTurnSender::sendAgentTurn(QString systemPrompt, QJsonArray messages,
                                                                          QJsonArray tools,
                                                                          std::optional<QString> authorizationToken,
                                                                          TextChunkHandler onTextChunk,
                                                                          CancelTokenPtr cancel)
{
    // The parameters are the coroutine's own, so they can be moved on to the client.
    co_return asResult(co_await m_claudeAPI.sendAgentTurn(std::move(systemPrompt), std::move(messages),
                                                          std::move(tools), std::move(authorizationToken),
                                                          std::move(onTextChunk), std::move(cancel)));
}

} // namespace kolvi
