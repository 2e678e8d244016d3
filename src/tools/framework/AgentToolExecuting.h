#pragma once

#include "llm/AgentParsedToolCall.h"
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

    // Runs the tool the call names. Called on the main thread, one call at a time.
    virtual QCoro::Task<AgentToolExecutionResult> execute(AgentParsedToolCall toolCall) = 0;
    // What a call of the tool does, in the present tense, for the step list and the tool log line.
    virtual QString stepSummary(const QString& toolName, const QJsonObject& input) const = 0;

    // Why a shell command needs the user's confirmation before it runs, or nothing.
    virtual std::optional<QString> riskyCommandReason(const QString& command) const = 0;
};

} // namespace kolvi
