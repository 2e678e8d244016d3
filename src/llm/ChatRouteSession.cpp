/*
 * Builds requests for the chat route, sends them and turns the answers into results. stream() and
 * send() both go through prepare(), which has makeRequest() check the URL and set the headers,
 * waits while the computer is offline, then attaches the body and the time left. They differ in
 * how they read the answer: one feeds pieces to an event reader, the other parses one JSON
 * document. The coroutines use the session's members after suspending, so a caller must keep the
 * session alive until its task ends.
 */
#include "llm/ChatRouteSession.h"

#include "core/ProxyEndpoint.h"
#include "platform/AppConfig.h"
#include "platform/UrlPolicy.h"

#include <QCoroSignal>

#include <algorithm>
#include <mutex>

namespace kolvi {

namespace {

// Ends the wait of a request made while offline: the network came back, the request was
// cancelled or its overall time ran out. The end is queued, so the request never resumes from
// inside the callback that caused it.
class ConnectivityWait : public QObject {
    Q_OBJECT
public:
    ConnectivityWait(NetworkReachability& reachability, const CancelTokenPtr& cancel, Clock& clock,
                     std::chrono::milliseconds limit)
    {
        // The handler asks for the state itself, so a change to offline leaves the wait running.
        connect(&reachability, &NetworkReachability::onlineChanged, this, [this, &reachability] {
            if (reachability.isOnline())
                end();
        });
        if (cancel)
            connect(cancel.get(), &CancelToken::cancelled, this, &ConnectivityWait::end);
        m_deadline = clock.schedule(limit, this, [this] { end(); });
    }

signals:
    void over();

private:
    // Two causes can each queue an end, say a cancel just before the deadline. prepare() resumes
    // on the first over(), and Qt drops calls still queued for a destroyed QObject.
    void end() { QMetaObject::invokeMethod(this, &ConnectivityWait::over, Qt::QueuedConnection); }

