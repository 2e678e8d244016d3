#include "tools/YorbAgentToolExecutor.h"

#include "tools/FileTools.h"
#include "tools/ShellCommandReport.h"
#include "tools/ShellCommandRisk.h"
#include "tools/UnavailableAgentTools.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QtConcurrent/QtConcurrentRun>

namespace kolvi {

namespace {

const QString unknownToolSuffix = QStringLiteral(
    "'. Available tools: bash, read_file, write_file, computer, get_ui, ax_click, ax_type, spotify_play, "
    "google_calendar_list_events, google_calendar_create_event, google_calendar_delete_event, github_list_issues, "
    "github_list_pull_requests, github_create_issue.");

const QString walkthroughRefusal = QStringLiteral(
    "Not available while teaching — the user performs every action themselves. Do not click, type, or drag "
    "anything. Use request_user_step to point at the spot and tell them what to do, then wait.");

// A parameter counts only as a non-empty JSON string.
std::optional<QString> stringParameter(const QJsonObject& input, const QString& key)
{
    const QJsonValue value = input.value(key);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

} // namespace

YorbAgentToolExecutor::YorbAgentToolExecutor(Services services, Clock& clock, YorbDebugLog& log,
                                             ShellSettings shellSettings)
    : m_services(std::move(services)), m_clock(clock), m_log(log), m_shellSettings(std::move(shellSettings))
{
    const auto unavailable = std::make_shared<UnavailableAgentTools>();
    if (!m_services.screenInput)
        m_services.screenInput = unavailable;
    if (!m_services.accessibility)
        m_services.accessibility = unavailable;
    if (!m_services.webMusic)
        m_services.webMusic = unavailable;
    if (!m_services.calendarCodeHosting)
        m_services.calendarCodeHosting = unavailable;
}

void YorbAgentToolExecutor::setLastScreenshotScale(double scaleX, double scaleY)
{
    m_session->lastScreenshotScaleX = scaleX;
    m_session->lastScreenshotScaleY = scaleY;
}

const QSet<QString>& YorbAgentToolExecutor::walkthroughRefusedTools()
{
    static const QSet<QString> tools{
        QStringLiteral("computer"),
        QStringLiteral("ax_click"),
        QStringLiteral("ax_type"),
        QStringLiteral("bash"),
        QStringLiteral("write_file"),
        QStringLiteral("spotify_play"),
        QStringLiteral("google_calendar_create_event"),
        QStringLiteral("google_calendar_delete_event"),
        QStringLiteral("github_create_issue"),
    };
    return tools;
}

std::optional<QString> YorbAgentToolExecutor::riskyCommandReason(const QString& command) const
{
    return ShellCommandRisk::reason(command);
}

QCoro::Task<AgentToolExecutionResult> YorbAgentToolExecutor::execute(AgentParsedToolCall toolCall)
{
    const QString& name = toolCall.toolName;
    const QString& id = toolCall.toolUseID;
    const QJsonObject& input = toolCall.inputJSON;

    if (m_toolMode != YorbToolMode::agentTask && walkthroughRefusedTools().contains(name)) {
        m_log.log(YorbDebugLog::Category::route,
                  QStringLiteral("walkthrough: refused actuation tool '") + name + QLatin1Char('\''));
        co_return AgentToolExecutionResult::text(id, walkthroughRefusal, true);
    }

    // Every branch hands the call on and returns what it answers; nothing here runs after a tool.
    if (name == QLatin1StringView("take_screenshot"))
        co_return co_await m_services.screenInput->executeTakeScreenshot(id, m_session);
    if (name == QLatin1StringView("bash"))
        co_return co_await executeBash(toolCall);
    if (name == QLatin1StringView("read_file"))
        co_return co_await executeReadFile(id, input);
    if (name == QLatin1StringView("write_file"))
        co_return co_await executeWriteFile(id, input);
    if (name == QLatin1StringView("computer"))
        co_return co_await m_services.screenInput->executeComputer(id, input, m_session);
    if (name == QLatin1StringView("get_ui"))
        co_return co_await m_services.accessibility->executeGetUI(id, input, m_session);
    if (name == QLatin1StringView("ax_click"))
        co_return co_await m_services.accessibility->executeAXClick(id, input);
    if (name == QLatin1StringView("ax_type"))
        co_return co_await m_services.accessibility->executeAXType(id, input);
    if (name == QLatin1StringView("web_search"))
        co_return co_await m_services.webMusic->executeWebSearch(id, input, m_session);
    if (name == QLatin1StringView("spotify_play"))
        co_return co_await m_services.webMusic->executeSpotifyPlay(id, input, m_session);
    if (name == QLatin1StringView("google_calendar_list_events"))
        co_return co_await m_services.calendarCodeHosting->executeCalendarListEvents(id, input, m_session);
    if (name == QLatin1StringView("google_calendar_create_event"))
        co_return co_await m_services.calendarCodeHosting->executeCalendarCreateEvent(id, input, m_session);
    if (name == QLatin1StringView("google_calendar_delete_event"))
        co_return co_await m_services.calendarCodeHosting->executeCalendarDeleteEvent(id, input, m_session);
    if (name == QLatin1StringView("github_list_issues"))
        co_return co_await integrationRequest(id, QStringLiteral("/integrations/github/list_issues"));
    if (name == QLatin1StringView("github_list_pull_requests"))
        co_return co_await integrationRequest(id, QStringLiteral("/integrations/github/list_pull_requests"));
    if (name == QLatin1StringView("github_create_issue"))
        co_return co_await m_services.calendarCodeHosting->executeGitHubCreateIssue(id, input, m_session);

    co_return AgentToolExecutionResult::text(id, QStringLiteral("Unknown tool: '") + name + unknownToolSuffix, true);
}

QCoro::Task<AgentToolExecutionResult> YorbAgentToolExecutor::integrationRequest(QString toolUseID, QString path)
{
    // The call's input is not used: these routes take an empty body.
    const CalendarCodeHostingTools::Reply reply =
        co_await m_services.calendarCodeHosting->integrationRequest(path, QJsonObject(), m_session);
    co_return AgentToolExecutionResult::text(toolUseID, reply.text, reply.isError);
}

QCoro::Task<AgentToolExecutionResult> YorbAgentToolExecutor::executeBash(AgentParsedToolCall toolCall)
{
    const std::optional<QString> command = stringParameter(toolCall.inputJSON, QStringLiteral("command"));
    if (!command)
        co_return AgentToolExecutionResult::text(toolCall.toolUseID,
                                                 QStringLiteral("Missing required 'command' parameter."), true);

    const std::unique_ptr<ShellProcess, DeleteLater> process(new ShellProcess(m_shellSettings, m_clock));
    process->start(*command);
    if (!process->isFinished())
        co_await qCoro(process.get(), &ShellProcess::finished);
    // The output may be megabytes: it is decoded and cut on a worker thread.
    co_return co_await QtConcurrent::run(&ShellCommandReport::result, toolCall.toolUseID, process->outcome());
}

QCoro::Task<AgentToolExecutionResult> YorbAgentToolExecutor::executeReadFile(QString toolUseID, QJsonObject input)
{
    const std::optional<QString> path = stringParameter(input, QStringLiteral("path"));
    if (!path)
        co_return AgentToolExecutionResult::text(toolUseID, QStringLiteral("Missing 'path' parameter."), true);
    co_return co_await QtConcurrent::run(&FileTools::readText, toolUseID, *path);
}

QCoro::Task<AgentToolExecutionResult> YorbAgentToolExecutor::executeWriteFile(QString toolUseID, QJsonObject input)
{
    const std::optional<QString> path = stringParameter(input, QStringLiteral("path"));
    const QJsonValue content = input.value(QStringLiteral("content"));
    if (!path || !content.isString())
        co_return AgentToolExecutionResult::text(toolUseID, QStringLiteral("Missing 'path' or 'content' parameter."),
                                                 true);
    co_return co_await QtConcurrent::run(&FileTools::writeText, toolUseID, *path, content.toString());
}

} // namespace kolvi
