#pragma once

#include "tools/framework/AgentToolCallCheck.h"
#include "tools/framework/AgentToolContext.h"
#include "tools/framework/AgentToolExecutionResult.h"
#include "tools/framework/AgentToolModes.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <functional>

namespace kolvi {

// One tool the model may call. A tool is registered once (AgentToolRegistry) and answers every
// call with a result: a failure is a result marked as an error, never an exception.
class AgentTool {
public:
    virtual ~AgentTool() = default;

    // The name the model calls it by; the same as the definition's "name".
    virtual QString name() const = 0;
    // What the model reads about the tool: its manual. Any change alters how the model uses it.
    virtual QJsonObject definition() const = 0;
    virtual AgentToolModes modes() const = 0;
    // What a call does, in the present tense, for the step list and the tool log line.
    virtual QString stepSummary(const QJsonObject& input) const = 0;

    // What a call must wait for before it runs, as work for a worker thread (it may be slow, and it
    // holds copies of all it reads, so it may outlive the tool); none: the call runs unasked.
    virtual std::function<AgentToolCallCheck()> check(const QJsonObject& /*input*/) const { return {}; }

    // Called on the main thread, one call at a time, never in a mode that refuses the tool.
    virtual QCoro::Task<AgentToolExecutionResult> execute(AgentToolContext context) = 0;
};

} // namespace kolvi
