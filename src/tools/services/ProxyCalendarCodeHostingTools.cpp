/*
 * Carries out the calendar and GitHub calls by posting JSON to the proxy. An execute method checks
 * its input, builds a body and passes it to post, which awaits integrationRequest and turns the
 * Reply into a tool result. integrationRequest is also the direct way in for tools that have
 * nothing to check. Failures come back as error text for the model, and a toast is shown just when
 * a create or delete call has succeeded.
 */
#include "tools/services/ProxyCalendarCodeHostingTools.h"

#include "tools/framework/ToolInput.h"
#include "tools/framework/Utf8Text.h"
#include "ui/YorbActionToastPresenter.h"

namespace kolvi {

namespace {

// One text serves whichever of the three is missing, so the names listed here have to match the
// check in executeCalendarCreateEvent.
const QString createEventMissing =
    QStringLiteral("Missing required fields: summary, startDateTime, endDateTime (ISO 8601 with timezone offset).");
const QString deleteEventMissing =
    QStringLiteral("Missing required field: eventId (get it from google_calendar_list_events).");
const QString createIssueMissing = QStringLiteral("Missing required fields: owner, repo, title.");

constexpr int notConnectedStatus = 409;

// Copies the string members named in keys that input holds.
void copyTexts(const QJsonObject& input, std::initializer_list<const char*> keys, QJsonObject& body)
{
    for (const char* key : keys) {
        const QString name = QString::fromLatin1(key);
        // A member that isn't there is left out of body altogether and not sent as null or as an
        // empty string.
        if (const std::optional<QString> value = ToolInput::text(input, name))
            body.insert(name, *value);
    }
}

} // namespace

const QString ProxyCalendarCodeHostingTools::notConnectedText = QStringLiteral(
    "That integration isn't connected yet. Tell the user to open Kolvi, tap \"Connect apps\", and connect it — then "
    "they can ask again.");

// The presenter is held by reference and not owned, so it has to outlive this object and its calls
// in flight.
ProxyCalendarCodeHostingTools::ProxyCalendarCodeHostingTools(ProxyEndpoint endpoint, YorbActionToastPresenter& toasts,
                                                             Clock& clock)
    : m_endpoint(std::move(endpoint))
    , m_toasts(toasts)
    , m_http(clock)
{
}

QCoro::Task<CalendarCodeHostingTools::Reply>
ProxyCalendarCodeHostingTools::integrationRequest(QString path, QJsonObject body,
                                                  std::shared_ptr<AgentToolSession> session)
{
    // The request is sent by the member m_http, so the object must survive the suspension.
    // shared_from_this needs a shared_ptr to own the object already, and throws std::bad_weak_ptr
    // otherwise.
    const std::shared_ptr<ProxyCalendarCodeHostingTools> self = shared_from_this();
    const std::optional<QUrl> url = m_endpoint.routeURL(path);
    if (!url)
        co_return Reply{QStringLiteral("Bad worker URL."), true};

    const HttpRequest request = ProxyEndpoint::post(*url, body, session->authorizationToken);
    QCoro::Task<Result<HttpResponse>> sending = m_http.send(request);
    const Result<HttpResponse> reply = co_await sending;
    if (!reply.isSuccess()) {
        // A result can be neither success nor failure when the request was stopped. It then holds
        // no error to read, so a fixed phrase takes its place.
        const QString why = reply.isFailure() ? reply.error().description : QStringLiteral("The request was stopped.");
        co_return Reply{QStringLiteral("Calendar request error: ") + why, true};
    }
    const HttpResponse& response = reply.value();
    // Tested before the body is decoded: whatever the proxy wrote with a 409 is dropped in favour
    // of advice the model can pass on.
    if (response.status == notConnectedStatus)
        co_return Reply{notConnectedText, true};
    // A body that doesn't decode becomes an empty string and doesn't change the outcome: a 200 is
    // still a success with empty text, and a 500 gives "Calendar request failed (HTTP 500): " with
    // nothing after it.
    const QString text = Utf8Text::decode(response.body).value_or(QString());
    if (response.isSuccess())
        co_return Reply{text, false};
    co_return Reply{QStringLiteral("Calendar request failed (HTTP %1): ").arg(response.status) + text, true};
}

QCoro::Task<AgentToolExecutionResult> ProxyCalendarCodeHostingTools::post(QString toolUseID, QString path,
                                                                          QJsonObject body,
                                                                          std::shared_ptr<AgentToolSession> session,
                                                                          std::function<void()> onSuccess)
{
    const std::shared_ptr<ProxyCalendarCodeHostingTools> self = shared_from_this();
    QCoro::Task<Reply> requesting = integrationRequest(path, body, session);
    const Reply reply = co_await requesting;
    // onSuccess defaults to empty, as in the list call, and calling an empty std::function throws,
    // hence the second test.
    if (!reply.isError && onSuccess)
        onSuccess();
    co_return AgentToolExecutionResult::text(toolUseID, reply.text, reply.isError);
}

QCoro::Task<AgentToolExecutionResult>
ProxyCalendarCodeHostingTools::executeCalendarListEvents(QString toolUseID, QJsonObject input,
                                                         std::shared_ptr<AgentToolSession> session)
{
    QJsonObject body;
    // No member is required for a listing: with an empty input the body is posted as an empty
    // object.
    copyTexts(input, {"timeMin", "timeMax"}, body);
    // A count the service can't take (a fraction, out of range, not a number) is left to its default.
    if (const std::optional<int> count = ToolInput::integer(input, QStringLiteral("maxResults"), minEvents, maxEvents))
        body.insert(QStringLiteral("maxResults"), *count);
    copyTexts(input, {"query"}, body);
    // Listing has no toast and nothing to refuse, so the task from post is returned directly and
    // this method isn't a coroutine.
    return post(toolUseID, ProxyEndpoint::calendarListEventsRoute, body, session);
}

QCoro::Task<AgentToolExecutionResult>
ProxyCalendarCodeHostingTools::executeCalendarCreateEvent(QString toolUseID, QJsonObject input,
                                                          std::shared_ptr<AgentToolSession> session)
{
    const std::optional<QString> summary = ToolInput::text(input, QStringLiteral("summary"));
    const std::optional<QString> start = ToolInput::text(input, QStringLiteral("startDateTime"));
    const std::optional<QString> end = ToolInput::text(input, QStringLiteral("endDateTime"));
    // Nothing is sent unless all three are there, which also makes the dereferences below valid.
    if (!summary || !start || !end)
        co_return AgentToolExecutionResult::text(toolUseID, createEventMissing, true);

    QJsonObject body{{QStringLiteral("summary"), *summary},
                     {QStringLiteral("startDateTime"), *start},
                     {QStringLiteral("endDateTime"), *end}};
    copyTexts(input, {"description", "location", "timeZone"}, body);
    // The callback runs inside post, after the answer. It captures the presenter and its own
    // copies of the texts, so it relies neither on this object nor on this frame's locals.
    YorbActionToastPresenter& toasts = m_toasts;
    QCoro::Task<AgentToolExecutionResult> posting =
        post(toolUseID, ProxyEndpoint::calendarCreateEventRoute, body, session,
             [&toasts, title = *summary, date = *start] { toasts.showCalendarEventAdded(title, date); });
    co_return co_await posting;
}

QCoro::Task<AgentToolExecutionResult>
ProxyCalendarCodeHostingTools::executeCalendarDeleteEvent(QString toolUseID, QJsonObject input,
                                                          std::shared_ptr<AgentToolSession> session)
{
    // The trimmed id is what gets posted, so blanks the model puts around it don't reach the
    // proxy.
    const std::optional<QString> eventId = ToolInput::trimmedText(input, QStringLiteral("eventId"));
    if (!eventId)
        co_return AgentToolExecutionResult::text(toolUseID, deleteEventMissing, true);
    YorbActionToastPresenter& toasts = m_toasts;
    QCoro::Task<AgentToolExecutionResult> posting =
        post(toolUseID, ProxyEndpoint::calendarDeleteEventRoute, QJsonObject{{QStringLiteral("eventId"), *eventId}},
             session, [&toasts] {
                 toasts.show(QStringLiteral("calendar"), QStringLiteral("Removed from your calendar"),
                             QStringLiteral("The event was deleted"));
             });
    co_return co_await posting;
}

QCoro::Task<AgentToolExecutionResult>
ProxyCalendarCodeHostingTools::executeGitHubCreateIssue(QString toolUseID, QJsonObject input,
                                                        std::shared_ptr<AgentToolSession> session)
{
    const std::optional<QString> owner = ToolInput::trimmedText(input, QStringLiteral("owner"));
    // Each field is looked up only if the one before it was found, so a title stands for all
    // three. With an owner but no repo, title stays empty and the call ends with
    // createIssueMissing.
    const std::optional<QString> repo = owner ? ToolInput::trimmedText(input, QStringLiteral("repo")) : std::nullopt;
    const std::optional<QString> title = repo ? ToolInput::trimmedText(input, QStringLiteral("title")) : std::nullopt;
    if (!title)
        co_return AgentToolExecutionResult::text(toolUseID, createIssueMissing, true);

    QJsonObject body{
        {QStringLiteral("owner"), *owner}, {QStringLiteral("repo"), *repo}, {QStringLiteral("title"), *title}};
    // The issue text goes through the untrimmed read, unlike the three fields above, and is left
    // out when absent.
    copyTexts(input, {"body"}, body);
    YorbActionToastPresenter& toasts = m_toasts;
    // Title "Fix crash", owner "octo" and repo "demo" give "Fix crash · octo/demo". It is built
    // here so that the callback can carry a finished copy.
    const QString subtitle = *title + QStringLiteral(" · ") + *owner + QLatin1Char('/') + *repo;
    QCoro::Task<AgentToolExecutionResult> posting =
        post(toolUseID, ProxyEndpoint::githubCreateIssueRoute, body, session, [&toasts, subtitle] {
            toasts.show(QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("Issue created"),
                        subtitle);
        });
    co_return co_await posting;
}

} // namespace kolvi