    TimerHandle m_deadline;
};

Error endpointProblem(const QUrl& url)
{
    if (url.isEmpty()) {
        return Error::described(ClaudeAPIError::clientDomain, ClaudeAPIError::notConfigured,
                                AppConfig::missingMessage(AppConfig::ProxyBaseURL));
    }
    return ClaudeAPIError::client(ClaudeAPIError::unusableEndpoint,
                                  QStringLiteral("The chat endpoint is not a usable web address: ")
                                      + url.toDisplayString());
}

// The lines of an error body joined with "\n", the way the description quotes it.
QString errorText(const QByteArray& body)
{
    QStringList lines;
    LineSplitter splitter;
    const auto collect = [&lines](QByteArrayView line) {
        lines.append(QString::fromUtf8(line));
        return true;
    };
    splitter.feed(body, collect);
    splitter.finish(collect);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// m_http is built from the clock inside m_environment, so m_environment must stay declared before
// it: members are initialised in declaration order, whatever this list says.
ChatRouteSession::ChatRouteSession(QUrl apiURL, ClaudeAPIEnvironment environment)
    : m_apiURL(std::move(apiURL))
    , m_environment(std::move(environment))
    , m_http(*m_environment.clock)
{
}

QCoro::Task<Result<HttpRequest>> ChatRouteSession::makeRequest(std::optional<QString> authorizationToken)
{
    using Outcome = Result<HttpRequest>;
    const QString scheme = m_apiURL.scheme();
    if (!m_apiURL.isValid() || m_apiURL.host().isEmpty() || (scheme != u"https" && scheme != u"http"))
        co_return Outcome::failure(endpointProblem(m_apiURL));
    const auto insecure = [this] {
        return Outcome::failure(ClaudeAPIError::client(
            ClaudeAPIError::unusableEndpoint,
            QStringLiteral("Credentials are sent only over https (or http to this computer), not to ")
                + m_apiURL.toDisplayString()));
    };
    const bool secure = UrlPolicy::mayCarrySecrets(m_apiURL);

    // Even an empty token counts as a credential, and it is refused before the key lookup starts.
    if (authorizationToken && !secure)
        co_return insecure();
    // The JSON body is attached when the request is sent.
    HttpRequest request = ProxyEndpoint::post(m_apiURL, std::nullopt, authorizationToken, requestTimeout);
    request.setHeader("Content-Type", "application/json");
    request.errorBodyLimit = errorBodyLimit;
    const std::optional<QString> userKey = co_await m_environment.userKey();
    // An empty stored key counts as none, so it does not make a plain http endpoint fail.
    if (userKey && !userKey->isEmpty()) {
        if (!secure)
            co_return insecure();
        request.setCredential("X-User-Anthropic-Key", userKey->toUtf8());
    }
    co_return Outcome::success(request);
}

// The flag is shared by all sessions of the process, and the mutex makes testing and setting it
// one step: of two sessions starting together, one goes on. The lock ends with its block, before
// any network work.
void ChatRouteSession::warmUpConnection()
{
    static std::mutex mutex;
    static bool warmedUp = false;
    {
        const std::lock_guard lock(mutex);
        if (warmedUp)
            return;
        warmedUp = true;
    }
    if (!m_apiURL.isValid() || m_apiURL.host().isEmpty())
        return;
    // Scheme, host and port stay, since a connection can be reused only for the same ones;
    // /chat?x=1 becomes /. Built without makeRequest(), the request carries neither token nor user
    // key.
    QUrl root = m_apiURL;
    root.setPath(QStringLiteral("/"));
    root.setQuery(QString());
    root.setFragment(QString());
    HttpRequest request("HEAD", root);
    request.deadline = warmUpTimeout;
    // Nobody waits for the answer: the open connection is what counts, and a proxy with nothing at
    // its root has not failed.
    request.reportsFailedAnswer = false;
    m_http.send(request);
}

QCoro::Task<Result<HttpRequest>> ChatRouteSession::prepare(QByteArray body, std::optional<QString> token,
                                                           std::chrono::seconds timeout, CancelTokenPtr cancel)
{
    using Outcome = Result<HttpRequest>;
    Clock& clock = *m_environment.clock;
    // Taken before makeRequest(), so a slow key lookup also uses up the caller's time.
    const auto started = clock.monotonic();
    // The smaller limit minus the time gone, held at zero. A timeout of 15 s with 4 s spent
    // offline leaves 11 s; a timeout of 400 s is first cut to 300 s.
    const auto remaining = [&] {
        const auto limit = std::min<std::chrono::milliseconds>(timeout, resourceTimeout);
        return std::max(std::chrono::milliseconds(0), limit - (clock.monotonic() - started));
    };
    Result<HttpRequest> request = co_await makeRequest(std::move(token));
    // Tested before the failure, so a request cancelled during the key lookup ends as cancelled
    // even if building it failed too.
    if (cancel && cancel->isCancelled())
        co_return Outcome::cancelled();
    if (!request.isSuccess())
        co_return request;

    // Offline, the request waits for the network instead of failing at once; the wait counts
    // against its overall time limit.
    const std::shared_ptr<NetworkReachability> reachability = m_environment.reachability;
    if (reachability && !reachability->isOnline()) {
        ConnectivityWait wait(*reachability, cancel, clock, remaining());
        co_await qCoro(&wait, &ConnectivityWait::over);
        // over() does not say what ended the wait, so the state is read again: cancellation first,
        // then still being offline, which is reported as a timeout.
        if (cancel && cancel->isCancelled())
            co_return Outcome::cancelled();
        if (!reachability->isOnline())
            co_return Outcome::failure(HttpClient::timedOut());
    }
    HttpRequest ready = std::move(request).value();
    ready.body = std::move(body);
    ready.deadline = remaining();
    co_return Outcome::success(std::move(ready));
}

QCoro::Task<Result<>> ChatRouteSession::stream(QByteArray body, std::optional<QString> authorizationToken,
                                               std::chrono::seconds timeout, CancelTokenPtr cancel,
                                               EventStreamReader::EventHandler onEvent)
{
    using Outcome = Result<>;
    Result<HttpRequest> request = co_await prepare(std::move(body), std::move(authorizationToken), timeout, cancel);
    if (!request.isSuccess())
        co_return Outcome::unsuccessful(request);
    HttpRequest ready = std::move(request).value();
    ready.bodyLimit = streamLimit;

    // The callback may name reader inside its own initialiser because it captures a reference and
    // nothing is fed until construction is over. Checking cancel after the event lets a cancel
    // made inside onEvent stop the reader there, not at the next network piece.
    EventStreamReader reader([&](const StreamEvent& event) {
        onEvent(event);
        if (cancel && cancel->isCancelled())
            reader.stop();
    });
    const Result<HttpResponse> reply = co_await m_http.stream(
        ready,
        [&reader](QByteArrayView piece) {
            reader.feed(piece);
            return reader.hasStopped();
        },
        cancel);
    if (!reply.isSuccess())
        co_return Outcome::unsuccessful(reply);
    const HttpResponse& response = reply.value();
    // A 500 becomes an error with code 500 whose text is "API Error (500): " plus at most 300
    // characters of the server's body.
    if (!response.isSuccess()) {
        co_return Outcome::failure(ClaudeAPIError::withServerText(
            response.status, QStringLiteral("API Error (%1): ").arg(response.status), errorText(response.body)));
    }
    // finish() must come before failure(): a problem the reader can see only once the input has
    // ended must still fail the request.
    reader.finish();
    if (const auto failure = reader.failure())
        co_return Outcome::failure(*failure);
    co_return Outcome::success();
}

QCoro::Task<Result<QJsonDocument>> ChatRouteSession::send(QByteArray body, std::optional<QString> authorizationToken,
                                                          std::chrono::seconds timeout, CancelTokenPtr cancel,
                                                          QString failurePrefix)
{
    using Outcome = Result<QJsonDocument>;
    Result<HttpRequest> request = co_await prepare(std::move(body), std::move(authorizationToken), timeout, cancel);
    if (!request.isSuccess())
        co_return Outcome::unsuccessful(request);
    HttpRequest ready = std::move(request).value();
    ready.bodyLimit = replyLimit;

    const Result<HttpResponse> reply = co_await m_http.send(ready, cancel);
    if (!reply.isSuccess())
        co_return Outcome::unsuccessful(reply);
    const HttpResponse& response = reply.value();
    // Unlike in stream(), the server's body is not quoted: a 503 gives code 503 and, for example,
    // "Acknowledgment failed (HTTP 503)".
    if (!response.isSuccess())
        co_return Outcome::failure(
            ClaudeAPIError::client(response.status, failurePrefix + QStringLiteral(" (HTTP %1)").arg(response.status)));

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        co_return Outcome::failure(
            Error::plain(ClaudeAPIError::jsonDomain, int(parseError.error), parseError.errorString()));
    co_return Outcome::success(document);
}

} // namespace kolvi

#include "ChatRouteSession.moc"
