#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <memory>

class QTcpServer;

namespace kolvi::test {

// A real HTTP/1.1 server on 127.0.0.1 for tests, running on a thread of its own so that clients
// that wait (even blocking ones) can talk to it. Routes answer with a status, headers and a body,
// optionally after a delay or as chunks sent over time; every request is recorded.
class LoopbackHttpServer {
public:
    struct Request {
        QByteArray method;
        // The target of the request line as sent (path and query, still encoded).
        QByteArray target;
        QString path;
        QUrlQuery query;
        QMap<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;
        // When the request's last byte had arrived.
        std::chrono::steady_clock::time_point receivedAt;
        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    };

    struct Chunk {
        int delayMs = 0;
        QByteArray bytes;
    };

    struct Response {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int delayMs = 0; // before the status line
        QList<Chunk> chunks; // when set, streamed with chunked transfer encoding after body
        bool dropConnection = false; // close without answering
        // Close in good order without answering, once the request is read.
        bool hangUp = false;
        // Not streamed: the connection stays open for the next request.
        bool keepAlive = false;
        // A HEAD's answer is followed at once by the close of the connection, as an HTTP/1.0
        // server's is, instead of the connection staying open.
        bool closesAfterHead = false;
        bool cutOff = false; // streamed: the connection breaks after the chunks, without the last chunk
        // When set, an answer without a length: the body is sent again and again, as fast as the peer
        // takes it, while this says so (asked on the server's thread); then the connection closes.
        std::function<bool()> repeatBodyWhile;

        static Response json(int status, const QByteArray& body);
        static Response text(int status, const QByteArray& body, const QByteArray& type = "text/plain");
    };

    using Handler = std::function<Response(const Request&)>;

    LoopbackHttpServer();
    ~LoopbackHttpServer();

    // http://127.0.0.1:<port>
    QUrl baseUrl() const;
    QUrl url(const QString& path) const;

    // Answers method + path (query ignored); a later route for the same key replaces the earlier one.
    void route(const QByteArray& method, const QString& path, Response response);
    void route(const QByteArray& method, const QString& path, Handler handler);

    QList<Request> requests() const;
    // Requests received for path, in order.
    QList<Request> requestsTo(const QString& path) const;
    void clearRequests();

private:
    class Worker;
    friend class Worker;
    Response respond(const Request& request);
    void record(const Request& request);

    mutable QMutex m_mutex;
    QMap<QString, Handler> m_routes;
    QList<Request> m_requests;
    QThread m_thread;
    Worker* m_worker = nullptr;
    quint16 m_port = 0;
};

} // namespace kolvi::test
