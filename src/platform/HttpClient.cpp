#include "platform/HttpClient.h"

#include "platform/OneShotBody.h"
#include "platform/TcpNoDelay.h"
#include "platform/UrlPolicy.h"

#include <QNetworkReply>
#include <QPointer>

#include <coroutine>
#include <optional>
#include <utility>

namespace kolvi {

namespace {

// host, or host:port when the address names a port.
QString placeOf(const QUrl& url)
{
    return url.port() < 0 ? url.host() : url.host() + QLatin1Char(':') + QString::number(url.port());
}

int defaultPort(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

QString sizeText(qsizetype bytes)
{
    constexpr qsizetype kilobyte = 1024;
    constexpr qsizetype megabyte = kilobyte * kilobyte;
    if (bytes >= megabyte)
        return QStringLiteral("%1 MB").arg(bytes / megabyte);
    if (bytes >= kilobyte)
        return QStringLiteral("%1 KB").arg(bytes / kilobyte);
    return QStringLiteral("%1 bytes").arg(bytes);
}

// Failures of the connection itself (network, proxy, protocol), as opposed to the errors Qt
// derives from an HTTP status (a 400 becomes ProtocolInvalidOperationError).
bool isTransportError(int code)
{
    return code != 0 && code != QNetworkReply::ProtocolInvalidOperationError
        && (code < 200 || (code >= 300 && code < 400));
}

// A wire that has failed is already ending, though it ends a step later: that failure, not a
// deadline or a cancel coming due meanwhile, is what ended the request.
bool isRunning(const HttpWire& wire)
{
    return !wire.isFinished() && wire.error() == QNetworkReply::NoError;
}

Error failure(HttpClient::Code code, const QString& text)
{
    return Error::described(HttpClient::domain, code, text);
}

HttpClient::FailedAnswerHook& failedAnswerHook()
{
    static HttpClient::FailedAnswerHook hook;
    return hook;
}

// The answer as the caller gets it; one that failed is heard by the hook first.
Result<HttpResponse> heardAnswer(const HttpRequest& request, HttpResponse response)
{
    const HttpClient::FailedAnswerHook& hook = failedAnswerHook();
    if (!response.isSuccess() && request.reportsFailedAnswer && hook) {
        hook({request.method, request.url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment),
              response.status, response.body, response.bodyCut});
    }
    return Result<HttpResponse>::success(std::move(response));
}

} // namespace

// The client's connections, made with its first request once the network library is open.
struct HttpClient::Network {
    NetworkLibrary& library;
    std::shared_ptr<HttpConnections> connections;
};

// One request, from before it is on the wire to its end. Dropping it ends a wire still running.
struct HttpClient::Exchange {
    // What the wire's events, the deadline and the cancel share with the request's coroutine.
    struct State {
        std::shared_ptr<HttpWire> wire;
        bool sent = false;
        bool timedOut = false;
        std::optional<QUrl> refusedRedirect;
        // The deadline, a cancel or a refused redirect ended the request before its answer did.
        bool ended = false;
        // The request's coroutine, while it waits for the wire.
        std::coroutine_handle<> waiting;

        void resumeWaiting()
        {
            if (const std::coroutine_handle<> handle = std::exchange(waiting, {}))
                handle.resume();
        }
    };

    // Resumes the request's coroutine at the wire's next event, at once when data is waiting or the
    // exchange has already ended.
    struct NextEvent {
        State& state;

        bool await_ready() const { return state.ended || state.wire->bytesAvailable() > 0 || state.wire->isFinished(); }
        void await_suspend(std::coroutine_handle<> awaiting) { state.waiting = awaiting; }
        void await_resume() const { }
    };

    // Where ends wait before the wire exists.
    QObject context;
    std::shared_ptr<State> state = std::make_shared<State>();
    QPointer<OneShotBody> body;
    TimerHandle deadline;

    Exchange() = default;
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;
    ~Exchange()
    {
        deadline.cancel();
        state->waiting = {};
        state->wire.reset();
    }

    // Ends the request with reason, queued so that it never resumes the request's coroutine from
    // inside a callback. A failure that arrives meanwhile is what ended the request, so the end
    // and its reason give way. Before the request is sent the reason alone is kept.
    void endLater(std::function<void()> reason = {})
    {
        QObject* target = state->wire ? state->wire->context() : &context;
        QMetaObject::invokeMethod(
            target,
            [weak = std::weak_ptr<State>(state), reason = std::move(reason)] {
                const std::shared_ptr<State> state = weak.lock();
                if (!state || (state->sent && (!state->wire || !isRunning(*state->wire))))
                    return;
                if (reason)
                    reason();
                if (!state->sent)
                    return;
                state->ended = true;
                state->resumeWaiting();
            },
            Qt::QueuedConnection);
    }

