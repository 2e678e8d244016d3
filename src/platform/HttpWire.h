#pragma once

#include <QByteArray>
#include <QUrl>

#include <functional>
#include <optional>

class QObject;

namespace kolvi {

// One request on the wire, as the network library carries it for HttpClient. Main thread.
class HttpWire {
public:
    // What the exchange hears of the request, on the main thread, until the wire is gone.
    struct Events {
        // Body data is waiting or the exchange has ended.
        std::function<void()> progressed;
        // The status and headers of an answer (of each answer, when redirects are followed) were read.
        std::function<void()> headersRead;
        // The answer redirects to target: the wire waits for followRedirect() or its end.
        std::function<void(const QUrl& target)> redirected;
        // A new connection is being made for the request.
        std::function<void()> connecting;
    };

    // Hears no more events and lets the transport end and free a request still running. It ends
    // without a failure of ours: the transport may have one of its own on the way, and a second
    // one would fail the request twice.
    virtual ~HttpWire() = default;

    // The transport's object for the request, for work queued on it: it goes a little after the wire.
    virtual QObject* context() = 0;
    virtual bool isFinished() const = 0;
    virtual qint64 bytesAvailable() const = 0;
    // The failure of the exchange as a code of Qt's network layer (QNetworkReply::NetworkError); 0
    // while there is none.
    virtual int error() const = 0;
    virtual std::optional<int> status() const = 0;
    // The answer is a redirect the wire will report through Events::redirected.
    virtual bool isRedirect() const = 0;
    // The body's length as the headers announce it; -1 when they don't.
    virtual qint64 announcedSize() const = 0;
    // A header of the answer as it came (the first of that name, case ignored); empty when absent.
    virtual QByteArray rawHeader(const QByteArray& name) const = 0;
    // What is waiting of the body.
    virtual QByteArray readAll() = 0;
    virtual void followRedirect() = 0;
};

} // namespace kolvi
