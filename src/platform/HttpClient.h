#pragma once

#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/HttpRequest.h"
#include "platform/HttpResponse.h"
#include "platform/NetworkLibrary.h"
#include "platform/Result.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace kolvi {

// The one way the program talks HTTP. Every request is sent exactly once (never re-sent behind the
// caller's back), ends within its overall deadline on the injected clock, ends as cancelled when
// its token is cancelled, reads no body past its limit, carries credentials only over https or to
// this computer and never to another origin. Any HTTP status is an answer (the caller words it);
// a request that got no answer fails with a transport error in transportDomain whose text a person
// can read. Main thread only. Requests in flight keep the connection alive when the client goes. The
// network library is opened with the first request (off the main thread), and the client's
// connections made then.
class HttpClient {
public:
    // The client's own failures; transport failures keep the codes of Qt's network layer
    // (QNetworkReply::NetworkError).
    static inline const QString domain = QStringLiteral("HttpClient");
    static inline const QString transportDomain = QStringLiteral("QNetworkReply");
    enum Code {
        unusableAddress = 1,
        insecureAddress = 2,
        bodyTooLarge = 3,
        redirectRefused = 4,
        noAnswer = 5,
        networkUnavailable = 6,
    };

    // Receives the pieces of a successful streamed body; returns true once the body is complete,
    // which ends the request at once (the peer may keep the connection open).
    using DataHandler = std::function<bool(QByteArrayView piece)>;

    // An answer whose status is not a success, as far as it may be written down: the request's
    // method and address without its query, never its headers.
    struct FailedAnswer {
        QByteArray method;
        QUrl url;
        int status = 0;
        QByteArray body;
        // body is the beginning of a longer one.
        bool bodyCut = false;
    };
    using FailedAnswerHook = std::function<void(const FailedAnswer& answer)>;
    // The one hearer of every failed answer of every client in the process (the program's writes them
    // to its console and log, a level above this one), called on the main thread; an empty hook
    // hears none. Returns the hook it replaces.
    static FailedAnswerHook setFailedAnswerHook(FailedAnswerHook hook);

    explicit HttpClient(Clock& clock, NetworkLibrary& library = NetworkLibrary::shared());
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Sends request and reads the whole reply.
    QCoro::Task<Result<HttpResponse>> send(HttpRequest request, CancelTokenPtr cancel = {});
    // Sends request and hands a successful reply's body to onData as it arrives; any other reply
    // is read whole, as by send().
    QCoro::Task<Result<HttpResponse>> stream(HttpRequest request, DataHandler onData, CancelTokenPtr cancel = {});

    static Error timedOut();
    // A failure of the connection as a person would describe it.
    static Error transportError(int code, const QUrl& url, bool answered = false);

private:
    struct Exchange;
    struct Network;
    static QCoro::Task<Result<HttpResponse>> run(std::shared_ptr<Network> network, Clock& clock, HttpRequest request,
                                                 DataHandler onData, CancelTokenPtr cancel);

    Clock& m_clock;
    std::shared_ptr<Network> m_network;
};

} // namespace kolvi
