#pragma once

#include "llm/ClaudeAPIEnvironment.h"
#include "llm/ClaudeAPIError.h"
#include "llm/EventStreamReader.h"
#include "platform/CancelToken.h"
#include "platform/HttpClient.h"
#include "platform/Result.h"

#include <QJsonDocument>
#include <QUrl>

#include <chrono>

namespace kolvi {

// The connection side of the chat route, shared by a client and its requests in flight (which
// keep it alive): the request builder, the once-per-process warm-up, and sending a request whose
// reply is either read as an event stream or as one JSON document.
class ChatRouteSession {
public:
    static constexpr std::chrono::seconds requestTimeout{120};
    static constexpr std::chrono::seconds resourceTimeout{300};
    static constexpr std::chrono::seconds warmUpTimeout{10};
    // How much of an error body is read.
    static constexpr qsizetype errorBodyLimit = 64 * 1024;
    // The largest streamed turn (tool inputs may carry whole files) and JSON reply read.
    static constexpr qsizetype streamLimit = 32 * 1024 * 1024;
    static constexpr qsizetype replyLimit = 4 * 1024 * 1024;

    ChatRouteSession(QUrl apiURL, ClaudeAPIEnvironment environment);

    const QUrl& apiURL() const { return m_apiURL; }
    const ClaudeAPIEnvironment& environment() const { return m_environment; }

    // A POST request for the route with the JSON content type, the bearer token when one is given
    // (even an empty one) and the user's own key when one is stored. Fails when the endpoint is
    // unusable or would carry a credential over an insecure connection.
    QCoro::Task<Result<HttpRequest>> makeRequest(std::optional<QString> authorizationToken);

    // Opens the connection early with one HEAD to the endpoint's root; sent once per process.
    void warmUpConnection();

    // Sends body and reads a 2xx reply as an event stream, handing each event to onEvent. The
    // reply is complete at "message_stop" or "[DONE]", whether or not the peer closes it then.
    // timeout limits the whole request, the wait for the network included.
    QCoro::Task<Result<>> stream(QByteArray body, std::optional<QString> authorizationToken,
                                 std::chrono::seconds timeout, CancelTokenPtr cancel,
                                 EventStreamReader::EventHandler onEvent);

    // Sends body and reads the whole 2xx reply as JSON; any other status fails with
    // failurePrefix + " (HTTP " + status + ")".
    QCoro::Task<Result<QJsonDocument>> send(QByteArray body, std::optional<QString> authorizationToken,
                                            std::chrono::seconds timeout, CancelTokenPtr cancel, QString failurePrefix);

private:
    // The request for body, sent once the computer is online; its deadline is what is left of
    // timeout (and of resourceTimeout) by then.
    QCoro::Task<Result<HttpRequest>> prepare(QByteArray body, std::optional<QString> token,
                                             std::chrono::seconds timeout, CancelTokenPtr cancel);

    QUrl m_apiURL;
    ClaudeAPIEnvironment m_environment;
    HttpClient m_http;
};

} // namespace kolvi
