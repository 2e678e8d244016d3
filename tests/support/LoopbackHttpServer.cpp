/*
 * Serves HTTP on a loopback port from a thread of its own, so replies go out even while the test's
 * thread is busy. A connection's bytes are gathered until a whole request is there; it is then
 * recorded, matched to a handler by method and path, and answered as the response's fields say:
 * whole, in timed chunks, repeated or broken off. Routes and recorded requests are shared between
 * the two threads under one mutex, while sockets are touched on the server's thread alone.
 */
#include "support/LoopbackHttpServer.h"

#include <QEventLoop>
#include <QMutexLocker>
#include <QPointer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace kolvi::test {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    default:
        // A status not listed, such as 503, still gets a well-formed status line, with this word
        // as its reason.
        return "Status";
    }
}

QString routeKey(const QByteArray& method, const QString& path)
{
    return QString::fromLatin1(method.toUpper()) + QLatin1Char(' ') + path;
}

// Reads one request from the bytes buffered so far; false while it is incomplete.
bool parseRequest(QByteArray& buffer, LoopbackHttpServer::Request& request)
{
    // Nothing is taken out of the buffer here: after false the caller adds the next bytes and
    // parsing starts again from the beginning, so a request may arrive in any number of parts.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    // Splitting at the line feed leaves a carriage return at the end of the lines; the trimming
    // below removes it.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.method = start.value(0);
    request.target = start.value(1);
    const QUrl target(QString::fromLatin1(request.target));
    // The query is kept apart, so a request for /a?b=1 has the path /a and matches the route for
    // /a.
    request.path = target.path();
    request.query = QUrlQuery(target.query());
    request.headers.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype bodyStart = headerEnd + 4;
    if (request.headers.value("transfer-encoding").toLower() == "chunked") {
        QByteArray body;
        qsizetype at = bodyStart;
        for (;;) {
            const qsizetype lineEnd = buffer.indexOf("\r\n", at);
            if (lineEnd < 0)
                return false;
            bool ok = false;
            const qsizetype size = buffer.mid(at, lineEnd - at).trimmed().toLongLong(&ok, 16);
            if (!ok)
                return false;
            // The chunk's data and its line end must both be there. For the body "5, hello, 0",
            // with its line ends 15 bytes long, the first chunk needs 10 bytes and moves on to
            // offset 10; the zero chunk then needs all 15, so the closing empty line is awaited
            // too.
            if (buffer.size() < lineEnd + 2 + size + 2)
                return false;
            if (size == 0)
                break;
            body += buffer.mid(lineEnd + 2, size);
            at = lineEnd + 2 + size + 2;
        }
        request.body = body;
        return true;
    }
    // A request without a length counts as having no body and is complete once its headers are.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() < bodyStart + length)
        return false;
    request.body = buffer.mid(bodyStart, length);
    return true;
}

} // namespace

LoopbackHttpServer::Response LoopbackHttpServer::Response::json(int status, const QByteArray& body)
{
    return text(status, body, "application/json");
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::text(int status, const QByteArray& body,
                                                                const QByteArray& type)
{
    Response response;
    response.status = status;
    response.headers = {{"Content-Type", type}};
    response.body = body;
    return response;
}

// Does the socket work and lives on the server's thread. It reaches its owner through record() and
// respond(), which do their own locking, so nothing here needs the mutex.
class LoopbackHttpServer::Worker : public QObject {
public:
    explicit Worker(LoopbackHttpServer* owner) : m_owner(owner) { }

    quint16 listen()
    {
        // Made here and not in the constructor, because the worker is constructed on the test's
        // thread and the server must belong to the thread that runs its events.
        m_server = new QTcpServer(this);
        // Port 0 lets the system pick a free port, so servers in tests running side by side don't
        // collide.
        m_server->listen(QHostAddress::LocalHost, 0);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection())
                serve(socket);
        });
        return m_server->serverPort();
    }