    // Puts request on the wire with the events this exchange hears.
    void send(HttpConnections& connections, const HttpRequest& request, bool mayLeaveOrigin)
    {
        // Every request carries a body that can't be sent twice, even an empty one: it is Qt's only
        // hook before it sends a request again on its own.
        auto* oneShot = new OneShotBody(request.body);
        body = oneShot;
        const bool isHead = request.method == "HEAD";
        HttpWire::Events events;
        events.progressed = [state = state] { state->resumeWaiting(); };
        // A redirect is a new request: Qt rewinds the body before the redirect is judged, and sends
        // it only once the redirect is allowed. Sent as a custom verb, a HEAD's answer would be read
        // as if a body followed: its status and headers are all of it.
        events.headersRead = [state = state, body = body, isHead] {
            if (body && state->wire && state->wire->isRedirect())
                body->allowOneMoreSend();
            if (isHead)
                state->resumeWaiting();
        };
        events.redirected = [this, origin = request.url, mayLeaveOrigin](const QUrl& target) {
            if (sameOrigin(origin, target) || (mayLeaveOrigin && UrlPolicy::mayCarrySecrets(target))) {
                state->wire->followRedirect();
                return;
            }
            endLater([state = state, target] { state->refusedRedirect = target; });
        };
        // A new connection is caught while it connects, at the latest for the requests after this one.
        events.connecting = [] { TcpNoDelay::applyToOpenConnections(); };
        // The connection Qt reuses for this request is one it has already made.
        TcpNoDelay::applyToOpenConnections();
        state->wire = connections.send(request, oneShot, std::move(events));
        state->sent = true;
        oneShot->setParent(state->wire->context());
    }

