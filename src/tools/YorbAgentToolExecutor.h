#pragma once

#include "core/YorbDebugLog.h"
#include "platform/Clock.h"
#include "tools/desktop/shell/ShellProcess.h"
#include "tools/framework/AgentToolExecuting.h"
#include "tools/framework/AgentToolFamilies.h"
#include "tools/framework/AgentToolRegistry.h"
#include "tools/framework/AgentToolSession.h"

#include <memory>

namespace kolvi {

// Receives every tool call of an agent turn on the main thread and hands it to the registered tool
// of that name, unless the turn's mode refuses the tool.
class YorbAgentToolExecutor : public AgentToolExecuting {
public:
    using Services = AgentToolFamilies;

    // The program's tools (StandardAgentTools) on the given families.
    YorbAgentToolExecutor(Services services, Clock& clock, YorbDebugLog& log, ShellSettings shellSettings = {});

    YorbToolMode toolMode() const override { return m_toolMode; }
    void setToolMode(YorbToolMode mode) override { m_toolMode = mode; }
    std::optional<QString> authorizationToken() const override { return m_session->authorizationToken; }
    void setAuthorizationToken(const std::optional<QString>& token) override { m_session->authorizationToken = token; }
    double lastScreenshotScaleX() const override { return m_session->lastScreenshotScaleX; }
    double lastScreenshotScaleY() const override { return m_session->lastScreenshotScaleY; }
    void setLastScreenshotScale(double scaleX, double scaleY) override;

    QCoro::Task<AgentToolExecutionResult> execute(AgentParsedToolCall toolCall, AgentToolApproval approval,
                                                  AgentToolAsk ask) override;
    QString stepSummary(const QString& toolName, const QJsonObject& input) const override;
    QCoro::Task<AgentToolCallCheck> check(AgentParsedToolCall toolCall) override;

private:
    AgentToolRegistry m_tools;
    YorbDebugLog& m_log;
    YorbToolMode m_toolMode = YorbToolMode::guidedWalkthrough;
    std::shared_ptr<AgentToolSession> m_session = std::make_shared<AgentToolSession>();
};

} // namespace kolvi
