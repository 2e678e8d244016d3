#pragma once

#include "llm/ClaudeAPIEnvironment.h"
#include "llm/ClaudeAPIResult.h"
#include "llm/EventStreamReader.h"
#include "platform/CancelToken.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

#include <chrono>
#include <variant>

class QNetworkReply;

namespace kolvi {

// The connection side of the chat route, shared by a client and its requests in flight (which
// keep it alive): the request builder, the once-per-process warm-up, and sending a request whose
// reply is either read as an event stream or as one JSON document. No cache, no cookies.
class ChatRouteSession {
public:
    using Done = std::monostate;

    static constexpr std::chrono::seconds requestTimeout{120};
    static constexpr std::chrono::seconds resourceTimeout{300};
    static constexpr std::chrono::seconds warmUpTimeout{10};
    // How much of an error body is read.
    static constexpr qsizetype errorBodyLimit = 64 * 1024;

    ChatRouteSession(QUrl apiURL, ClaudeAPIEnvironment environment);

    const QUrl& apiURL() const { return m_apiURL; }
    const ClaudeAPIEnvironment& environment() const { return m_environment; }

    // A POST request for the route with the JSON content type, the bearer token when one is given
    // (even an empty one) and the user's own key when one is stored. Fails when the endpoint is
    // unusable or would carry a credential over an insecure connection.
    QCoro::Task<ClaudeAPIResult<QNetworkRequest>> makeRequest(std::optional<QString> authorizationToken);

    // Opens the connection early with one HEAD to the endpoint's root; sent once per process.
    void warmUpConnection();

    // Sends body and reads a 2xx reply as an event stream, handing each event to onEvent.
    QCoro::Task<ClaudeAPIResult<Done>> stream(QByteArray body, std::optional<QString> authorizationToken,
                                              std::chrono::seconds timeout, CancelTokenPtr cancel,
                                              EventStreamReader::EventHandler onEvent);

    // Sends body and reads the whole 2xx reply as JSON; any other status fails with
    // failurePrefix + " (HTTP " + status + ")".
    QCoro::Task<ClaudeAPIResult<QJsonDocument>> send(QByteArray body, std::optional<QString> authorizationToken,
                                                     std::chrono::seconds timeout, CancelTokenPtr cancel,
                                                     QString failurePrefix);

private:
    struct Flight;
    QCoro::Task<ClaudeAPIResult<std::shared_ptr<Flight>>> post(QByteArray body, std::optional<QString> token,
                                                               std::chrono::seconds timeout, CancelTokenPtr cancel);

    QUrl m_apiURL;
    ClaudeAPIEnvironment m_environment;
    QNetworkAccessManager m_manager;
};

} // namespace kolvi
