#include "platform/HttpClient.h"

#include "support/FakeClock.h"
#include "support/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kolvi;
using kolvi::test::LoopbackHttpServer;

namespace {

using Response = LoopbackHttpServer::Response;

// A request whose result arrives while the test goes on.
struct Pending {
    std::shared_ptr<std::optional<Result<HttpResponse>>> result =
        std::make_shared<std::optional<Result<HttpResponse>>>();

    explicit Pending(QCoro::Task<Result<HttpResponse>> task)
    {
        [](QCoro::Task<Result<HttpResponse>> task, auto out) -> QCoro::Task<void> {
            *out = co_await std::move(task);
        }(std::move(task), result);
    }
    // Waits (on the event loop) for the result.
    const Result<HttpResponse>& get()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return result->has_value(); }, 15'000));
        return **result;
    }
};

struct HttpClientTest : ::testing::Test {
    LoopbackHttpServer server;
    test::FakeClock clock;
    HttpClient client{clock};

    HttpRequest post(const QString& path, QByteArray body = "{}")
    {
        HttpRequest request("POST", server.url(path));
        request.setHeader("Content-Type", "application/json");
        request.setCredential("Authorization", "Bearer secret-token");
        request.body = std::move(body);
        return request;
    }

    void waitForRequest(const QString& path)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requestsTo(path).isEmpty(); }, 10'000));
    }
};

Response redirectTo(const QUrl& target, int status = 307)
{
    Response response = Response::text(status, {});
    response.headers.append({"Location", target.toEncoded()});
    return response;
}

// The process's resident memory and its peak since the last reset, from the kernel's own count:
// no sampling can miss a short peak.
struct ResidentMemory {
    static qint64 kilobytes(const QByteArray& field)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith(field + ':'))
                return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
        }
        return -1;
    }
    static qint64 now() { return kilobytes("VmRSS") * 1024; }
    static qint64 peak() { return kilobytes("VmHWM") * 1024; }
    // Starts a new peak at the present level.
    static bool resetPeak()
    {
        QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
        return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
    }
};

// TCP_NODELAY of each of this process's connections to port, in descriptor order.
std::vector<int> noDelayOfConnectionsTo(quint16 port)
{
    std::vector<int> found;
    for (int fd = 0; fd < 1024; ++fd) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.ss_family != AF_INET)
            continue;
        if (ntohs(reinterpret_cast<const sockaddr_in&>(peer).sin_port) != port)
            continue;
        int value = -1;
        length = sizeof value;
        getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &length);
        found.push_back(value);
    }
    return found;
}

// Qt's own warnings while it lives, on top of whatever handler was there.
class QtWarnings {
public:
    QtWarnings() { s_current = this, m_previous = qInstallMessageHandler(keep); }
    ~QtWarnings()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;
    const QStringList& texts() const { return m_texts; }

private:
    static void keep(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            s_current->m_texts.append(text);
        s_current->m_previous(type, context, text);
    }
    static inline QtWarnings* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_texts;
};

