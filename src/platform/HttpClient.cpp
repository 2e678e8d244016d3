#include "platform/HttpClient.h"

#include "platform/OneShotBody.h"
#include "platform/TcpNoDelay.h"
#include "platform/UrlPolicy.h"

#include <QNetworkAccessManager>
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
bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return code != 0 && error != QNetworkReply::ProtocolInvalidOperationError
        && (code < 200 || (code >= 300 && code < 400));
}

// Resumes the awaiting coroutine at the reply's next readyRead or finished signal (and, when asked,
// metaDataChanged), at once when data is waiting or the reply has already finished.
class NextReplyEvent {
public:
    NextReplyEvent(QNetworkReply* reply, bool headersToo) : m_reply(reply), m_headersToo(headersToo) { }

    bool await_ready() const { return m_reply->bytesAvailable() > 0 || m_reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> awaiting)
    {
        auto resume = [this, awaiting] {
            QObject::disconnect(m_readyRead);
            QObject::disconnect(m_finished);
            QObject::disconnect(m_headers);
            awaiting.resume();
        };
        m_readyRead = QObject::connect(m_reply, &QIODevice::readyRead, m_reply, resume);
        m_finished = QObject::connect(m_reply, &QNetworkReply::finished, m_reply, resume);
        if (m_headersToo)
            m_headers = QObject::connect(m_reply, &QNetworkReply::metaDataChanged, m_reply, resume);
    }
    void await_resume() const { }

private:
    QNetworkReply* m_reply;
    bool m_headersToo;
    QMetaObject::Connection m_readyRead;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_headers;
};

// Keeps Qt's network thread from reading more of the body than this ahead of the request's own
// reading, so a body past its limit is never held in memory, however fast it comes and however
// busy this thread is. Without it the network thread reads on into queued events, and while they
// keep coming the reply doesn't even say data is waiting. Qt hands the size to its network thread
// only for a request that has started, and it starts a request from the event loop: queued after
// the start (hops: the start of a followed redirect is queued one step further).
void limitReadAhead(QNetworkReply* reply, int hops = 1)
{
    constexpr qint64 readAhead = qint64(256) * 1024;
    QMetaObject::invokeMethod(
        reply,
        [reply, hops] {
            if (hops > 1)
                limitReadAhead(reply, hops - 1);
            else
                reply->setReadBufferSize(readAhead);
        },
        Qt::QueuedConnection);
}

// A reply that has failed is already ending, though Qt ends it a step later: aborting it then would
// fail it a second time.
bool isRunning(const QNetworkReply* reply)
{
    return !reply->isFinished() && reply->error() == QNetworkReply::NoError;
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

QNetworkRequest wireRequest(const HttpRequest& request)
{
    QNetworkRequest wire(request.url);
    for (const auto& [name, value] : request.headers)
        wire.setRawHeader(name, value);
    for (const auto& [name, value] : request.credentials)
        wire.setRawHeader(name, value);
    // Every redirect is judged by the exchange before it is followed.
    wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    wire.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    wire.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    wire.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    wire.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return wire;
}

// The body's length as the headers announce it; -1 when they don't.
qint64 announcedSize(const QNetworkReply* reply)
{
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? length.toLongLong() : -1;
}

// A redirect Qt will report through redirected() before it follows or drops it.
bool isRedirect(const QNetworkReply* reply, int status)
{
    const bool redirectStatus = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    return redirectStatus && reply->hasRawHeader("Location");
}

} // namespace

// One request on the wire. Dropping it aborts a reply that is still running.
struct HttpClient::Exchange {
    struct Outcome {
        bool timedOut = false;
        std::optional<QUrl> refusedRedirect;
    };

    QNetworkReply* reply = nullptr;
    QPointer<OneShotBody> body;
    TimerHandle deadline;
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();

    Exchange() = default;
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;
    ~Exchange()
    {
        deadline.cancel();
        reply->disconnect();
        if (isRunning(reply))
            reply->abort();
        reply->deleteLater();
    }

    std::optional<int> status() const
    {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return status.isValid() ? std::optional<int>(status.toInt()) : std::nullopt;
    }

    // The connection's failure, if it had one. An abort the caller didn't ask for is the deadline's.
    std::optional<Error> transportFailure(const QUrl& url, bool answered) const
    {
        if (outcome->timedOut)
            return timedOut();
        if (outcome->refusedRedirect) {
            return failure(redirectRefused,
                           QStringLiteral("%1 redirected the request to another address (%2). It was not followed, so "
                                          "nothing was sent there.")
                               .arg(placeOf(url), placeOf(*outcome->refusedRedirect)));
        }
        if (body && body->refusedResend())
            return transportError(QNetworkReply::RemoteHostClosedError, url, answered);
        if (!isTransportError(reply->error()))
            return std::nullopt;
        return transportError(reply->error(), url, answered);
    }
};

