/*
 * Answers tool calls with a refusal, without looking at their input or session. The execute
 * methods pass a fixed tool name to unavailable(), which makes an error result of it, while
 * integrationRequest works the name out of the route and fills a Reply. Both paths take their
 * sentence from unavailableText(), so the wording stays the same.
 */
#include "tools/UnavailableAgentTools.h"

namespace kolvi {

QString UnavailableAgentTools::unavailableText(const QString& toolName)
{
    return QStringLiteral("The '%1' tool is not available on this computer.").arg(toolName);
}

// Takes its strings by value because a coroutine keeps its parameters in its own frame; references
// could dangle if the caller's strings were gone before the task ended. The toolUseID goes into
// the result to tie it to the call it answers.
QCoro::Task<AgentToolExecutionResult> UnavailableAgentTools::unavailable(QString toolUseID, QString toolName)
{
    co_return AgentToolExecutionResult::text(toolUseID, unavailableText(toolName), true);
}

QCoro::Task<AgentToolExecutionResult> UnavailableAgentTools::executeTakeScreenshot(QString toolUseID,
                                                                                   std::shared_ptr<AgentToolSession>)
{
    // Not a coroutine itself: it hands on the task from unavailable(), which holds its own copies
    // of both strings. The name must be the one in the tool's definition, so that the model reads
    // back the name it called.
    return unavailable(toolUseID, QStringLiteral("take_screenshot"));
}

QCoro::Task<AgentToolExecutionResult> UnavailableAgentTools::executeComputer(QString toolUseID, QJsonObject,
                                                                             std::shared_ptr<AgentToolSession>)
{
    return unavailable(toolUseID, QStringLiteral("computer"));
}

QCoro::Task<AgentToolExecutionResult> UnavailableAgentTools::executeGetUI(QString toolUseID, QJsonObject,
                                                                          std::shared_ptr<AgentToolSession>)
{
    return unavailable(toolUseID, QStringLiteral("get_ui"));
}

QCoro::Task<AgentToolExecutionResult> UnavailableAgentTools::executeAXClick(QString toolUseID, QJsonObject)
{
    return unavailable(toolUseID, QStringLiteral("ax_click"));
}

QCoro::Task<AgentToolExecutionResult> UnavailableAgentTools::executeAXType(QString toolUseID, QJsonObject)
{
    return unavailable(toolUseID, QStringLiteral("ax_type"));
}

QCoro::Task<AgentToolExecutionResult> UnavailableAgentTools::executeWebSearch(QString toolUseID, QJsonObject,
                                                                              std::shared_ptr<AgentToolSession>)
{
    return unavailable(toolUseID, QStringLiteral("web_search"));
}

QCoro::Task<AgentToolExecutionResult> UnavailableAgentTools::executeSpotifyPlay(QString toolUseID, QJsonObject,
                                                                                std::shared_ptr<AgentToolSession>)
{
    return unavailable(toolUseID, QStringLiteral("spotify_play"));
}

QCoro::Task<AgentToolExecutionResult>
UnavailableAgentTools::executeCalendarListEvents(QString toolUseID, QJsonObject, std::shared_ptr<AgentToolSession>)
{
    return unavailable(toolUseID, QStringLiteral("google_calendar_list_events"));
}

QCoro::Task<AgentToolExecutionResult>
UnavailableAgentTools::executeCalendarCreateEvent(QString toolUseID, QJsonObject, std::shared_ptr<AgentToolSession>)
{
    return unavailable(toolUseID, QStringLiteral("google_calendar_create_event"));
}

QCoro::Task<AgentToolExecutionResult>
UnavailableAgentTools::executeCalendarDeleteEvent(QString toolUseID, QJsonObject, std::shared_ptr<AgentToolSession>)
{
    return unavailable(toolUseID, QStringLiteral("google_calendar_delete_event"));
}

QCoro::Task<AgentToolExecutionResult>
UnavailableAgentTools::executeGitHubCreateIssue(QString toolUseID, QJsonObject, std::shared_ptr<AgentToolSession>)
{
    return unavailable(toolUseID, QStringLiteral("github_create_issue"));
}

QCoro::Task<CalendarCodeHostingTools::Reply>
UnavailableAgentTools::integrationRequest(QString path, QJsonObject, std::shared_ptr<AgentToolSession>)
{
    // The route's last segment names the tool ("/integrations/github/list_issues").
    const QString action = path.section(QLatin1Char('/'), -1);
    // For "/integrations/github/list_issues" the action is "list_issues" and the segment before it
    // "github", which gives "github_list_issues", the name in that tool's definition. A path of a
    // single segment has no service, so the name would start with the underscore.
    const QString service = path.section(QLatin1Char('/'), -2, -2);
    co_return Reply{unavailableText(service + QLatin1Char('_') + action), true};
}

} // namespace kolvi
