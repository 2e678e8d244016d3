/*
 * Sends analytics events through AnalyticsClient to a loopback HTTP server and checks what arrives
 * there. An event goes from capture() or a track function into the client's current batch, which
 * leaves as one POST to /batch/ when the flush delay has passed, when it is full or when flush()
 * is called. The HTTP exchange is real and needs the Qt event loop, while the delays run on a fake
 * clock that moves only when a test advances it. The fixture points the config folder at a
 * temporary one, because the anonymous id is kept in the settings.
 */
#include "core/AnalyticsClient.h"
#include "core/AnalyticsEvents.h"
#include "core/Settings.h"
#include "platform/AppConfig.h"
#include "platform/AppSettings.h"
#include "support/FakeClock.h"
#include "support/LoopbackHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

const QString projectKey = QStringLiteral("phc_test_key");

struct AnalyticsFixture : ::testing::Test {
    QTemporaryDir config;
    // Read while the fixture is built, before SetUp overwrites the variable. TearDown puts it
    // back, so later tests in the same process don't see the temporary folder.
    QByteArray savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    test::LoopbackHttpServer server;
    test::FakeClock clock;
    // Built in SetUp and not here, so that the config folder is already the temporary one. Being
    // the last member, it goes before the server and the clock it uses.
    std::unique_ptr<AnalyticsClient> client;

