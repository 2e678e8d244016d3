/*
 * Tests a text-to-speech client against a loopback HTTP server, with a fake clock for timeouts.
 * The text clean-up and the request building are called directly; the other tests call speak(),
 * wait for its result and compare both the error and what the server recorded. The server plays
 * the failures: error statuses, slow answers, a redirect, a dropped connection and an oversized
 * error page. No test here reaches playback, so some also check that no audio player was created.
 */
#include "speech/output/ElevenLabsTTSClient.h"
#include "support/TestMediaLibrary.h"

#include "support/FakeClock.h"
#include "support/FinishTask.h"
#include "support/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace kolvi;
using kolvi::test::LoopbackHttpServer;

namespace {

ElevenLabsTTSClient::UserKeySource fixedKey(std::optional<QString> key)
{
    // Copies the key into the closure, so the source can be called again for each speak(). The
    // coroutine has no suspension point and is done with the captured key before the call returns.
    return [key]() -> QCoro::Task<std::optional<QString>> { co_return key; };
}

// A client of a loopback server's "/tts" with a log of its own.
struct Fixture {
    explicit Fixture(std::optional<QString> key = std::nullopt)
        : log(folder.path(), clock)
        , client(server.url(QStringLiteral("/tts")).toString(), fixedKey(std::move(key)), log, clock,
                 test::mediaLibrary())
    {
    }
    // The order of these members matters: log is built from folder and clock, and client from
    // server, log and clock. Members are initialised in declaration order, whatever the
    // constructor's list says.
    QTemporaryDir folder;
    test::FakeClock clock;
    LoopbackHttpServer server;
    YorbDebugLog log;
    ElevenLabsTTSClient client;
};

// Answers "/tts" with response and, once a request has arrived, runs then on the test's thread.
void answerThen(LoopbackHttpServer& server, const LoopbackHttpServer::Response& response, std::function<void()> then)
{
    // Both values are captured by copy because the route outlives this call. Tying then to the
    // request's arrival, not to a timer, makes it hit a call that is already under way.
    server.route("POST", QStringLiteral("/tts"), [response, then](const LoopbackHttpServer::Request&) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), then, Qt::QueuedConnection);
        return response;
    });
}

} // namespace