// Runs act once a network reply has reported its failure and before Qt ends the reply, and lets
// what act queued for the reply run first: as a deadline or a cancel that comes due while the
// failure arrives does, on a busy machine.
class BetweenFailureAndEnd : public QObject {
public:
    explicit BetweenFailureAndEnd(std::function<void()> act) : m_act(std::move(act))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* reply = qobject_cast<QNetworkReply*>(watched);
        if (m_act && reply && event->type() == QEvent::MetaCall && reply->error() != QNetworkReply::NoError
            && !reply->isFinished()) {
            std::exchange(m_act, {})();
            QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_act;
};

// Every network reply that gets an event, until each is destroyed.
class RepliesInFlight : public QObject {
public:
    RepliesInFlight() { QCoreApplication::instance()->installEventFilter(this); }
    bool allGone() const
    {
        return std::all_of(m_replies.begin(), m_replies.end(), [](const QPointer<QObject>& reply) { return !reply; });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (qobject_cast<QNetworkReply*>(watched) && !m_replies.contains(watched))
            m_replies.append(watched);
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QPointer<QObject>> m_replies;
};

} // namespace

TEST_F(HttpClientTest, SendsTheRequestAsBuiltAndReadsAnyStatusAsAnAnswer)
{
    server.route("POST", "/ok", Response::json(200, R"({"ok":true})"));
    server.route("POST", "/bad", Response::json(422, R"({"msg":"no"})"));
    server.route("POST", "/invalid", Response::json(400, R"({"msg":"bad request"})"));
    const auto ok = Pending(client.send(post("/ok", R"({"a":1})"))).get();
    ASSERT_TRUE(ok.isSuccess());
    EXPECT_EQ(ok.value().status, 200);
    EXPECT_EQ(ok.value().body, QByteArray(R"({"ok":true})"));
    const auto request = server.requestsTo("/ok").value(0);
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.header("authorization"), QByteArray("Bearer secret-token"));
    EXPECT_EQ(request.header("content-type"), QByteArray("application/json"));
    EXPECT_EQ(request.body, QByteArray(R"({"a":1})"));

    const auto bad = Pending(client.send(post("/bad"))).get();
    ASSERT_TRUE(bad.isSuccess());
    EXPECT_FALSE(bad.value().isSuccess());
    EXPECT_EQ(bad.value().status, 422);
    EXPECT_EQ(bad.value().body, QByteArray(R"({"msg":"no"})"));

    // Qt reports a 400 as an error of its own; it is still the service's answer.
    const auto invalid = Pending(client.send(post("/invalid"))).get();
    ASSERT_TRUE(invalid.isSuccess());
    EXPECT_EQ(invalid.value().status, 400);
}

// A service's Retry-After in each form it may take: seconds from the answer, or an HTTP date in
// any of its three forms; anything else says nothing.
TEST_F(HttpClientTest, AnAnswersRetryAfterIsReadInEachOfItsForms)
{
    const QDateTime now(QDate(2026, 12, 7), QTime(9, 0), QTimeZone::utc());
    const QDateTime date(QDate(2026, 12, 7), QTime(9, 0, 20), QTimeZone::utc());
    struct Case {
        QByteArray header;
        std::optional<QDateTime> at;
    };
    const Case cases[] = {
        {"120", now.addSecs(120)},
        {"0", now},
        {"Mon, 07 Dec 2026 09:00:20 GMT", date},
        {"Monday, 07-Dec-26 09:00:20 GMT", date},
        {"Mon Dec  7 09:00:20 2026", date},
        {"-5", std::nullopt},
        {"1.5", std::nullopt},
        {"soon", std::nullopt},
        {"Mon, 07 Dec 2026 09:00:20 CET", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        Response busy = Response::json(429, R"({"msg":"slow down"})");
        if (!c.header.isEmpty())
            busy.headers.append({"Retry-After", c.header});
        server.route("POST", "/busy", busy);
        const auto reply = Pending(client.send(post("/busy"))).get();
        ASSERT_TRUE(reply.isSuccess());
        EXPECT_EQ(reply.value().status, 429);
        EXPECT_EQ(reply.value().retryAt(now), c.at);
    }
}

TEST_F(HttpClientTest, EveryRequestGoesOutOnceEvenWhenThePeerDropsTheConnection)
{
    // Qt sends a request again on its own when the peer closes the connection after reading it,
    // above all on a connection an earlier request left open.
    Response open = Response::text(200, "ok");
    open.keepAlive = true;
    server.route("GET", "/open", open);
    Response dropped;
    dropped.dropConnection = true;
    Response hungUp;
    hungUp.hangUp = true;
    struct Case {
        const char* name;
        QByteArray method;
        QByteArray body;
    };
    const Case cases[] = {{"post with a body", "POST", "{\"turn\":1}"},
                          {"post without a body", "POST", {}},
                          {"get", "GET", {}},
                          {"head", "HEAD", {}},
                          {"delete", "DELETE", {}}};
    for (const auto& [how, peer] : {std::pair{"dropped", dropped}, std::pair{"hung up", hungUp}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + how);
            server.route(c.method, "/drop", peer);
            ASSERT_TRUE(Pending(client.send(HttpRequest("GET", server.url("/open")))).get().isSuccess());
            server.clearRequests();
            HttpRequest request(c.method, server.url("/drop"));
            request.body = c.body;
            const auto result = Pending(client.send(request)).get();
            ASSERT_TRUE(result.isFailure());
            EXPECT_EQ(result.error().domain, HttpClient::transportDomain);
            EXPECT_EQ(result.error().code, int(QNetworkReply::RemoteHostClosedError));
            EXPECT_EQ(result.error().description,
                      server.baseUrl().authority() + " closed the connection without answering.");
            // A second send would have reached the server before the failure reached the caller.
            EXPECT_EQ(server.requestsTo("/drop").size(), 1);
        }
    }
}

