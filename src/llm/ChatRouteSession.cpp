#include "llm/ChatRouteSession.h"

#include "platform/AppConfig.h"
#include "platform/UrlPolicy.h"

#include <QCoroSignal>
#include <QNetworkReply>

#include <algorithm>
#include <coroutine>
#include <mutex>

namespace kolvi {

namespace {

bool isSuccessStatus(int status)
{
    return status >= 200 && status <= 299;
}

// Failures of the connection itself (network, proxy, protocol), as opposed to the errors Qt
// derives from an HTTP status.
bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return code != 0 && (code < 200 || (code >= 300 && code < 400));
}

void configureCaching(QNetworkRequest& request)
{
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
}

// Resumes the awaiting coroutine at the reply's next readyRead or finished signal, at once when
// data is waiting or the reply has already finished.
class NextReplyEvent {
public:
    explicit NextReplyEvent(QNetworkReply* reply) : m_reply(reply) {}

    bool await_ready() const { return m_reply->bytesAvailable() > 0 || m_reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> awaiting)
    {
        auto resume = [this, awaiting] {
            QObject::disconnect(m_readyRead);
            QObject::disconnect(m_finished);
            awaiting.resume();
        };
        m_readyRead = QObject::connect(m_reply, &QIODevice::readyRead, m_reply, resume);
        m_finished = QObject::connect(m_reply, &QNetworkReply::finished, m_reply, resume);
    }
    void await_resume() const {}

private:
    QNetworkReply* m_reply;
    QMetaObject::Connection m_readyRead;
    QMetaObject::Connection m_finished;
};

// Ends the wait of a request made while offline: the network came back, the request was
// cancelled or its overall time ran out. The end is queued, so the request never resumes from
// inside the callback that caused it.
class ConnectivityWait : public QObject {
    Q_OBJECT
public:
    ConnectivityWait(NetworkReachability& reachability, const CancelTokenPtr& cancel, Clock& clock,
                     std::chrono::milliseconds limit)
    {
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
    void end() { QMetaObject::invokeMethod(this, &ConnectivityWait::over, Qt::QueuedConnection); }

    ScheduledTaskPtr m_deadline;
};

ClaudeAPIError timedOutError()
{
    return {ClaudeAPIError::transportDomain, int(QNetworkReply::TimeoutError), QStringLiteral("The request timed out.")};
}

QString endpointProblem(const QUrl& url)
{
    if (url.isEmpty())
        return AppConfig::missingMessage(AppConfig::ProxyBaseURL);
    return QStringLiteral("The chat endpoint is not a usable web address: ") + url.toDisplayString();
}

} // namespace

// One request on the wire: its reply, the overall time limit and the cancel token. Dropping the
// flight aborts a reply that is still running.
struct ChatRouteSession::Flight {
    QNetworkReply* reply = nullptr;
    CancelTokenPtr cancel;
    ScheduledTaskPtr deadline;
    std::shared_ptr<bool> timedOut = std::make_shared<bool>(false);

    ~Flight()
    {
        if (deadline)
            deadline->cancel();
        reply->disconnect();
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }

    bool isCancelled() const { return cancel && cancel->isCancelled(); }

    std::optional<int> status() const
    {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return std::nullopt;
        return status.toInt();
    }

