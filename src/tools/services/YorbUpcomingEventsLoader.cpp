/*
 * Fetches the user's upcoming events from the proxy with a POST and keeps the list together with a
 * load state. fetchUpcomingEvents() gets an access token and sends the request; finish() turns the
 * reply into events and a state. A new list is set before the state changes, so a stateChanged
 * listener told of loaded or notConnected finds the matching events. A failure leaves the earlier
 * list in place.
 */
#include "tools/services/YorbUpcomingEventsLoader.h"

#include "core/AuthManager.h"
#include "platform/OwnerLives.h"
#include "tools/services/YorbUpcomingEventsResponse.h"

#include <QJsonObject>

namespace kolvi {

YorbUpcomingEventsLoader::YorbUpcomingEventsLoader(QString workerBaseURL, AuthManager& authManager, Clock& clock,
                                                   QObject* parent)
    : QObject(parent)
    , m_proxy(std::move(workerBaseURL))
    , m_authManager(authManager)
    , m_http(clock)
{
}

QCoro::Task<> YorbUpcomingEventsLoader::fetchUpcomingEvents(int maxResults)
{
    // A call during loading is dropped, not queued, so its maxResults is lost.
    if (m_state == YorbUpcomingLoadState::loading)
        co_return;
    QCoro::Task<OwnerLivesResult<std::optional<QString>>> lookup = ifOwnerLives(this, m_authManager.accessToken());
    const auto token = co_await lookup;
    if (!token)
        co_return;
    const std::optional<QUrl> url = m_proxy.routeURL(listEventsPath);
    // Having no token counts as a failure, not as notConnected, which is kept for the proxy's 409.
    if (!*token || !url) {
        setState(YorbUpcomingLoadState::failed);
        co_return;
    }

    setState(YorbUpcomingLoadState::loading);
    const HttpRequest request =
        ProxyEndpoint::post(*url, QJsonObject{{QStringLiteral("maxResults"), maxResults}}, **token, requestTimeout);
    QCoro::Task<OwnerLivesResult<Result<HttpResponse>>> sending = ifOwnerLives(this, m_http.send(request));
    const auto reply = co_await sending;
    if (reply)
        finish(*reply);
}

void YorbUpcomingEventsLoader::finish(const Result<HttpResponse>& reply)
{
    if (!reply.isSuccess()) {
        setState(YorbUpcomingLoadState::failed);
        return;
    }
    const HttpResponse& response = reply.value();
    if (response.status == 409) {
        setEvents({});
        setState(YorbUpcomingLoadState::notConnected);
        return;
    }
    if (!response.isSuccess()) {
        setState(YorbUpcomingLoadState::failed);
        return;
    }
    const Result<YorbUpcomingEventsResponse> decoded = YorbUpcomingEventsResponse::decode(response.body);
    if (!decoded.isSuccess()) {
        setState(YorbUpcomingLoadState::failed);
        return;
    }
    setEvents(decoded.value().events);
    setState(YorbUpcomingLoadState::loaded);
}

void YorbUpcomingEventsLoader::setEvents(QList<YorbUpcomingEvent> events)
{
    // The events themselves aren't compared: replacing one empty list by another is the only case
    // without a signal. Each decoded event gets a fresh id anyway.
    const bool changed = !events.isEmpty() || !m_events.isEmpty();
    m_events = std::move(events);
    if (changed)
        emit eventsChanged();
}

void YorbUpcomingEventsLoader::setState(YorbUpcomingLoadState state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}

} // namespace kolvi