    void SetUp() override
    {
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        server.route("POST", QStringLiteral("/batch/"),
                     test::LoopbackHttpServer::Response::json(200, "{\"status\":1}"));
        client = std::make_unique<AnalyticsClient>(clock);
        // The host is given with a slash at its end, and the requests are still looked for under
        // /batch/.
        client->setup(projectKey, server.baseUrl().toString() + QLatin1Char('/'));
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", savedConfigHome); }

    // The batches received so far, once there are count of them.
    QList<QJsonObject> batches(qsizetype count)
    {
        // A time-out is reported but doesn't end the test, and the list is then shorter than
        // count. It can also be longer, if more requests have come in. Callers check the size
        // before they index.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return server.requestsTo(QStringLiteral("/batch/")).size() >= count; }, 5000));
        QList<QJsonObject> bodies;
        for (const auto& request : server.requestsTo(QStringLiteral("/batch/")))
            bodies.append(QJsonDocument::fromJson(request.body).object());
        return bodies;
    }

    // Waits until the client is done with every batch: each one holds its deadline on the clock
    // until its exchange (a redirect or a second send included) is over.
    void waitUntilSent()
    {
        // Meant for use after flush(): the flush delay runs on this clock too, and nothing here
        // advances it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return clock.pendingCount() == 0; }, 5000));
    }

    static QStringList eventNames(const QJsonObject& batch)
    {
        QStringList names;
        for (const QJsonValue& event : batch.value(QStringLiteral("batch")).toArray())
            names.append(event[QStringLiteral("event")].toString());
        return names;
    }
};

TEST_F(AnalyticsFixture, EventsAreBatchedWithTheirProperties)
{
    // The app_version expected further down, 9.8.7, comes from this variable by way of
    // takeEnvironment.
    qputenv("KOLVI_Version", "9.8.7");
    AppConfig::takeEnvironment(); // as the program does at start
    trackAppOpened(*client);
    AppConfig::takeEnvironment();
    trackElementPointed(QStringLiteral("Save button"), *client);
    // No label at all is reported as "unknown", while an empty label stays empty.
    trackElementPointed(std::nullopt, *client);
    trackElementPointed(QString(), *client);
    // The accent belongs to its e and the skin tone to its thumb, so h, é, l, l, o and the thumb
    // make 6.
    trackAIResponseReceived(QStringLiteral("he\u0301llo👍🏽"), *client); // 6 characters, 9 UTF-16 units
    trackAIResponseReceived(QString(), *client);
    trackResponseError(QStringLiteral("The request timed out."), *client);
    trackTTSError(QStringLiteral("Speech failed: 502"), *client);
    trackError(QStringLiteral("custom_error"), QStringLiteral("boom"), *client);
    client->capture(QStringLiteral("push_to_talk_started"));

    // The clock hasn't moved since the first event was captured. One millisecond before the delay
    // is up nothing may be sent, and the next one sends all ten events together.
    clock.advance(AnalyticsClient::flushDelay - 1ms);
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/batch/")).isEmpty());
    clock.advance(1ms);
    const QList<QJsonObject> received = batches(1);
    ASSERT_EQ(received.size(), 1);
    const QJsonObject& batch = received[0];
    EXPECT_EQ(batch[QStringLiteral("api_key")].toString(), projectKey);

    // In the order of capture, since the loop below compares by index.
    const std::pair<const char*, QJsonObject> expected[] = {
        {"app_opened", {{"app_version", "9.8.7"}}},
        {"element_pointed", {{"element_label", "Save button"}}},
        {"element_pointed", {{"element_label", "unknown"}}},
        {"element_pointed", {{"element_label", ""}}},
        {"ai_response_received", {{"character_count", 6}}},
        {"ai_response_received", {{"character_count", 0}}},
        {"response_error", {{"error", "The request timed out."}}},
        {"tts_error", {{"error", "Speech failed: 502"}}},
        {"custom_error", {{"error", "boom"}}},
        {"push_to_talk_started", {}},
    };
    const QJsonArray events = batch[QStringLiteral("batch")].toArray();
    ASSERT_EQ(events.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        const QJsonObject event = events[i].toObject();
        EXPECT_EQ(event[QStringLiteral("event")].toString(), QString::fromLatin1(expected[i].first));
        // The whole object is compared, so a property too many fails as well as a missing one.
        EXPECT_EQ(event[QStringLiteral("properties")].toObject(), expected[i].second);
        EXPECT_EQ(event[QStringLiteral("distinct_id")].toString(), client->distinctId());
        // An event carries the time it was captured, not the time it was sent. The clock has moved
        // by exactly flushDelay since then, so that is taken off again.
        EXPECT_EQ(event[QStringLiteral("timestamp")].toString(),
                  clock.now().addMSecs(-AnalyticsClient::flushDelay.count()).toUTC().toString(Qt::ISODateWithMs));
    }
}

TEST_F(AnalyticsFixture, IdentityIsAnonymousAndStable)
{
    // fromString gives a null id for text that isn't a UUID.
    EXPECT_FALSE(QUuid::fromString(client->distinctId()).isNull());
    // A second client on the same settings stands for the next start of the program.
    AnalyticsClient later(clock);
    EXPECT_EQ(later.distinctId(), client->distinctId());
    EXPECT_EQ(AppSettings::open()->value(Settings::analyticsDistinctId.key).toString(), client->distinctId());
}

TEST_F(AnalyticsFixture, FullBatchGoesAtOnceAndFailedOnesAreDropped)
{
    server.route("POST", QStringLiteral("/batch/"), test::LoopbackHttpServer::Response::json(500, "{}"));
    for (qsizetype i = 0; i < AnalyticsClient::maxBatchSize; ++i)
        client->capture(QStringLiteral("lost"));
    ASSERT_EQ(batches(1).size(), 1); // no clock advance needed

    // The route changes only after the first batch has arrived, so that batch met the 500.
    server.route("POST", QStringLiteral("/batch/"), test::LoopbackHttpServer::Response::json(200, "{}"));
    client->capture(QStringLiteral("kept"));
    client->flush();
    const QList<QJsonObject> received = batches(2);
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(eventNames(received[0]).size(), AnalyticsClient::maxBatchSize);
    // A failed batch isn't put back in the queue, or its events would travel along with this one.
    EXPECT_EQ(eventNames(received[1]), QStringList{QStringLiteral("kept")});
}

TEST_F(AnalyticsFixture, OffWithoutAKeyOrWithAHostThatMayNotCarryIt)
{
    const QString refusedHost =
        QStringLiteral("⚠️ Analytics stay off: the host must use https (or http to a loopback address).");
    struct Case {
        QString key;
        QString host;
        QStringList console;
    };
    // A missing key turns the client off without a word, while a host that is refused leaves one
    // line on the console. The first row names the running server, so an event that slipped out
    // would be found there.
    const Case cases[] = {
        {QString(), server.baseUrl().toString(), {}},
        {projectKey, QStringLiteral("http://analytics.example.com"), {refusedHost}},
        {projectKey, QString(), {refusedHost}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        QStringList console;
        AnalyticsClient off(clock, [&](const QString& line) { console.append(line); });
        off.setup(c.key, c.host);
        EXPECT_FALSE(off.isEnabled());
        EXPECT_EQ(console, c.console);
        off.capture(QStringLiteral("dropped"));
        off.flush();
        // The clock is shared with the fixture's client, which hasn't captured anything yet, so
        // zero means that no flush and no request is waiting.
        EXPECT_EQ(clock.pendingCount(), 0);
    }
    client->capture(QStringLiteral("sent"));
    client->flush();
    const QList<QJsonObject> received = batches(1);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(eventNames(received[0]), QStringList{QStringLiteral("sent")});
}

} // namespace

TEST_F(AnalyticsFixture, ABatchGoesOutOnceAndNeverToAnotherOrigin)
{
    test::LoopbackHttpServer elsewhere;
    elsewhere.route("POST", QStringLiteral("/batch/"), test::LoopbackHttpServer::Response::json(200, "{}"));
    // A 307 asks for the same method and body at the new address, so following it would post the
    // whole batch there.
    test::LoopbackHttpServer::Response moved = test::LoopbackHttpServer::Response::text(307, {});
    moved.headers.append({"Location", elsewhere.url(QStringLiteral("/batch/")).toEncoded()});
    server.route("POST", QStringLiteral("/batch/"), moved);
    client->capture(QStringLiteral("redirected"));
    client->flush();
    batches(1);
    // Without this wait the check below could pass just because the redirect hadn't been dealt
    // with yet.
    waitUntilSent();
    EXPECT_TRUE(elsewhere.requests().isEmpty()) << "the project key would travel with the batch";

    test::LoopbackHttpServer::Response dropped;
    // The service may have taken a batch whose connection then broke, so a second send could count
    // its events twice.
    dropped.dropConnection = true;
    server.route("POST", QStringLiteral("/batch/"), dropped);
    // Forgets the redirected batch, so that the count of 1 below is about this one alone.
    server.clearRequests();
    client->capture(QStringLiteral("dropped"));
    client->flush();
    batches(1);
    waitUntilSent();
    EXPECT_EQ(server.requestsTo(QStringLiteral("/batch/")).size(), 1);
}
