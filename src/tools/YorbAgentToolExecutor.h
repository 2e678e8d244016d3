#pragma once

#include "app/core/YorbDebugLog.h"
#include "platform/Clock.h"
#include "tools/AccessibilityTools.h"
#include "tools/AgentToolExecuting.h"
#include "tools/AgentToolSession.h"
#include "tools/CalendarCodeHostingTools.h"
#include "tools/ScreenInputTools.h"
#include "tools/ShellProcess.h"
#include "tools/WebMusicTools.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <memory>

namespace kolvi {

// Receives every tool call of an agent turn on the main thread and routes it by name. The shell and
// file tools are its own; the other tool families come in as services, and a family that is not
// given answers that it is not available.
class YorbAgentToolExecutor : public AgentToolExecuting {
public:
    struct Services {
        std::shared_ptr<ScreenInputTools> screenInput;
        std::shared_ptr<AccessibilityTools> accessibility;
        std::shared_ptr<WebMusicTools> webMusic;
        std::shared_ptr<CalendarCodeHostingTools> calendarCodeHosting;
    };

    explicit YorbAgentToolExecutor(Services services = {}, Clock& clock = Clock::system(),
                                   YorbDebugLog& log = YorbDebugLog::shared(), ShellSettings shellSettings = {});

    YorbToolMode toolMode() const override { return m_toolMode; }
    void setToolMode(YorbToolMode mode) override { m_toolMode = mode; }
    std::optional<QString> authorizationToken() const override { return m_session->authorizationToken; }
    void setAuthorizationToken(const std::optional<QString>& token) override { m_session->authorizationToken = token; }
    double lastScreenshotScaleX() const override { return m_session->lastScreenshotScaleX; }
    double lastScreenshotScaleY() const override { return m_session->lastScreenshotScaleY; }
    void setLastScreenshotScale(double scaleX, double scaleY) override;

    QCoro::Task<AgentToolExecutionResult> execute(AgentParsedToolCall toolCall) override;
    std::optional<QString> riskyCommandReason(const QString& command) const override;

    // The tools of agentTask mode, in the order the model is offered them.
    static QJsonArray agentTaskTools();
    // The tools of guidedWalkthrough mode: take_screenshot, get_ui and request_user_step.
    static QJsonArray walkthroughTools();
    // The acting tools refused while teaching.
    static const QSet<QString>& walkthroughRefusedTools();

    static QJsonObject bashTool();
    static QJsonObject readFileTool();
    static QJsonObject writeFileTool();
    static QJsonObject computerTool();
    static QJsonObject getUITool();
    static QJsonObject axClickTool();
    static QJsonObject axTypeTool();
    static QJsonObject requestUserStepTool();
    static QJsonObject webSearchTool();
    static QJsonObject spotifyPlayTool();
    static QJsonObject calendarListEventsTool();
    static QJsonObject calendarCreateEventTool();
    static QJsonObject calendarDeleteEventTool();
    static QJsonObject githubListIssuesTool();
    static QJsonObject githubListPullRequestsTool();
    static QJsonObject githubCreateIssueTool();
    static QJsonObject takeScreenshotTool();

    // Cancelling the awaiting turn does not stop the command: it runs until it exits or the
    // watchdog ends it.
    QCoro::Task<AgentToolExecutionResult> executeBash(AgentParsedToolCall toolCall);
    QCoro::Task<AgentToolExecutionResult> executeReadFile(QString toolUseID, QJsonObject input);
    QCoro::Task<AgentToolExecutionResult> executeWriteFile(QString toolUseID, QJsonObject input);

private:
    QCoro::Task<AgentToolExecutionResult> integrationRequest(QString toolUseID, QString path);

    Services m_services;
    Clock& m_clock;
    YorbDebugLog& m_log;
    ShellSettings m_shellSettings;
    YorbToolMode m_toolMode = YorbToolMode::guidedWalkthrough;
    std::shared_ptr<AgentToolSession> m_session = std::make_shared<AgentToolSession>();
};

} // namespace kolvi
