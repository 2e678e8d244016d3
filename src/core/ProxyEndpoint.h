#pragma once

#include "platform/HttpRequest.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace kolvi {

// The program's own web service: its routes under the deployment's base address (ProxyBaseURL).
// Its routes are called with POST (the skill library's lists are read with GET); a request with a
// body sends it as JSON, and the bearer token goes along as a credential, so it travels only over
// https or to this computer.
class ProxyEndpoint {
public:
    static constexpr std::chrono::seconds requestTimeout{60};

    static inline const QString chatRoute = QStringLiteral("/chat");
    static inline const QString speechRoute = QStringLiteral("/tts");
    static inline const QString deleteAccountRoute = QStringLiteral("/delete-account");
    static inline const QString searchRoute = QStringLiteral("/search");
    static inline const QString spotifySearchRoute = QStringLiteral("/spotify/search");
    static inline const QString calendarListEventsRoute = QStringLiteral("/integrations/google/calendar/list_events");
    static inline const QString calendarCreateEventRoute = QStringLiteral("/integrations/google/calendar/create_event");
    static inline const QString calendarDeleteEventRoute = QStringLiteral("/integrations/google/calendar/delete_event");
    static inline const QString githubListIssuesRoute = QStringLiteral("/integrations/github/list_issues");
    static inline const QString githubListPullRequestsRoute = QStringLiteral("/integrations/github/list_pull_requests");
    static inline const QString githubCreateIssueRoute = QStringLiteral("/integrations/github/create_issue");

    // baseURL such as "https://proxy.example"; none when the deployment gives none.
    explicit ProxyEndpoint(std::optional<QString> baseURL);
    // The deployment's ProxyBaseURL.
    static ProxyEndpoint configured();

    // The route's address as text, whatever it forms; none when there is no base address.
    std::optional<QString> routeAddress(const QString& route) const;
    // The route's address; none when the base address can't form a web address.
    std::optional<QUrl> routeURL(const QString& route) const;

    // A POST to url: with a body, "Content-Type" "application/json" and the body as compact JSON;
    // with a token (even an empty one), "Authorization" "Bearer <token>".
    static HttpRequest post(const QUrl& url, const std::optional<QJsonObject>& body,
                            const std::optional<QString>& token, std::chrono::milliseconds deadline = requestTimeout);

private:
    std::optional<QString> m_baseURL;
};

} // namespace kolvi
