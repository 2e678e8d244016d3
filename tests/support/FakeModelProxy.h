#pragma once

#include "support/LoopbackHttpServer.h"

#include <QJsonObject>
#include <QMutex>

namespace kolvi::test {

// The program's proxy endpoint on loopback, as far as a turn uses it: "/chat" streams scripted
// model replies in the vendor's event format and "/tts" answers with a short spoken MP3. Every
// request is recorded with its headers and body.
class FakeModelProxy {
public:
    using Request = LoopbackHttpServer::Request;
    using Response = LoopbackHttpServer::Response;

    FakeModelProxy();

    // The base address the program's ProxyBaseURL names.
    QUrl baseUrl() const { return m_http.baseUrl(); }
    LoopbackHttpServer& http() { return m_http; }

    // Streamed "/chat" requests (the model turns) are answered with these in order, one a
    // request; after the last it repeats the last.
    void scriptChat(QList<Response> replies);
    // What short, unstreamed "/chat" requests (acknowledgments and the like) are answered with: by
    // default a message with one sentence.
    void setShortReply(Response response);
    // What "/tts" answers (a short MP3 of "Here." by default).
    void setSpeech(Response response);

    // The streamed "/chat" requests, that is the model turns.
    QList<Request> chatRequests() const;
    // The unstreamed ones.
    QList<Request> shortRequests() const;
    QList<Request> speechRequests() const { return m_http.requestsTo(QStringLiteral("/tts")); }

    // Replies, streamed in small pieces with pings between them as the vendor does.
    // A whole unstreamed message with words.
    static Response messageReply(const QString& words);
    // A text answer that ends the turn.
    static Response textReply(const QString& words);
    // Optional words, then one tool call whose input arrives in pieces; the turn waits for its result.
    static Response toolCallReply(const QString& words, const QByteArray& id, const QByteArray& name,
                                  const QJsonObject& input);
    // The proxy fails with status and a JSON error body.
    static Response failure(int status);
    // A stream that starts answering with words and then loses its connection midway.
    static Response cutOffReply(const QString& words);

    // A short real MP3 (22050 Hz, 32 kbit/s) of text spoken by the test voice; empty when the
    // speech tools are missing.
    static QByteArray spokenMp3(const QString& text);

private:
    Response answerChat(const Request& request);
    QList<Request> chatRequestsStreamed(bool streamed) const;

    LoopbackHttpServer m_http;
    mutable QMutex m_mutex;
    QList<Response> m_chatReplies;
    Response m_shortReply = messageReply(QStringLiteral("On it."));
};

} // namespace kolvi::test
