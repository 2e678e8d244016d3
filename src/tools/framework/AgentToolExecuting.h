#pragma once

#include "llm/AgentParsedToolCall.h"
#include "tools/framework/AgentToolApproval.h"
#include "tools/framework/AgentToolAsk.h"
#include "tools/framework/AgentToolCallCheck.h"
#include "tools/framework/AgentToolExecutionResult.h"
#include "tools/framework/YorbToolMode.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kolvi {

// What the agent loop needs of the tool executor. Every call is answered with a result: a failure,
// a refusal or an unknown tool name is a result marked as an error, never an exception.
class AgentToolExecuting {
public:
    virtual ~AgentToolExecuting() = default;

    // Set by the loop at the start of every turn; kept until it sets them again.
    virtual YorbToolMode toolMode() const = 0;
    virtual void setToolMode(YorbToolMode mode) = 0;
    virtual std::optional<QString> authorizationToken() const = 0;
    virtual void setAuthorizationToken(const std::optional<QString>& token) = 0;

    // Display points per screenshot pixel of the screen the model sees.
    virtual double lastScreenshotScaleX() const = 0;
    virtual double lastScreenshotScaleY() const = 0;
    virtual void setLastScreenshotScale(double scaleX, double scaleY) = 0;

    // Runs the tool the call names; ask puts what a part of its work waits for to the user. Called on
    // the main thread, one call at a time.
    virtual QCoro::Task<AgentToolExecutionResult> execute(AgentParsedToolCall toolCall, AgentToolApproval approval,
                                                          AgentToolAsk ask) = 0;
    // What a call of the tool does, in the present tense, for the step list and the tool log line.
    virtual QString stepSummary(const QString& toolName, const QJsonObject& input) const = 0;

    // What the call must wait for before it runs (the user's Allow for a risky shell command or a
    // file the tools guard), or its refusal. Called on the main thread; the main thread never waits
    // on the check, and the task survives the executor going away meanwhile.
    virtual QCoro::Task<AgentToolCallCheck> check(AgentParsedToolCall toolCall) = 0;
};

} // namespace kolvi