HttpClient::HttpClient(Clock& clock) : m_clock(clock), m_network(std::make_shared<QNetworkAccessManager>())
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

Error HttpClient::transportError(QNetworkReply::NetworkError code, const QUrl& url, bool answered)
{
    const QString place = placeOf(url);
    QString text;
    switch (code) {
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
    return Error::described(transportDomain, int(code), text);
}

QCoro::Task<Result<HttpResponse>> HttpClient::run(std::shared_ptr<QNetworkAccessManager> network, Clock& clock,
                                                  HttpRequest request, DataHandler onData, CancelTokenPtr cancel)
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
    // Every request carries a body that can't be sent twice, even an empty one: it is Qt's only
    // hook before it sends a request again on its own.
    auto* body = new OneShotBody(request.body);
    // The connection Qt reuses for this request is one it has already made.
    TcpNoDelay::applyToOpenConnections();
    exchange.reply = network->sendCustomRequest(wireRequest(request), request.method, body);
    // A new connection is caught while it connects, at the latest for the requests after this one.
    QObject::connect(exchange.reply, &QNetworkReply::socketStartedConnecting, exchange.reply,
                     [] { TcpNoDelay::applyToOpenConnections(); });
    limitReadAhead(exchange.reply);
    body->setParent(exchange.reply);
    exchange.body = body;
    // A redirect is a new request: Qt rewinds the body before the redirect is judged, and sends
    // it only once the redirect is allowed.
    QObject::connect(exchange.reply, &QNetworkReply::metaDataChanged, body, [reply = exchange.reply, body] {
        if (isRedirect(reply, reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()))
            body->allowOneMoreSend();
    });
    QNetworkReply* reply = exchange.reply;
    const auto outcome = exchange.outcome;
    // Aborts are queued so that they never resume the request's coroutine from inside a callback. A
    // failure that arrives meanwhile is what ended the request, so the abort and its reason give way.
    const auto abortLater = [reply](std::function<void()> reason) {
        QMetaObject::invokeMethod(
            reply,
            [reply, reason = std::move(reason)] {
                if (!isRunning(reply))
                    return;
                if (reason)
                    reason();
                reply->abort();
            },
            Qt::QueuedConnection);
    };
    if (cancel)
        QObject::connect(cancel.get(), &CancelToken::cancelled, reply, [abortLater] { abortLater({}); });
    exchange.deadline = clock.schedule(request.deadline, reply,
                                       [outcome, abortLater] { abortLater([outcome] { outcome->timedOut = true; }); });
    const bool mayLeaveOrigin =
        request.redirects == HttpRequest::Redirects::anywhereWithoutCredentials && !request.carriesCredentials();
    QObject::connect(reply, &QNetworkReply::redirected, reply,
                     [reply, outcome, abortLater, origin = url, mayLeaveOrigin](const QUrl& target) {
                         if (sameOrigin(origin, target) || (mayLeaveOrigin && UrlPolicy::mayCarrySecrets(target))) {
                             emit reply->redirectAllowed();
                             limitReadAhead(reply, 2);
                             return;
                         }
                         abortLater([outcome, target] { outcome->refusedRedirect = target; });
                     });

    HttpResponse response;
    std::optional<int> status;
    qsizetype bodySize = 0;
    bool tooLarge = false;
    bool complete = false;
    // Sent as a custom verb, a HEAD's answer would be read as if a body followed: its status and
    // headers are all of it.
    const bool isHead = request.method == "HEAD";
    while (true) {
        co_await NextReplyEvent(reply, isHead);
        if (cancelled())
            co_return Outcome::cancelled();
        if (!status)
            status = exchange.status();
        if (isHead && status && !isRedirect(reply, *status)) {
            response.status = *status;
            complete = true;
            break;
        }
        if (isHead) {
            // A redirect's headers: the answer comes from where it leads, if it is followed.
            status.reset();
            if (reply->isFinished())
                break;
            continue;
        }
        // An aborted reply is closed: nothing more to read.
        const QByteArray piece = reply->isOpen() ? reply->readAll() : QByteArray();
        if (status && !piece.isEmpty()) {
            response.status = *status;
            if (response.isSuccess()) {
                bodySize += piece.size();
                const qint64 announced = announcedSize(reply);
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
        if (reply->isFinished())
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