    // The connection's failure, if it had one, or what else ended the request.
    std::optional<Error> transportFailure(const QUrl& url, bool answered) const
    {
        if (state->timedOut)
            return timedOut();
        if (state->refusedRedirect) {
            return failure(redirectRefused,
                           QStringLiteral("%1 redirected the request to another address (%2). It was not followed, so "
                                          "nothing was sent there.")
                               .arg(placeOf(url), placeOf(*state->refusedRedirect)));
        }
        if (body && body->refusedResend())
            return transportError(QNetworkReply::RemoteHostClosedError, url, answered);
        if (!isTransportError(state->wire->error()))
            return std::nullopt;
        return transportError(state->wire->error(), url, answered);
    }
};

HttpClient::HttpClient(Clock& clock, NetworkLibrary& library)
    : m_clock(clock)
    , m_network(std::make_shared<Network>(Network{library, {}}))
{
}

HttpClient::~HttpClient() = default;

QCoro::Task<Result<HttpResponse>> HttpClient::send(HttpRequest request, CancelTokenPtr cancel)
{
    return run(m_network, m_clock, std::move(request), {}, std::move(cancel));
}

QCoro::Task<Result<HttpResponse>> HttpClient::stream(HttpRequest request, DataHandler onData, CancelTokenPtr cancel)
{
    return run(m_network, m_clock, std::move(request), std::move(onData), std::move(cancel));
}

HttpClient::FailedAnswerHook HttpClient::setFailedAnswerHook(FailedAnswerHook hook)
{
    return std::exchange(failedAnswerHook(), std::move(hook));
}

Error HttpClient::timedOut()
{
    return Error::described(transportDomain, QNetworkReply::TimeoutError,
                            QStringLiteral("The service didn't answer in time."));
}

Error HttpClient::transportError(int code, const QUrl& url, bool answered)
{
    const QString place = placeOf(url);
    QString text;
    switch (QNetworkReply::NetworkError(code)) {
    case QNetworkReply::ConnectionRefusedError:
        text = QStringLiteral("%1 refused the connection. The service may not be running, or the address may be wrong.")
                   .arg(place);
        break;
    case QNetworkReply::RemoteHostClosedError:
        text = answered ? QStringLiteral("%1 closed the connection before its answer was complete.").arg(place)
                        : QStringLiteral("%1 closed the connection without answering.").arg(place);
        break;
    case QNetworkReply::HostNotFoundError:
        text = QStringLiteral("The address %1 couldn't be found. Check the network connection and the address.")
                   .arg(url.host());
        break;
    case QNetworkReply::TimeoutError:
        return timedOut();
    case QNetworkReply::OperationCanceledError:
        text = QStringLiteral("The request to %1 was stopped before the service answered.").arg(place);
        break;
    case QNetworkReply::SslHandshakeFailedError:
        text = QStringLiteral("A secure connection to %1 couldn't be set up.").arg(place);
        break;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        text = QStringLiteral("The network is unavailable.");
        break;
    case QNetworkReply::TooManyRedirectsError:
        text = QStringLiteral("%1 redirected the request too many times.").arg(place);
        break;
    case QNetworkReply::InsecureRedirectError:
        text = QStringLiteral("%1 redirected the request to an address without encryption.").arg(place);
        break;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        text = QStringLiteral("The network proxy couldn't be used to reach %1.").arg(place);
        break;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        text = QStringLiteral("%1 sent an answer that isn't valid HTTP.").arg(place);
        break;
    default:
        text = QStringLiteral("The connection to %1 failed.").arg(place);
        break;
    }
    return Error::described(transportDomain, code, text);
}

QCoro::Task<Result<HttpResponse>> HttpClient::run(std::shared_ptr<Network> network, Clock& clock, HttpRequest request,
                                                  DataHandler onData, CancelTokenPtr cancel)
{
    using Outcome = Result<HttpResponse>;
    const auto cancelled = [&cancel] { return cancel && cancel->isCancelled(); };
    if (cancelled())
        co_return Outcome::cancelled();
    const QUrl& url = request.url;
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http"))
        co_return Outcome::failure(
            failure(unusableAddress, QStringLiteral("\"%1\" is not a usable web address.").arg(url.toDisplayString())));
    if (request.carriesCredentials() && !UrlPolicy::mayCarrySecrets(url)) {
        co_return Outcome::failure(failure(insecureAddress,
                                           QStringLiteral("Credentials are sent only over https (or http to "
                                                          "this computer), not to ")
                                               + url.toDisplayString()));
    }

    Exchange exchange;
    const std::shared_ptr<Exchange::State> state = exchange.state;
    if (cancel)
        QObject::connect(cancel.get(), &CancelToken::cancelled, &exchange.context,
                         [&exchange] { exchange.endLater(); });
    exchange.deadline = clock.schedule(request.deadline, &exchange.context, [&exchange] {
        exchange.endLater([state = exchange.state] { state->timedOut = true; });
    });
    if (!network->connections) {
        NetworkTransport* transport = co_await network->library.load();
        if (cancelled())
            co_return Outcome::cancelled();
        if (state->timedOut)
            co_return Outcome::failure(timedOut());
        if (!transport) {
            co_return Outcome::failure(failure(networkUnavailable,
                                               QStringLiteral("Nothing can be sent over the network: its library could "
                                                              "not be loaded (%1).")
                                                   .arg(network->library.loadError())));
        }
        if (!network->connections)
            network->connections = transport->makeConnections();
    }
    const std::shared_ptr<HttpConnections> connections = network->connections;
    exchange.send(*connections, request,
                  request.redirects == HttpRequest::Redirects::anywhereWithoutCredentials
                      && !request.carriesCredentials());
    HttpWire& wire = *state->wire;

    HttpResponse response;
    std::optional<int> status;
    qsizetype bodySize = 0;
    bool tooLarge = false;
    bool complete = false;
    const bool isHead = request.method == "HEAD";
    while (true) {
        co_await Exchange::NextEvent{*state};
        if (cancelled())
            co_return Outcome::cancelled();
        if (state->ended)
            break;
        if (!status)
            status = wire.status();
        if (isHead && status && !wire.isRedirect()) {
            response.status = *status;
            complete = true;
            break;
        }
        if (isHead) {
            // A redirect's headers: the answer comes from where it leads, if it is followed.
            status.reset();
            if (wire.isFinished())
                break;
            continue;
        }
        const QByteArray piece = wire.readAll();
        if (status && !piece.isEmpty()) {
            response.status = *status;
            if (response.isSuccess()) {
                bodySize += piece.size();
                const qint64 announced = wire.announcedSize();
                tooLarge = bodySize > request.bodyLimit || announced > request.bodyLimit;
                if (tooLarge)
                    break;
                if (onData) {
                    complete = onData(piece);
                } else {
                    // One buffer for the whole body, resident only as it fills: a buffer grown step
                    // by step holds the body twice at each step.
                    if (response.body.isEmpty())
                        response.body.reserve(announced >= 0 ? announced : request.bodyLimit);
                    response.body += piece;
                }
                if (complete || cancelled())
                    break;
            } else {
                response.body += piece.left(request.errorBodyLimit - response.body.size());
                response.bodyCut = response.body.size() >= request.errorBodyLimit;
                if (response.bodyCut)
                    break;
            }
        }
        if (wire.isFinished())
            break;
    }
    if (cancelled())
        co_return Outcome::cancelled();
    if (tooLarge) {
        co_return Outcome::failure(failure(bodyTooLarge,
                                           QStringLiteral("%1 sent an answer larger than the %2 it may "
                                                          "have; it was not read.")
                                               .arg(placeOf(url), sizeText(request.bodyLimit))));
    }
    response.retryAfter = wire.rawHeader("Retry-After");
    if (complete)
        co_return heardAnswer(request, std::move(response));
    if (!status) {
        co_return Outcome::failure(
            exchange.transportFailure(url, false)
                .value_or(failure(noAnswer, QStringLiteral("%1 sent no HTTP answer.").arg(placeOf(url)))));
    }
    response.status = *status;
    // A cut error body ended the read on purpose; any other failure after the status line is the
    // connection's.
    if (!response.bodyCut) {
        if (const std::optional<Error> broken = exchange.transportFailure(url, true))
            co_return Outcome::failure(*broken);
    }
    co_return heardAnswer(request, std::move(response));
}

} // namespace kolvi