private:
    // Waits for one request on the socket. An answer that keeps the connection open calls this
    // again for the next request, with a new buffer.
    void serve(QTcpSocket* socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            Request request;
            if (!parseRequest(*buffer, request))
                return;
            request.receivedAt = std::chrono::steady_clock::now();
            buffer->clear();
            // Stops listening until the answer is out; otherwise later bytes would start a second
            // answer on the same socket, and a further serve() would add a second reader.
            disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
            // Recorded before the handler runs, so a test that has received the answer is sure to
            // find the request in the list.
            m_owner->record(request);
            answer(socket, request, m_owner->respond(request));
        });
    }

    void answer(QTcpSocket* socket, const Request& request, const Response& response)
    {
        QPointer<QTcpSocket> guarded(socket);
        // The delay comes before every kind of answer, the broken ones included. With the socket
        // as its context the timer is dropped when the socket is destroyed.
        QTimer::singleShot(response.delayMs, socket, [this, guarded, request, response] {
            if (!guarded)
                return;
            // abort() closes at once and throws away what is unsent, while hangUp below closes in
            // the orderly way; in both cases the client gets no status line.
            if (response.dropConnection) {
                guarded->abort();
                return;
            }
            if (response.hangUp) {
                guarded->disconnectFromHost();
                return;
            }
            if (response.repeatBodyWhile) {
                sendRepeatedly(guarded, response);
                return;
            }
            const bool streamed = !response.chunks.isEmpty();
            QByteArray head =
                "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
            for (const auto& [name, value] : response.headers)
                head += name + ": " + value + "\r\n";
            head += streamed ? QByteArray("Transfer-Encoding: chunked\r\n")
                             : "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
            // As a web server does, the connection stays open after the answer to a HEAD unless the
            // response says otherwise: the client reads it up to its announced length, and a close
            // right after it races that reading (Qt then fails every request still waiting for a
            // connection with it).
            const bool isHead = request.method == "HEAD";
            const bool staysOpen = response.keepAlive || (isHead && !response.closesAfterHead);
            head += staysOpen ? "\r\n" : "Connection: close\r\n\r\n";
            guarded->write(head);
            if (isHead) {
                // Goes back to waiting for a request on this same connection; without it the
                // client's next request would stay unread.
                if (staysOpen)
                    serve(guarded);
                else
                    guarded->disconnectFromHost();
                return;
            }
            if (!streamed) {
                guarded->write(response.body);
                if (response.keepAlive)
                    serve(guarded);
                else
                    guarded->disconnectFromHost();
                return;
            }
            QList<Chunk> chunks = response.chunks;
            // A response with both a body and chunks sends the body as the first chunk, without a
            // delay of its own.
            if (!response.body.isEmpty())
                chunks.prepend({0, response.body});
            sendChunks(guarded, chunks, response.cutOff, 0);
        });
    }

    // Keeps a few copies of the body queued on the socket while the response wants more.
    static void sendRepeatedly(QTcpSocket* socket, const Response& response)
    {
        // Neither a length nor chunked encoding is announced, so for the client the body lasts
        // until the connection closes.
        socket->write("HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status)
                      + "\r\nConnection: close\r\n\r\n");
        const auto refill = [socket, body = response.body, more = response.repeatBodyWhile] {
            if (!more()) {
                socket->disconnectFromHost();
                return;
            }
            // Tops the queue up to at least four bodies: with a body of 1000 bytes it writes until
            // 4000 or more are waiting. Written bytes trigger the next refill, so memory use stays
            // bounded however long the response goes on.
            while (socket->bytesToWrite() < 4 * body.size())
                socket->write(body);
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, refill);
        refill();
    }

    // Sends the chunk at index after its own delay, then calls itself for the next one. Each step
    // starts from a timer, so the delays add up and a long list doesn't deepen the stack.
    static void sendChunks(QPointer<QTcpSocket> socket, QList<Chunk> chunks, bool cutOff, qsizetype index)
    {
        if (!socket)
            return;
        // Without the closing zero chunk the client sees a body that broke off, not one that
        // ended.
        if (index == chunks.size() && cutOff) {
            socket->abort();
            return;
        }
        if (index == chunks.size()) {
            socket->write("0\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        QTimer::singleShot(chunks[index].delayMs, socket, [socket, chunks, cutOff, index] {
            if (!socket)
                return;
            const QByteArray& bytes = chunks[index].bytes;
            // Lengths are written in hexadecimal, so 37 bytes go out under the length 25. An empty
            // chunk is skipped because a length of zero would end the body; it serves as a mere
            // pause.
            if (!bytes.isEmpty())
                socket->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
            // Hands the piece to the system now, so it isn't joined with the next one in the
            // socket's buffer or lost to an abort() that follows.
            socket->flush();
            sendChunks(socket, chunks, cutOff, index + 1);
        });
    }

    LoopbackHttpServer* m_owner;
    QTcpServer* m_server = nullptr;
};

LoopbackHttpServer::LoopbackHttpServer()
{
    m_thread.setObjectName(QStringLiteral("loopback-http"));
    m_thread.start();
    m_worker = new Worker(this);
    m_worker->moveToThread(&m_thread);
    // Blocks until the worker listens, so the port is known when the constructor returns. The
    // thread has to be running by then, or this call would wait forever.
    QMetaObject::invokeMethod(
        m_worker, [this] { m_port = m_worker->listen(); }, Qt::BlockingQueuedConnection);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The worker, its server and the sockets must be destroyed on the thread they belong to, and
    // while its event loop still runs; quitting the thread first would leave this call waiting
    // forever.
    QMetaObject::invokeMethod(
        m_worker, [this] { delete m_worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QUrl LoopbackHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QUrl LoopbackHttpServer::url(const QString& path) const
{
    return QUrl(baseUrl().toString() + path);
}

void LoopbackHttpServer::route(const QByteArray& method, const QString& path, Response response)
{
    // The response is captured by value, so each request gets the same answer whatever the caller
    // does with its own copy.
    route(method, path, [response](const Request&) { return response; });
}

void LoopbackHttpServer::route(const QByteArray& method, const QString& path, Handler handler)
{
    QMutexLocker lock(&m_mutex);
    // A second route for the same method and path replaces the first, also while the server is
    // running.
    m_routes.insert(routeKey(method, path), std::move(handler));
}

LoopbackHttpServer::Response LoopbackHttpServer::respond(const Request& request)
{
    Handler handler;
    {
        // The handler is copied out and called after the lock is released, so it may itself add
        // routes or read the recorded requests. It runs on the server's thread, where a slow one
        // holds up the other connections.
        QMutexLocker lock(&m_mutex);
        handler = m_routes.value(routeKey(request.method, request.path));
    }
    if (!handler)
        return Response::text(404, "no route for " + request.method + ' ' + request.path.toUtf8());
    return handler(request);
}

void LoopbackHttpServer::record(const Request& request)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    // Gives back a copy, which later requests don't change while the test looks through it.
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requestsTo(const QString& path) const
{
    QList<Request> matching;
    // requests() does the locking and returns a snapshot, so the comparison runs without holding
    // up the server. Paths are compared without their query, whatever the method.
    for (const Request& request : requests())
        if (request.path == path)
            matching.append(request);
    return matching;
}

void LoopbackHttpServer::clearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

} // namespace kolvi::test
