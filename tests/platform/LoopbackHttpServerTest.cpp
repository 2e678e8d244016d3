/*
 * Sends real requests through Qt's network client to the loopback server and checks both sides of
 * the exchange: what the client receives for a known and an unknown path, and what the server
 * recorded of the request it got.
 */
#include "support/LoopbackHttpServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <gtest/gtest.h>

using kolvi::test::LoopbackHttpServer;

TEST(LoopbackHttpServer, AnswersRoutesStreamsChunksAndRecordsRequests)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Response streamed = LoopbackHttpServer::Response::text(200, "a", "text/event-stream");
    // The body "a" goes first and the chunks follow in list order, so the client has to end up
    // with "abc".
    streamed.chunks = {{20, "b"}, {20, "c"}};
    server.route("POST", QStringLiteral("/chat"), streamed);

    QNetworkAccessManager manager;
    // The route was registered without a query, so this also checks that "?x=1" doesn't keep
    // "/chat" from matching.
    QNetworkRequest request(server.url(QStringLiteral("/chat?x=1")));
    request.setRawHeader("Authorization", "Bearer t");
    QNetworkReply* reply = manager.post(request, QByteArray("{}"));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(reply->readAll(), QByteArray("abc"));
    reply->deleteLater();

    const auto recorded = server.requestsTo(QStringLiteral("/chat"));
    ASSERT_EQ(recorded.size(), 1);
    // Sent as "Authorization" and looked up in lower case: header names don't depend on case.
    EXPECT_EQ(recorded[0].header("authorization"), QByteArray("Bearer t"));
    EXPECT_EQ(recorded[0].query.queryItemValue(QStringLiteral("x")), QStringLiteral("1"));
    EXPECT_EQ(recorded[0].body, QByteArray("{}"));

    QNetworkReply* missing = manager.get(QNetworkRequest(server.url(QStringLiteral("/nope"))));
    QSignalSpy missingDone(missing, &QNetworkReply::finished);
    ASSERT_TRUE(missingDone.wait(5000));
    EXPECT_EQ(missing->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    missing->deleteLater();
}
