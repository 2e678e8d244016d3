#pragma once

#include "core/ProxyEndpoint.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "tools/services/YorbUpcomingEvent.h"
#include "tools/services/YorbUpcomingLoadState.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <chrono>

namespace kolvi {

class AuthManager;

// Fetches the user's next calendar events from the proxy for the upcoming-events card. Main thread
// only; a fetch never fails towards the caller: its outcome is the new events and state.
class YorbUpcomingEventsLoader : public QObject {
    Q_OBJECT
    Q_PROPERTY(kolvi::YorbUpcomingLoadState state READ state NOTIFY stateChanged)
public:
    static inline const QString listEventsPath = QStringLiteral("/integrations/google/calendar/list_events");
    static constexpr std::chrono::seconds requestTimeout{60};

    YorbUpcomingEventsLoader(QString workerBaseURL, AuthManager& authManager, Clock& clock, QObject* parent = nullptr);

    // The events of the last successful reply, in the order received.
    const QList<YorbUpcomingEvent>& events() const { return m_events; }
    YorbUpcomingLoadState state() const { return m_state; }

    // Does nothing while a request is loading.
    QCoro::Task<> fetchUpcomingEvents(int maxResults);

signals:
    void eventsChanged();
    void stateChanged();

private:
    void finish(const Result<HttpResponse>& reply);
    void setEvents(QList<YorbUpcomingEvent> events);
    void setState(YorbUpcomingLoadState state);

    ProxyEndpoint m_proxy;
    AuthManager& m_authManager;
    HttpClient m_http;
    QList<YorbUpcomingEvent> m_events;
    YorbUpcomingLoadState m_state = YorbUpcomingLoadState::idle;
};

} // namespace kolvi