TEST_F(HttpClientTest, ARequestOnAReusedConnectionIsSentWithoutDelay)
{
    // Qt writes a request's head and body apart; with Nagle's algorithm on, the body's tail would
    // wait for the peer's delayed acknowledgment of the head.
    server.route("HEAD", "/warm", Response::text(200, {}));
    Response answer = Response::json(200, "{}");
    answer.keepAlive = true;
    server.route("POST", "/chat", answer);
    HttpRequest warmUp("HEAD", server.url(QStringLiteral("/warm")));
    ASSERT_TRUE(Pending(client.send(warmUp)).get().isSuccess());
    ASSERT_TRUE(Pending(client.send(post("/chat", QByteArray(200'000, 'x')))).get().isSuccess());
    EXPECT_EQ(server.requestsTo("/chat").value(0).body.size(), 200'000);
    const std::vector<int> connections = noDelayOfConnectionsTo(server.url({}).port());
    ASSERT_FALSE(connections.empty());
    EXPECT_TRUE(std::all_of(connections.begin(), connections.end(), [](int value) { return value == 1; }));
}

TEST_F(HttpClientTest, AHeadRequestEndsWithItsHeaders)
{
    Response head = Response::text(200, "a body a HEAD answer only announces");
    head.headers.append({QByteArray("X-Answer"), QByteArray("yes")});
    server.route("HEAD", "/", head);
    const auto answered = Pending(client.send(HttpRequest("HEAD", server.url("/")))).get();
    ASSERT_TRUE(answered.isSuccess());
    EXPECT_EQ(answered.value().status, 200);
    EXPECT_TRUE(answered.value().body.isEmpty());
    EXPECT_EQ(server.requestsTo("/").size(), 1);
}

// A peer that closes the connection as soon as it has answered, as an HTTP/1.0 server does: Qt's
// network thread fails the reply for the body it still expected (the one a HEAD's answer only
// announces, or the rest of an error body read only in part), while the request has already ended
// with the answer. Qt's failure is the reply's only one.
TEST_F(HttpClientTest, AnAnswerCutShortByTheConnectionsCloseEndsWithoutFailingTheReplyTwice)
{
    Response unsupported = Response::text(501, "Unsupported method ('HEAD')");
    unsupported.closesAfterHead = true;
    server.route("HEAD", "/", unsupported);
    server.route("POST", "/error", Response::text(500, QByteArray(300'000, 'e')));
    HttpRequest failing = post("/error");
    failing.errorBodyLimit = 1000;
    const std::pair<HttpRequest, int> answered[] = {{HttpRequest("HEAD", server.url("/")), 501}, {failing, 500}};
    QtWarnings warnings;
    RepliesInFlight replies;
    for (int round = 0; round < 20; ++round) {
        for (const auto& [request, status] : answered) {
            const auto answer = Pending(client.send(request)).get();
            ASSERT_TRUE(answer.isSuccess());
            EXPECT_EQ(answer.value().status, status);
        }
    }
    // Once every reply is gone, nothing more can reach one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return replies.allGone(); }, 15'000));
    EXPECT_TRUE(warnings.texts().isEmpty()) << warnings.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(HttpClientTest, TheOverallDeadlineRunsOnTheClock)
{
    // A service that trickles its answer: each piece comes in time, the whole doesn't.
    Response trickle = Response::text(200, "a");
    trickle.chunks = {{50, "b"}, {60'000, "c"}};
    server.route("POST", "/slow", trickle);
    HttpRequest request = post("/slow");
    request.deadline = std::chrono::seconds(20);
    Pending pending(client.send(request));
    waitForRequest("/slow");
    clock.advance(std::chrono::seconds(19));
    EXPECT_EQ(clock.pendingCount(), 1); // the deadline, still to come
    EXPECT_FALSE(pending.result->has_value());
    clock.advance(std::chrono::seconds(1));
    const auto& result = pending.get();
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.error(), HttpClient::timedOut());
    EXPECT_EQ(result.error().description, QStringLiteral("The service didn't answer in time."));
}

TEST_F(HttpClientTest, BodiesAreReadOnlyUpToTheirLimit)
{
    server.route("POST", "/big", Response::text(200, QByteArray(300'000, 'x')));
    server.route("POST", "/bigerror", Response::text(500, QByteArray(300'000, 'e')));
    Response streamedBig = Response::text(200, {});
    streamedBig.chunks = {{0, QByteArray(60'000, 'y')}, {10, QByteArray(60'000, 'y')}};
    server.route("POST", "/bigstream", streamedBig);

    HttpRequest big = post("/big");
    big.bodyLimit = 100'000;
    const auto tooLarge = Pending(client.send(big)).get();
    ASSERT_TRUE(tooLarge.isFailure());
    EXPECT_EQ(tooLarge.error().domain, HttpClient::domain);
    EXPECT_EQ(tooLarge.error().code, HttpClient::bodyTooLarge);
    EXPECT_EQ(tooLarge.error().description,
              server.baseUrl().authority() + " sent an answer larger than the 97 KB it may have; it was not read.");

    // An unsuccessful answer's body is cut: its status still tells what happened.
    HttpRequest bigError = post("/bigerror");
    bigError.errorBodyLimit = 1000;
    const auto cut = Pending(client.send(bigError)).get();
    ASSERT_TRUE(cut.isSuccess());
    EXPECT_EQ(cut.value().status, 500);
    EXPECT_TRUE(cut.value().bodyCut);
    EXPECT_EQ(cut.value().body, QByteArray(1000, 'e'));

    HttpRequest bigStream = post("/bigstream");
    bigStream.bodyLimit = 100'000;
    qsizetype streamed = 0;
    const auto streamTooLarge = Pending(client.stream(bigStream, [&streamed](QByteArrayView piece) {
                                    streamed += piece.size();
                                    return false;
                                })).get();
    ASSERT_TRUE(streamTooLarge.isFailure());
    EXPECT_EQ(streamTooLarge.error().code, HttpClient::bodyTooLarge);
    EXPECT_LE(streamed, 100'000);
}

TEST_F(HttpClientTest, AnEndlessBodyIsNotReadPastItsLimit)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "freed memory stays in the address sanitizer's quarantine: resident memory shows nothing here";
#endif
    constexpr qsizetype limit = 16 * 1024 * 1024;
    // Room for what is in flight when the limit is reached: Qt's and the socket's buffers, and what
    // Qt's network thread reads at loopback speed before the bound on its read-ahead reaches it,
    // which on a busy machine has measured 11 MB. Reading without a bound would go to 512 MB.
    constexpr qint64 slack = 16 * 1024 * 1024;
    server.route("POST", "/warm", Response::json(200, "{}"));
    ASSERT_TRUE(Pending(client.send(post("/warm"))).get().isSuccess());
    const qint64 start = ResidentMemory::now();
    // Without a bound the test would fill the machine's memory: the server stops well past it.
    const auto withinReason = [start] { return ResidentMemory::now() - start < 512 * 1024 * 1024; };
    const QByteArray block(64 * 1024, 'x');
    server.route("POST", "/moved", redirectTo(server.url("/endless")));
    struct Case {
        const char* name;
        QString path;
        int status;
        bool streamed;
        qint64 growthBound;
    };
    const Case cases[] = {{"read whole", "/endless", 200, false, limit + slack},
                          {"streamed", "/endless", 200, true, slack},
                          {"unsuccessful", "/endless", 500, false, slack},
                          {"after a redirect", "/moved", 200, false, limit + slack}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Response endless = Response::text(c.status, block);
        endless.repeatBodyWhile = withinReason;
        server.route("POST", "/endless", endless);
        HttpRequest request = post(c.path);
        request.bodyLimit = limit;
        ASSERT_TRUE(ResidentMemory::resetPeak());
        const qint64 before = ResidentMemory::now();
        const auto result = c.streamed ? Pending(client.stream(request, [](QByteArrayView) { return false; })).get()
                                       : Pending(client.send(request)).get();
        const qint64 growth = ResidentMemory::peak() - before;
        EXPECT_LE(growth, c.growthBound) << "grew by " << growth / (1024 * 1024) << " MB";
        if (c.status == 200) {
            ASSERT_TRUE(result.isFailure());
            EXPECT_EQ(result.error().code, HttpClient::bodyTooLarge);
        } else {
            ASSERT_TRUE(result.isSuccess());
            EXPECT_TRUE(result.value().bodyCut);
        }
    }
}

TEST_F(HttpClientTest, ACancelledRequestEndsAsCancelled)
{
    Response slow = Response::text(200, "late");
    slow.delayMs = 5000;
    server.route("POST", "/slow", slow);

    const CancelTokenPtr early = CancelToken::create();
    early->cancel();
    EXPECT_TRUE(Pending(client.send(post("/slow"), early)).get().isCancelled());
    EXPECT_TRUE(server.requestsTo("/slow").isEmpty());

    const CancelTokenPtr cancel = CancelToken::create();
    Pending pending(client.send(post("/slow"), cancel));
    waitForRequest("/slow");
    cancel->cancel();
    EXPECT_TRUE(pending.get().isCancelled());
}

TEST_F(HttpClientTest, ACompleteStreamEndsWhileThePeerKeepsTheConnectionOpen)
{
    Response open = Response::text(200, {}, "text/event-stream");
    open.chunks = {{0, "data: one\n\n"}, {20, "data: message_stop\n\n"}, {600'000, "data: never\n\n"}};
    server.route("POST", "/stream", open);
    QByteArray received;
    const auto result = Pending(client.stream(post("/stream"), [&received](QByteArrayView piece) {
                            received += piece.toByteArray();
                            return received.contains("message_stop");
                        })).get();
    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(result.value().status, 200);
    EXPECT_EQ(received, QByteArray("data: one\n\ndata: message_stop\n\n"));
}

TEST_F(HttpClientTest, CredentialsNeverLeaveTheirOrigin)
{
    LoopbackHttpServer elsewhere; // another port: another origin
    elsewhere.route("POST", "/landing", Response::json(200, "{}"));
    elsewhere.route("GET", "/feed", Response::json(200, R"({"version":"2"})"));
    server.route("POST", "/moved", redirectTo(elsewhere.url("/landing")));
    server.route("POST", "/here", Response::json(200, R"({"here":true})"));
    server.route("POST", "/moved-here", redirectTo(server.url("/here")));
    server.route("GET", "/feed", redirectTo(elsewhere.url("/feed"), 302));

    const auto refused = Pending(client.send(post("/moved"))).get();
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.error().code, HttpClient::redirectRefused);
    // A followed redirect would have been answered there before this answer came.
    EXPECT_TRUE(elsewhere.requests().isEmpty());

    // Even a request that may follow redirects elsewhere doesn't when it carries a credential.
    HttpRequest credentialed = post("/moved");
    credentialed.redirects = HttpRequest::Redirects::anywhereWithoutCredentials;
    EXPECT_TRUE(Pending(client.send(credentialed)).get().isFailure());
    EXPECT_TRUE(elsewhere.requests().isEmpty());

    // Within the origin a redirect is followed, the credential with it.
    const auto followed = Pending(client.send(post("/moved-here"))).get();
    ASSERT_TRUE(followed.isSuccess());
    EXPECT_EQ(followed.value().body, QByteArray(R"({"here":true})"));
    EXPECT_EQ(server.requestsTo("/here").value(0).header("authorization"), QByteArray("Bearer secret-token"));

    HttpRequest feed("GET", server.url("/feed"));
    feed.redirects = HttpRequest::Redirects::anywhereWithoutCredentials;
    const auto fetched = Pending(client.send(feed)).get();
    ASSERT_TRUE(fetched.isSuccess());
    EXPECT_EQ(fetched.value().body, QByteArray(R"({"version":"2"})"));
}

TEST_F(HttpClientTest, FailuresReadAsAPersonWouldWriteThem)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    const QString place = QStringLiteral("127.0.0.1:%1").arg(port);
    HttpRequest refused("GET", QUrl(QStringLiteral("http://%1/x").arg(place)));
    const auto result = Pending(client.send(refused)).get();
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.error(),
              Error::described(
                  HttpClient::transportDomain, int(QNetworkReply::ConnectionRefusedError),
                  place + " refused the connection. The service may not be running, or the address may be wrong."));

    HttpRequest insecure("POST", QUrl("http://10.255.255.1/x"));
    insecure.setCredential("Authorization", "Bearer t");
    const auto notSent = Pending(client.send(insecure)).get();
    ASSERT_TRUE(notSent.isFailure());
    EXPECT_EQ(notSent.error().code, HttpClient::insecureAddress);
}

// A program whose network library can't be opened says so once and fails every request with the reason.
TEST_F(HttpClientTest, WithoutTheNetworkLibraryEveryRequestFailsWithTheReason)
{
    server.route("POST", "/ok", Response::json(200, "{}"));
    QStringList console;
    NetworkLibrary missing(QStringLiteral("/nonexistent/kolvi-network.so"),
                           [&](const QString& line) { console << line; });
    HttpClient offline(clock, missing);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto result = Pending(offline.send(post("/ok"))).get();
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error().domain, HttpClient::domain);
        EXPECT_EQ(result.error().code, HttpClient::networkUnavailable);
        EXPECT_TRUE(result.error().description.contains(missing.loadError()))
            << result.error().description.toStdString();
    }
    EXPECT_TRUE(missing.loadError().contains(QLatin1String("No such file")));
    EXPECT_EQ(console.size(), 1);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(Pending(client.send(post("/ok"))).get().isSuccess());
}

TEST_F(HttpClientTest, ADeadlineOrCancelComingDueAsTheConnectionFailsEndsTheRequestOnce)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/x").arg(closed.serverPort()));
    closed.close();
    const Error refused = HttpClient::transportError(QNetworkReply::ConnectionRefusedError, url);
    for (const bool byDeadline : {true, false}) {
        SCOPED_TRACE(byDeadline ? "deadline" : "cancel");
        HttpRequest request("POST", url);
        request.deadline = std::chrono::seconds(10);
        const CancelTokenPtr cancel = CancelToken::create();
        QtWarnings warnings;
        BetweenFailureAndEnd failing([&] {
            if (byDeadline)
                clock.advance(request.deadline);
            else
                cancel->cancel();
        });
        const auto result = Pending(client.send(request, cancel)).get();
        // The failure came first: it is what ended the request.
        if (byDeadline) {
            ASSERT_TRUE(result.isFailure());
            EXPECT_EQ(result.error(), refused);
        } else {
            EXPECT_TRUE(result.isCancelled());
        }
        QTest::qWait(0);
        EXPECT_EQ(warnings.texts(), QStringList());
    }
}