    // The connection's failure, if it had one; an abort nobody asked for is a time-out.
    std::optional<ClaudeAPIError> transportFailure() const
    {
        const QNetworkReply::NetworkError error = reply->error();
        if (!isTransportError(error))
            return std::nullopt;
        if (error == QNetworkReply::OperationCanceledError || *timedOut)
            return timedOutError();
        return ClaudeAPIError{ClaudeAPIError::transportDomain, int(error), reply->errorString()};
    }
};

ChatRouteSession::ChatRouteSession(QUrl apiURL, ClaudeAPIEnvironment environment)
    : m_apiURL(std::move(apiURL))
    , m_environment(std::move(environment))
{
}

QCoro::Task<ClaudeAPIResult<QNetworkRequest>> ChatRouteSession::makeRequest(std::optional<QString> authorizationToken)
{
    using Result = ClaudeAPIResult<QNetworkRequest>;
    const QString scheme = m_apiURL.scheme();
    if (!m_apiURL.isValid() || m_apiURL.host().isEmpty() || (scheme != u"https" && scheme != u"http"))
        co_return Result::failure(ClaudeAPIError::client(ClaudeAPIError::unusableEndpoint, endpointProblem(m_apiURL)));
    const auto insecure = [this] {
        return Result::failure(ClaudeAPIError::client(
            ClaudeAPIError::unusableEndpoint,
            QStringLiteral("Credentials are sent only over https (or http to this computer), not to ")
                + m_apiURL.toDisplayString()));
    };
    const bool secure = UrlPolicy::mayCarrySecrets(m_apiURL);

    QNetworkRequest request(m_apiURL);
    request.setTransferTimeout(int(std::chrono::milliseconds(requestTimeout).count()));
    configureCaching(request);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (authorizationToken) {
        if (!secure)
            co_return insecure();
        request.setRawHeader("Authorization", "Bearer " + authorizationToken->toUtf8());
    }
    const std::optional<QString> userKey = co_await m_environment.userKey();
    if (userKey && !userKey->isEmpty()) {
        if (!secure)
            co_return insecure();
        request.setRawHeader("X-User-Anthropic-Key", userKey->toUtf8());
    }
    co_return Result::success(request);
}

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
    QUrl root = m_apiURL;
    root.setPath(QStringLiteral("/"));
    root.setQuery(QString());
    root.setFragment(QString());
    QNetworkRequest request(root);
    request.setTransferTimeout(int(std::chrono::milliseconds(warmUpTimeout).count()));
    configureCaching(request);
    QNetworkReply* reply = m_manager.head(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

QCoro::Task<ClaudeAPIResult<std::shared_ptr<ChatRouteSession::Flight>>>
ChatRouteSession::post(QByteArray body, std::optional<QString> token, std::chrono::seconds timeout, CancelTokenPtr cancel)
{
    using Result = ClaudeAPIResult<std::shared_ptr<Flight>>;
    Clock& clock = *m_environment.clock;
    const auto started = clock.monotonic();
    ClaudeAPIResult<QNetworkRequest> request = co_await makeRequest(std::move(token));
    if (cancel && cancel->isCancelled())
        co_return Result::cancelled();
    if (!request.isSuccess())
        co_return Result::unsuccessful(request);

    // Offline, the request waits for the network instead of failing at once; the wait counts
    // against its overall time limit.
    const std::shared_ptr<NetworkReachability> reachability = m_environment.reachability;
    if (reachability && !reachability->isOnline()) {
        ConnectivityWait wait(*reachability, cancel, clock, resourceTimeout - (clock.monotonic() - started));
        co_await qCoro(&wait, &ConnectivityWait::over);
        if (cancel && cancel->isCancelled())
            co_return Result::cancelled();
        if (!reachability->isOnline())
            co_return Result::failure(timedOutError());
    }

    QNetworkRequest ready = request.value();
    ready.setTransferTimeout(int(std::chrono::milliseconds(timeout).count()));
    auto flight = std::make_shared<Flight>();
    flight->cancel = cancel;
    flight->reply = m_manager.post(ready, body);
    QNetworkReply* reply = flight->reply;
    // Aborts are queued so that they never resume the request's coroutine from inside a callback.
    if (cancel)
        QObject::connect(cancel.get(), &CancelToken::cancelled, reply, &QNetworkReply::abort, Qt::QueuedConnection);
    const auto remaining = std::max(std::chrono::milliseconds(0), resourceTimeout - (clock.monotonic() - started));
    flight->deadline = clock.schedule(remaining, reply, [reply, timedOut = flight->timedOut] {
        *timedOut = true;
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    });
    co_return Result::success(flight);
}

QCoro::Task<ClaudeAPIResult<ChatRouteSession::Done>>
ChatRouteSession::stream(QByteArray body, std::optional<QString> authorizationToken, std::chrono::seconds timeout,
                         CancelTokenPtr cancel, EventStreamReader::EventHandler onEvent)
{
    using Result = ClaudeAPIResult<Done>;
    auto posted = co_await post(std::move(body), std::move(authorizationToken), timeout, cancel);
    if (!posted.isSuccess())
        co_return Result::unsuccessful(posted);
    const std::shared_ptr<Flight> flight = posted.value();

    EventStreamReader reader([&](const QJsonObject& event) {
        onEvent(event);
        if (flight->isCancelled())
            reader.stop();
    });
    QByteArray errorBody;
    bool errorBodyCut = false;
    std::optional<int> status;
    while (true) {
        co_await NextReplyEvent(flight->reply);
        if (flight->isCancelled())
            co_return Result::cancelled();
        status = status ? status : flight->status();
        const QByteArray data = flight->reply->readAll();
        if (status && isSuccessStatus(*status)) {
            reader.feed(data);
            if (reader.hasStopped())
                break;
        } else if (status) {
            errorBody += data.left(errorBodyLimit - errorBody.size());
            errorBodyCut = errorBody.size() >= errorBodyLimit;
            if (errorBodyCut)
                break;
        }
        if (flight->reply->isFinished())
            break;
    }
    if (flight->isCancelled())
        co_return Result::cancelled();
    if (!status) {
        co_return Result::failure(flight->transportFailure().value_or(
            ClaudeAPIError::client(ClaudeAPIError::invalidResponse, QStringLiteral("Invalid HTTP response"))));
    }
    if (!isSuccessStatus(*status)) {
        if (const auto failure = flight->transportFailure(); failure && !errorBodyCut)
            co_return Result::failure(*failure);
        QStringList lines;
        LineSplitter splitter;
        const auto collect = [&lines](QByteArrayView line) {
            lines.append(QString::fromUtf8(line));
            return true;
        };
        splitter.feed(errorBody, collect);
        splitter.finish(collect);
        co_return Result::failure(ClaudeAPIError::withServerText(
            *status, QStringLiteral("API Error (%1): ").arg(*status), lines.join(QLatin1Char('\n'))));
    }
    if (!reader.hasStopped()) {
        if (const auto failure = flight->transportFailure())
            co_return Result::failure(*failure);
        reader.finish();
    }
    if (const auto failure = reader.failure())
        co_return Result::failure(*failure);
    co_return Result::success(Done{});
}

QCoro::Task<ClaudeAPIResult<QJsonDocument>> ChatRouteSession::send(QByteArray body,
                                                                   std::optional<QString> authorizationToken,
                                                                   std::chrono::seconds timeout, CancelTokenPtr cancel,
                                                                   QString failurePrefix)
{
    using Result = ClaudeAPIResult<QJsonDocument>;
    auto posted = co_await post(std::move(body), std::move(authorizationToken), timeout, cancel);
    if (!posted.isSuccess())
        co_return Result::unsuccessful(posted);
    const std::shared_ptr<Flight> flight = posted.value();

    QByteArray replyBody;
    do {
        co_await NextReplyEvent(flight->reply);
        replyBody += flight->reply->readAll();
    } while (!flight->reply->isFinished() && !flight->isCancelled());
    if (flight->isCancelled())
        co_return Result::cancelled();

    const std::optional<int> status = flight->status();
    const auto httpFailure = [&failurePrefix](int code) {
        return Result::failure(ClaudeAPIError::client(code, failurePrefix + QStringLiteral(" (HTTP %1)").arg(code)));
    };
    if (!status) {
        if (const auto failure = flight->transportFailure())
            co_return Result::failure(*failure);
        co_return httpFailure(ClaudeAPIError::invalidResponse);
    }
    if (!isSuccessStatus(*status))
        co_return httpFailure(*status);
    if (const auto failure = flight->transportFailure())
        co_return Result::failure(*failure);

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(replyBody, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        co_return Result::failure({ClaudeAPIError::jsonDomain, int(parseError.error), parseError.errorString()});
    co_return Result::success(document);
}

} // namespace kolvi

#include "ChatRouteSession.moc"
