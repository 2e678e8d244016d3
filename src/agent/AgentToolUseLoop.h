#pragma once

#include "agent/AgentInteractionReply.h"
#include "agent/AgentInteractionRequest.h"
#include "agent/AgentLoopServices.h"
#include "agent/YorbAgentManager.h"
#include "core/YorbDebugLog.h"
#include "llm/AgentTurnResult.h"
#include "tools/framework/AgentToolApproval.h"
#include "tools/framework/AgentToolCallCheck.h"
#include "tools/framework/AgentToolExecutionResult.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

namespace kolvi {

class AgentToolExecuting;

// One run of the agent loop for YorbAgentManager::runNormalInteraction: it keeps the conversation,
// the call budget, the answer so far and whether interim text was spoken, and writes the manager's
// published state as the calls go.
class AgentToolUseLoop {
public:
    static inline const QString capFallback =
        QStringLiteral("that's as far as I can take this one in a single go — tell me where you want to pick it up and "
                       "we'll keep going.");
    static inline const QString emptyFallback =
        QStringLiteral("sorry, I lost my train of thought there — could you say that again?");
    static inline const QString deniedResult = QStringLiteral("Command was denied by the user.");

    AgentToolUseLoop(YorbAgentManager& manager, const AgentLoopServices& services, Clock& clock,
                     AgentInteractionRequest request);

    QCoro::Task<Result<AgentInteractionReply>> run();

private:
    // The tool_result block of one call; cancelled when the task was torn down meanwhile.
    using ToolResult = Result<QJsonObject>;

    QCoro::Task<Result<AgentInteractionReply>> loop();
    void readReplyText(const AgentTurnResult& reply);
    void speakInterim(const AgentTurnResult& reply);
    QCoro::Task<ToolResult> runToolCall(AgentParsedToolCall call);
    QCoro::Task<ToolResult> runUserStep(AgentParsedToolCall call, QUuid rowID);
    QCoro::Task<ToolResult> runConfirmation(AgentParsedToolCall call, QUuid rowID, AgentToolCallCheck asked);
    // Shows the card for question and waits for the user: their answer, or nothing when the task was
    // torn down meanwhile.
    QCoro::Task<std::optional<bool>> awaitAllow(QUuid rowID, AgentToolCallCheck question);
    // A question the running call puts to the user: false also when the task was torn down.
    QCoro::Task<bool> askWhileRunning(QUuid rowID, AgentToolCallCheck question);
    QCoro::Task<ToolResult> execute(AgentParsedToolCall call, QUuid rowID, QString summary, AgentToolApproval approval);
    // The tool result of a call that ran or was refused, logged and shown in its row.
    ToolResult answer(const AgentParsedToolCall& call, const QUuid& rowID, const QString& summary,
                      const AgentToolExecutionResult& result);
    Result<AgentInteractionReply> ending(bool capReached);

    // The run was cancelled, the manager is gone or was let go by a reset, or a reset emptied the
    // step list under the row.
    bool isTornDown(const QUuid& rowID) const;
    bool isReleased() const;
    std::optional<AgentStep> row(const QUuid& rowID) const;
    void updateRow(const QUuid& rowID, AgentStepStatus status, std::optional<QString> resultSummary = std::nullopt);
    void log(YorbDebugLog::Category category, const QString& message) const;

    QPointer<YorbAgentManager> m_manager;
    quint64 m_loop = 0;
    AgentLoopServices m_services;
    Clock& m_clock;
    AgentInteractionRequest m_request;
    std::chrono::milliseconds m_startTime;
    QJsonArray m_messages;
    int m_loopCounter = 0;
    QString m_answerSoFar;
    bool m_spoken = false;
};

} // namespace kolvi
