/*
 * Plays the model proxy for tests by putting scripted answers on the routes of a loopback HTTP
 * server. A chat request's "stream" field decides whether it takes the next scripted reply or the
 * fixed short one, and the same test later sorts the recorded requests. Routes are answered on the
 * server's thread while the test sets replies from its own, so both sides take the mutex. The
 * static builders make replies out of model stream events, cut into delayed pieces.
 */
#include "support/FakeModelProxy.h"

#include "support/ModelStream.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QProcess>
#include <QTemporaryDir>

namespace kolvi::test {

namespace {

using Response = LoopbackHttpServer::Response;

constexpr qsizetype pieceBytes = 37;
constexpr int pieceDelayMs = 2;

// The reply's events cut in pieces, a ping after the opening event.
Response streamed(const QByteArray& blocks, const QByteArray& stopReason)
{
    const QByteArray events =
        messageStartEvent() + pingEvent() + blocks + stopReasonEvent(stopReason) + messageStopEvent();
    return eventStream(inPieces(events, pieceBytes, pieceDelayMs));
}

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that can't be started also makes waitForFinished() return false, so a missing
    // tool, a timeout, a crash and a nonzero exit code all come out as false.
    return process.waitForFinished(30'000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool isStreamed(const LoopbackHttpServer::Request& request)
{
    // A body that isn't a JSON object, or has no boolean "stream", yields false, so such a request
    // counts as a short one and gets the short reply.
    return QJsonDocument::fromJson(request.body).object().value(QStringLiteral("stream")).toBool();
}

} // namespace

FakeModelProxy::FakeModelProxy()
{
    m_http.route("POST", QStringLiteral("/chat"), [this](const Request& request) { return answerChat(request); });
    // Made on the first request, so a test that never speaks needs no speech tools.
    m_http.route("POST", QStringLiteral("/tts"),
                 [](const Request&) { return Response::text(200, spokenMp3(QStringLiteral("Here.")), "audio/mpeg"); });
    // Nothing lives at the root, where the program's HEAD opens its connection early; as a plain
    // HTTP/1.0 server does, the proxy closes the connection right after that answer.
    Response root = Response::text(404, "no route for HEAD /");
    root.closesAfterHead = true;
    m_http.route("HEAD", QStringLiteral("/"), root);
}

void FakeModelProxy::scriptChat(QList<Response> replies)
{
    QMutexLocker lock(&m_mutex);
    m_chatReplies = std::move(replies);
}

void FakeModelProxy::setSpeech(Response response)
{
    // Registering the route again replaces the handler from the constructor; when this happens
    // before the first speech request, the default MP3 isn't made for it.
    m_http.route("POST", QStringLiteral("/tts"), std::move(response));
}

void FakeModelProxy::setShortReply(Response response)
{
    QMutexLocker lock(&m_mutex);
    m_shortReply = std::move(response);
}

LoopbackHttpServer::Response FakeModelProxy::answerChat(const Request& request)
{
    // Held through the whole choice, because taking a reply off the list changes it while the test
    // may be setting a new script.
    QMutexLocker lock(&m_mutex);
    if (!isStreamed(request))
        return m_shortReply;
    // Without a script a model turn fails with status 500 instead of waiting.
    if (m_chatReplies.isEmpty())
        return failure(500);
    // The last reply stays in the list. With the script A, B the first request gets A, which is
    // removed, and the second and all later ones get B.
    return m_chatReplies.size() == 1 ? m_chatReplies.first() : m_chatReplies.takeFirst();
}

QList<LoopbackHttpServer::Request> FakeModelProxy::chatRequests() const
{
    return chatRequestsStreamed(true);
}

QList<LoopbackHttpServer::Request> FakeModelProxy::shortRequests() const
{
    return chatRequestsStreamed(false);
}

QList<LoopbackHttpServer::Request> FakeModelProxy::chatRequestsStreamed(bool streamed) const
{
    QList<Request> matching;
    for (const Request& request : m_http.requestsTo(QStringLiteral("/chat")))
        if (isStreamed(request) == streamed)
            matching.append(request);
    return matching;
}

LoopbackHttpServer::Response FakeModelProxy::messageReply(const QString& words)
{
    const QJsonObject message{{"type", "message"},
                              {"role", "assistant"},
                              {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", words}}}},
                              {"stop_reason", "end_turn"}};
    return Response::json(200, QJsonDocument(message).toJson(QJsonDocument::Compact));
}

LoopbackHttpServer::Response FakeModelProxy::textReply(const QString& words)
{
    return streamed(textBlock(0, words, 5), "end_turn");
}

LoopbackHttpServer::Response FakeModelProxy::toolCallReply(const QString& words, const QByteArray& id,
                                                           const QByteArray& name, const QJsonObject& input)
{
    const QByteArray json = QJsonDocument(input).toJson(QJsonDocument::Compact);
    QList<QByteArray> pieces;
    // The input's JSON is cut by bytes, whatever they mean: 16 bytes become pieces of 7, 7 and 2,
    // so a key or a number may be split and the reader has to join the pieces before parsing.
    for (qsizetype at = 0; at < json.size(); at += 7)
        pieces.append(json.mid(at, 7));
    // Content blocks are numbered from 0 in order, so the tool call is block 1 after a text block
    // and block 0 when there are no words.
    const int index = words.isEmpty() ? 0 : 1;
    const QByteArray blocks =
        (words.isEmpty() ? QByteArray() : textBlock(0, words, 5)) + toolUseBlock(index, id, name, pieces);
    return streamed(blocks, "tool_use");
}

LoopbackHttpServer::Response FakeModelProxy::failure(int status)
{
    return Response::json(status, R"({"type":"error","error":{"type":"api_error","message":"Internal server error"}})");
}

LoopbackHttpServer::Response FakeModelProxy::cutOffReply(const QString& words)
{
    const QByteArray events = messageStartEvent() + pingEvent() + textBlock(0, words, 5);
    // Half of the text block goes out; then the connection breaks.
    Response response = eventStream(inPieces(events.left(events.size() / 2), pieceBytes, pieceDelayMs));
    // Makes the server abort the connection after the last piece instead of sending the closing
    // chunk, so the client can tell the stream is incomplete.
    response.cutOff = true;
    return response;
}

QByteArray FakeModelProxy::spokenMp3(const QString& text)
{
    static QMutex mutex;
    static QHash<QString, QByteArray> made;
    // Held while the tools run, so a second caller wanting the same text waits and then finds it
    // made instead of running them again.
    QMutexLocker lock(&mutex);
    if (made.contains(text))
        return made.value(text);
    // The folder and both sound files are removed when this function returns, which is why the
    // bytes are read into memory first.
    QTemporaryDir folder;
    const QString wav = folder.filePath(QStringLiteral("speech.wav"));
    const QString mp3 = folder.filePath(QStringLiteral("speech.mp3"));
    QByteArray bytes;
    if (run(QStringLiteral("flite"), {QStringLiteral("-t"), text, QStringLiteral("-o"), wav})
        && run(QStringLiteral("lame"),
               {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("32"), QStringLiteral("--resample"),
                QStringLiteral("22.05"), wav, mp3})) {
        QFile file(mp3);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    // A failed attempt is kept too, as empty bytes: later calls for the same text return empty at
    // once and don't try the tools again.
    made.insert(text, bytes);
    return bytes;
}

} // namespace kolvi::test