TEST(ElevenLabsTTSClient, CleansMarkdownAndEmojiForSpeech)
{
    struct Case {
        const char* input;
        const char* expected;
    };
    // A marker counts only in its proper form: "#" and "-" need a space after them, and seven "#"
    // are no heading. A link shrinks to its label. Removing an emoji takes its joiners along, and
    // the two spaces left around it become one, as in "family gone". Runs of spaces and tabs
    // collapse while line breaks stay. When nothing would be left, the input comes back, trimmed,
    // with its emoji.
    const Case cases[] = {
        {"**Bold** [docs](https://example.com/x) \U0001F44B", "Bold docs"},
        {"# Title\nbody", "Title\nbody"},
        {"  - item one\n  - item two", "item one\nitem two"},
        {"#hashtag stays", "#hashtag stays"},
        {"> quoted", "quoted"},
        {"###### deep\n####### seven", "deep\n####### seven"},
        {"\u2022 bullet\n* star\n-dash", "bullet\nstar\n-dash"},
        {"1. numbered and *single* _marks_ stay", "1. numbered and *single* _marks_ stay"},
        {"__under__ and `code`", "under and code"},
        {"family \U0001F468\u200D\U0001F469\u200D\U0001F467 gone", "family gone"},
        {"heart \u2764\uFE0F kept", "heart \u2764 kept"},
        {"\U0001F44D", "\U0001F44D"}, // nothing left: the text as given
        {"  \U0001F44D\U0001F3FD \n", "\U0001F44D\U0001F3FD"},
        {"tabs\t\tand   spaces\n\nlines", "tabs and spaces\n\nlines"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ElevenLabsTTSClient::cleanTextForSpeech(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << c.input;
}

TEST(ElevenLabsTTSClient, SendsTheCleanedTextWithItsHeadersAndReportsServerErrors)
{
    struct Case {
        const char* name;
        std::optional<QString> key;
        QByteArray expectedKeyHeader; // empty: none
        int status;
        QByteArray body;
        QString description;
    };
    // The error text quotes the server's body after the status. The bytes ff fe are not valid
    // UTF-8, so that body can't be quoted and "Unknown error" takes its place.
    const Case cases[] = {
        {"user key", QStringLiteral("k-123"), "k-123", 500, "boom", QStringLiteral("TTS API error (500): boom")},
        {"empty key", QString(), {}, 401, "bad key", QStringLiteral("TTS API error (401): bad key")},
        {"no key",
         std::nullopt,
         {},
         404,
         QByteArray("\xff\xfe", 2),
         QStringLiteral("TTS API error (404): Unknown error")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so the single recorded request below belongs to this call.
        Fixture f(c.key);
        f.server.route("POST", QStringLiteral("/tts"), LoopbackHttpServer::Response::text(c.status, c.body));

        const auto result = test::finish(f.client.speak(QStringLiteral("**Hi** there \U0001F44B")));
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error(), Error::plain(QStringLiteral("ElevenLabsTTS"), c.status, c.description));
        EXPECT_FALSE(f.client.hasAudioPlayer());

        const auto requests = f.server.requestsTo(QStringLiteral("/tts"));
        ASSERT_EQ(requests.size(), 1);
        const auto& request = requests[0];
        EXPECT_EQ(request.method, QByteArray("POST"));
        EXPECT_EQ(request.header("content-type"), QByteArray("application/json"));
        EXPECT_EQ(request.header("accept"), QByteArray("audio/mpeg"));
        EXPECT_EQ(request.header("x-user-elevenlabs-key"), c.expectedKeyHeader);
        // Comparing values can't tell an absent header from one sent without a value, so presence
        // is checked separately.
        EXPECT_EQ(request.headers.contains("x-user-elevenlabs-key"), !c.expectedKeyHeader.isEmpty());
        EXPECT_FALSE(request.headers.contains("authorization"));
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        // Whole objects are compared, so an extra or renamed field fails as well as a wrong value.
        // The text arrives without its asterisks and emoji.
        EXPECT_EQ(body,
                  (QJsonObject{{"text", "Hi there"},
                               {"model_id", "eleven_v3_conversational"},
                               {"output_format", "mp3_22050_32"},
                               {"voice_settings", QJsonObject{{"stability", 0.5}, {"speed", 0.95}}}}));
    }
}

TEST(ElevenLabsTTSClient, TheUserKeyTravelsOnlyOverHttpsOrToLoopback)
{
    test::FakeClock clock;
    QTemporaryDir folder;
    YorbDebugLog log(folder.path(), clock);
    struct Case {
        const char* url;
        bool carriesKey;
    };
    // Plain http is accepted for the loopback address, where the traffic stays on the machine; the
    // same scheme to another host must drop the key.
    const Case cases[] = {
        {"https://proxy.example.com/tts", true},
        {"http://127.0.0.1:8080/tts", true},
        {"http://proxy.example.com/tts", false},
    };
    for (const Case& c : cases) {
        const ElevenLabsTTSClient client(QString::fromUtf8(c.url), fixedKey(QStringLiteral("k")), log, clock,
                                         test::mediaLibrary());
        // Builds the request without sending it, so the hosts in the table are not contacted.
        const HttpRequest request = client.makeRequest(QStringLiteral("k"));
        EXPECT_EQ(request.hasRawHeader(ElevenLabsTTSClient::userKeyHeader), c.carriesKey) << c.url;
        EXPECT_EQ(request.url, QUrl(QString::fromUtf8(c.url)));
    }
}

TEST(ElevenLabsTTSClient, CancellationTimeoutAndBadAddressesEndTheCallWithoutPlaying)
{
    {
        Fixture f;
        LoopbackHttpServer::Response slow = LoopbackHttpServer::Response::text(200, "late");
        // Holds the answer back long enough for the cancellation, queued when the request arrives,
        // to come first.
        slow.delayMs = 3000;
        const CancelTokenPtr cancel = CancelToken::create();
        answerThen(f.server, slow, [cancel] { cancel->cancel(); });
        const auto result = test::finish(f.client.speak(QStringLiteral("hello"), cancel));
        EXPECT_TRUE(result.isCancelled());
        EXPECT_FALSE(f.client.hasAudioPlayer());
    }
    {
        Fixture f;
        LoopbackHttpServer::Response slow = LoopbackHttpServer::Response::text(200, "late");
        slow.delayMs = 5000;
        // Moves the fake clock by the full timeout once the request is in, so the call times out
        // without real waiting. The real 5 second delay keeps the answer from winning.
        answerThen(f.server, slow, [&clock = f.clock] { clock.advance(ElevenLabsTTSClient::requestTimeout); });
        const auto result = test::finish(f.client.speak(QStringLiteral("hello")));
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error(), HttpClient::timedOut());
    }
    {
        test::FakeClock clock;
        QTemporaryDir folder;
        YorbDebugLog log(folder.path(), clock);
        ElevenLabsTTSClient client(QStringLiteral("not a url"), fixedKey(std::nullopt), log, clock,
                                   test::mediaLibrary());
        const auto result = test::finish(client.speak(QStringLiteral("hello")));
        ASSERT_TRUE(result.isFailure());
        // An unusable address is reported under the client's own domain, unlike the dropped
        // connection in the next test, which has the network domain.
        EXPECT_EQ(result.error().domain, QStringLiteral("ElevenLabsTTS"));
    }
}

TEST(ElevenLabsTTSClient, TheKeyStaysWithItsOriginAndEachCallIsSentOnce)
{
    Fixture f(QStringLiteral("k-123"));
    LoopbackHttpServer elsewhere;
    elsewhere.route("POST", QStringLiteral("/tts"), LoopbackHttpServer::Response::text(200, "audio", "audio/mpeg"));
    // A 307 asks the client to repeat the POST with the same body at the new address. The other
    // server would answer 200, so a client that followed would show up both in the result and in
    // that server's requests.
    LoopbackHttpServer::Response moved = LoopbackHttpServer::Response::text(307, {});
    moved.headers.append({"Location", elsewhere.url(QStringLiteral("/tts")).toEncoded()});
    f.server.route("POST", QStringLiteral("/tts"), moved);
    const auto redirected = test::finish(f.client.speak(QStringLiteral("hello")));
    ASSERT_TRUE(redirected.isFailure());
    EXPECT_EQ(redirected.error().code, HttpClient::redirectRefused);
    EXPECT_TRUE(elsewhere.requests().isEmpty());

    LoopbackHttpServer::Response dropped;
    dropped.dropConnection = true;
    f.server.route("POST", QStringLiteral("/tts"), dropped);
    // Forgets the redirected call, so the count of 1 below covers the dropped call alone.
    f.server.clearRequests();
    const auto failed = test::finish(f.client.speak(QStringLiteral("hello")));
    ASSERT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.error().domain, ElevenLabsTTSError::networkDomain);
    // A second send would be on record already: the server records a request before it drops the
    // connection, and the client fails only once it has given up.
    EXPECT_EQ(f.server.requestsTo(QStringLiteral("/tts")).size(), 1);

    // An error page is read only in part, and its description quotes a short excerpt.
    f.server.route("POST", QStringLiteral("/tts"), LoopbackHttpServer::Response::text(502, QByteArray(500'000, 'x')));
    const auto page = test::finish(f.client.speak(QStringLiteral("hello")));
    ASSERT_TRUE(page.isFailure());
    EXPECT_EQ(page.error().code, 502);
    // The body has 500,000 characters, so a description under 400 can hold only a small piece of
    // it besides the status text.
    EXPECT_LT(page.error().description.size(), 400);
}
