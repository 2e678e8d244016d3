/*
 * Routes an agent's tool calls by name to the tools in a registry built at construction. Asking
 * for a check runs the tool's own test on a worker thread, while executing looks the tool up
 * again, weighs it against the current tool mode, and either answers at once or passes on the
 * tool's own task. Executed tools receive one shared session, which also holds the screenshot
 * scale set here.
 */
#include "tools/YorbAgentToolExecutor.h"

#include "tools/StandardAgentTools.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace kolvi {

namespace {

const QString walkthroughRefusal = QStringLiteral(
    "Not available while teaching — the user performs every action themselves. Do not click, type, or drag "
    "anything. Use request_user_step to point at the spot and tell them what to do, then wait.");

// Wraps a ready result in a task, because execute is a plain function that returns the tool's task
// without awaiting it.
QCoro::Task<AgentToolExecutionResult> answer(AgentToolExecutionResult result)
{
    co_return result;
}

} // namespace

YorbAgentToolExecutor::YorbAgentToolExecutor(Services services, Clock& clock, YorbDebugLog& log,
                                             ShellSettings shellSettings)
    : m_tools(StandardAgentTools::registry(services, clock, std::move(shellSettings)))
    , m_log(log)
{
}

void YorbAgentToolExecutor::setLastScreenshotScale(double scaleX, double scaleY)
{
    m_session->lastScreenshotScaleX = scaleX;
    m_session->lastScreenshotScaleY = scaleY;
}

QCoro::Task<AgentToolCallCheck> YorbAgentToolExecutor::check(AgentParsedToolCall toolCall)
{
    const AgentTool* tool = m_tools.find(toolCall.toolName);
    std::function<AgentToolCallCheck()> checking = tool ? tool->check(toolCall.inputJSON) : nullptr;
    // An unknown tool, or one that supplies no check, passes here; execute is what reports the
    // unknown name.
    if (!checking)
        co_return AgentToolCallCheck::runs();
    // Nothing of this executor is touched once the work has begun: it may be gone when it ends.
    co_return co_await QtConcurrent::run(std::move(checking));
}

QString YorbAgentToolExecutor::stepSummary(const QString& toolName, const QJsonObject& input) const
{
    return m_tools.stepSummary(toolName, input);
}

QCoro::Task<AgentToolExecutionResult> YorbAgentToolExecutor::execute(AgentParsedToolCall toolCall,
                                                                     AgentToolApproval approval, AgentToolAsk ask)
{
    AgentTool* tool = m_tools.find(toolCall.toolName);
    if (!tool)
        return answer(AgentToolRegistry::unknownTool(toolCall.toolUseID, toolCall.toolName));
    // The mode is weighed before the approval is even handed on, so an approved call is still
    // refused.
    if (tool->modes().in(m_toolMode) == AgentToolUse::refused) {
        m_log.log(YorbDebugLog::Category::route,
                  QStringLiteral("walkthrough: refused actuation tool '") + toolCall.toolName + QLatin1Char('\''));
        return answer(AgentToolExecutionResult::text(toolCall.toolUseID, walkthroughRefusal, true));
    }
    return tool->execute({toolCall.toolUseID, toolCall.inputJSON, m_session, approval, std::move(ask)});
}

} // namespace kolvi
