/*
 * Checks the platform's small building blocks: text cutting, number and record decoding, URL
 * rules, configuration, the serial queue, the fake clock and the release of freed memory. Many
 * tests are tables of an input and its expected result, so a new rule is mostly a new row. The
 * configuration tests work on the process's environment, pointing XDG_CONFIG_HOME at a temporary
 * folder before the path is asked for and clearing it at the end. Where threads take part, a
 * promise with a time limit keeps a stuck one from hanging the run.
 */
#include "platform/AppConfig.h"
#include "platform/FreedMemoryRelease.h"
#include "platform/GraphemeText.h"
#include "platform/JsonInteger.h"
#include "platform/Mp3DecoderPreference.h"
#include "platform/RecordCodec.h"
#include "platform/SerialQueue.h"
#include "platform/UrlPolicy.h"
#include "support/FakeClock.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTimeZone>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <future>
#include <limits>
#include <thread>

using namespace kolvi;
using namespace std::chrono_literals;

TEST(GraphemeText, CountsAndCutsUserPerceivedCharacters)
{
    const QString family = QStringLiteral("👨‍👩‍👧"); // one character, several code points
    // The family is joined from several code points but counts as one, so with "a" and "b" the
    // count is 3, and cutting to 2 keeps the family whole and one letter.
    EXPECT_EQ(GraphemeText::count(family + QStringLiteral("ab")), 3);
    EXPECT_EQ(GraphemeText::left(family + QStringLiteral("ab"), 2), family + QStringLiteral("a"));
    EXPECT_EQ(GraphemeText::truncated(QStringLiteral("abc"), 3), QStringLiteral("abc"));
    // The limit covers the characters kept, and the ellipsis comes on top: "abcd" cut to 3 gives
    // four characters. A text of exactly the limit is left as it is.
    EXPECT_EQ(GraphemeText::truncated(QStringLiteral("abcd"), 3), QStringLiteral("abc…"));
    EXPECT_EQ(GraphemeText::count(QString()), 0);
}

TEST(SerialQueue, WorkThatPostsMoreAsItIsReleasedRunsIt)
{
    // Posts when the work holding it is released, as an element released on its own thread does.
    struct PostsWhenReleased {
        SerialQueue& queue;
        std::promise<void>& ran;
        ~PostsWhenReleased()
        {
            // If the queue still held its lock while releasing finished work, this post would wait
            // for that lock on the same thread for ever. The capture binds to the promise itself,
            // not to the member, because this object is gone by the time the posted work runs.
            queue.post([&ran = ran] { ran.set_value(); });
        }
    };
    auto* queue = new SerialQueue(QStringLiteral("test.queue"));
    std::promise<void> ran;
    // The work itself does nothing. It holds the only reference, so releasing the work is what
    // runs the destructor.
    queue->post([held = std::make_shared<PostsWhenReleased>(*queue, ran)] {});
    const bool done = ran.get_future().wait_for(10s) == std::future_status::ready;
    EXPECT_TRUE(done) << "the queue's thread is stuck";
    // A stuck queue is left behind: stopping it would wait for it for ever.
    if (done)
        delete queue;
}

TEST(RecordCodec, DatesCountSecondsFromTheStartOf2001)
{
    // One minute and half a second after the start of 2001 is 60.5, so fractions of a second
    // survive the way there and back.
    const QDateTime date(QDate(2001, 1, 1), QTime(0, 1, 0, 500), QTimeZone::utc());
    EXPECT_DOUBLE_EQ(RecordCodec::encodeDate(date).toDouble(), 60.5);
    EXPECT_EQ(RecordCodec::decodeDate(QJsonValue(60.5))->toMSecsSinceEpoch(), date.toMSecsSinceEpoch());
    EXPECT_FALSE(RecordCodec::decodeDate(QJsonValue(QStringLiteral("60"))));
    // Numbers too far off on either side must give no date at all, not one that wrapped around.
    for (const double farOff : {1e300, -1e300, 9.2233e15})
        EXPECT_FALSE(RecordCodec::decodeDate(QJsonValue(farOff))) << farOff;
    const QUuid id = QUuid::createUuid();
    // Ids are written in upper case, whereas QUuid's own text is in lower case, and they must
    // still read back as the same id.
    EXPECT_EQ(RecordCodec::encodeUuid(id), RecordCodec::encodeUuid(id).toUpper());
    EXPECT_EQ(*RecordCodec::decodeUuid(RecordCodec::encodeUuid(id)), id);
    EXPECT_FALSE(RecordCodec::decodeData(QJsonValue(QStringLiteral("*not base64*"))));
}

// Numbers as JSON text, so the cases include what only the parser makes of them.
TEST(JsonInteger, OnlyWholeNumbersWithinTheRangeBecomeIntegers)
{
    struct Case {
        const char* json;
        std::optional<qint64> whole;
    };
    // What counts is the value, not the spelling: "3.0" and "1e3" are whole. The lowest 64-bit
    // number still fits, while 9223372036854775808 is one past the highest and is refused. Text,
    // booleans and null are never taken for numbers, even if the text is a digit.
    const Case cases[] = {
        {"0", 0},
        {"-12", -12},
        {"3.0", 3},
        {"1e3", 1000},
        {"9007199254740993", 9007199254740993}, // past 2^53, where a double would round it
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"1.5", std::nullopt},
        {"1e20", std::nullopt},
        {"-1e20", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"\"7\"", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Each number is wrapped in an array because a JSON document is read with an array or an
        // object at its top.
        const QJsonValue value = QJsonDocument::fromJson(QByteArray("[") + c.json + "]").array().at(0);
        EXPECT_EQ(JsonInteger::read(value), c.whole);
    }
    // Both ends of the range belong to it: 5 passes for 0 to 5, while 6 and -1 don't.
    EXPECT_EQ(JsonInteger::read(QJsonValue(5), 0, 5), 5);
    EXPECT_FALSE(JsonInteger::read(QJsonValue(6), 0, 5));
    EXPECT_FALSE(JsonInteger::read(QJsonValue(-1), 0, 5));
    // Neither value can be turned into an integer, so they have to be caught before any
    // conversion.
    EXPECT_FALSE(JsonInteger::fromDouble(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(JsonInteger::fromDouble(std::numeric_limits<double>::infinity()));
}

TEST(UrlPolicy, SecretsTravelOnlyOverHttpsOrToLoopback)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    // Over https any host will do. Plain http is allowed for loopback alone, by name or by address
    // and with any port, and another scheme is refused even there.
    const Case cases[] = {
        {"https://proxy.example/chat", true},
        {"http://127.0.0.1:8080/chat", true},
        {"http://localhost/chat", true},
        {"http://[::1]:9/chat", true},
        {"http://proxy.example/chat", false},
        {"ftp://127.0.0.1/x", false},
        {"not a url", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlPolicy::mayCarrySecrets(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
    // An encoded slash keeps the value within one segment of the path. Two dots have nothing to
    // encode and would climb a level, so they give an empty text, which callers have to handle.
    EXPECT_EQ(UrlPolicy::pathSegment(QStringLiteral("a/b c")), QStringLiteral("a%2Fb%20c"));
    EXPECT_TRUE(UrlPolicy::pathSegment(QStringLiteral("..")).isEmpty());
}

// The program reads loopback addresses without the network library, as that library reads them.
TEST(UrlPolicy, LoopbackAddressesReadAsTheNetworkLibraryReadsThem)
{
    for (const char* host : {"127.0.0.1",
                             "127.255.0.9",
                             "127.1",
                             "2130706433",
                             "0x7f.1",
                             "0177.0.0.1",
                             "128.0.0.1",
                             "126.255.255.255",
                             "10.0.0.1",
                             "0.0.0.0",
                             "::1",
                             "[::1]",
                             "::2",
                             "::",
                             "::ffff:127.0.0.1",
                             "::ffff:10.0.0.1",
                             "::127.0.0.1",
                             "fe80::1%lo",
                             "::1%lo",
                             "0:0:0:0:0:0:0:1",
                             "127.0.0.1.",
                             "127.0.0.1x",
                             "localhostx",
                             "example.com",
                             "1.2.3.4.5",
                             ""}) {
        const QString text = QString::fromLatin1(host);
        QUrl url;
        url.setScheme(QStringLiteral("http"));
        // The tolerant mode may rewrite the host or reject it and leave it empty. That is why the
        // expectation is worked out from url.host() and not from the text in the table.
        url.setHost(text, QUrl::TolerantMode);
        QHostAddress address;
        const bool loopback = address.setAddress(url.host()) && address.isLoopback();
        EXPECT_EQ(UrlPolicy::isLoopback(url), loopback) << host << " read as " << url.host().toStdString();
    }
}

TEST(AppConfig, EnvironmentOverridesTheFile)
{
    QTemporaryDir home;
    // Set before filePath() is asked for, so that the file is written to the temporary folder and
    // not to the user's own configuration.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QDir().mkpath(home.path() + QStringLiteral("/Yorb"));
    QFile file(AppConfig::filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ProxyBaseURL=https://from.file\nAnalyticsKey=\n");
    file.close();

    EXPECT_EQ(AppConfig::value(AppConfig::ProxyBaseURL), QStringLiteral("https://from.file"));
    EXPECT_FALSE(AppConfig::value(AppConfig::AnalyticsKey)); // empty counts as absent
    // Setting the variable alone is not enough: takeEnvironment() has to pick it up before value()
    // sees it.
    qputenv("KOLVI_ProxyBaseURL", "https://from.env");
    AppConfig::takeEnvironment();
    EXPECT_EQ(AppConfig::value(AppConfig::ProxyBaseURL), QStringLiteral("https://from.env"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("KOLVI_ProxyBaseURL"));
    // The first call removed the variable as it took it, so the second finds nothing and drops the
    // earlier override. The value from the file shows through again.
    AppConfig::takeEnvironment();
    EXPECT_EQ(AppConfig::value(AppConfig::ProxyBaseURL), QStringLiteral("https://from.file"));
    // One key reads "the environment variable", several read "variables" and are joined by commas
    // with "and" before the last.
    EXPECT_EQ(AppConfig::missingMessage(AppConfig::AnalyticsKey),
              QStringLiteral("Kolvi is not configured: set AnalyticsKey in ") + AppConfig::filePath()
                  + QStringLiteral(" or the environment variable KOLVI_AnalyticsKey."));
    EXPECT_EQ(
        AppConfig::missingMessage({AppConfig::ProxyBaseURL, AppConfig::BackendProjectURL, AppConfig::BackendAnonKey}),
        QStringLiteral("Kolvi is not configured: set ProxyBaseURL, BackendProjectURL and BackendAnonKey in ")
            + AppConfig::filePath()
            + QStringLiteral(" or the environment variables KOLVI_ProxyBaseURL, KOLVI_BackendProjectURL and "
                             "KOLVI_BackendAnonKey."));
    // The folder goes at the end of this test, so later tests must not be pointed at it.
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(AppConfig, KeysGivenThroughTheEnvironmentLeaveItBytesIncluded)
{
    // The check needs a process of its own that starts with the key, since /proc/self/environ
    // shows the block a process was started with.
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The loop runs over a copy of the names, so removing entries on the way doesn't disturb it.
    // Any override left in would add a line to the output compared below.
    for (const QString& name : environment.keys()) {
        if (name.startsWith(QStringLiteral("KOLVI_")))
            environment.remove(name); // the test desktop's own
    }
    environment.insert(QStringLiteral("KOLVI_OpenAIAPIKey"), QStringLiteral("sk-probe-secret"));
    environment.insert(QStringLiteral("PROBE_OTHER"), QStringLiteral("kept"));
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(KOLVI_ENVIRONMENT_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(30'000)); // a test's own child, not the program's GUI thread
    // "The rest" must stay, which shows that only the program's own variables were wiped and not
    // the whole block. The variable reads empty while the configuration still has its value: it
    // was moved, not lost.
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()),
              QStringLiteral("environ holds the key: no\n"
                             "environ holds the name: no\n"
                             "environ holds the rest: yes\n"
                             "variable: \n"
                             "configured: sk-probe-secret\n"
                             "override: KOLVI_OpenAIAPIKey=sk-probe-secret\n"));
}

TEST(AppConfig, TheDeploymentFileIsNamedApartFromTheSettingsAndEachGapInTheMainValuesSaysWhatItStops)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QDir().mkpath(home.path() + QStringLiteral("/Yorb"));
    const QString file = AppConfig::filePath();
    EXPECT_EQ(file, home.path() + QStringLiteral("/Yorb/deployment.conf"));
    // Opening for writing empties the file first, so each case starts from its own text alone. The
    // ASSERT leaves only this lambda, not the test.
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    };
    // Values in the settings file count for nothing.
    write(home.path() + QStringLiteral("/Yorb/Kolvi.conf"),
          "ProxyBaseURL=https://proxy.example\nBackendProjectURL=https://auth.example\nBackendAnonKey=public\n");

    // The two backend values are tied to signing in, and ProxyBaseURL to answering. When both
    // groups have gaps, the sentence names the sign-in part first and joins the other with "and
    // can't".
    const QString signInStopped = QStringLiteral("Kolvi can't sign in without ");
    const QString answersStopped =
        QStringLiteral("answer, speak in its own voice, search the web or reach connected apps and the skill library "
                       "without ProxyBaseURL");
    // The wording follows the number of gaps. With only ProxyBaseURL given, two values are
    // missing, so it reads "set them" and "variables"; with one missing it reads "set it" and
    // "variable". With all three given there is no line at all.
    const struct {
        QByteArray given;
        std::optional<QString> line;
    } cases[] = {
        {"ProxyBaseURL=https://p\nBackendProjectURL=https://a\nBackendAnonKey=k\n", std::nullopt},
        {"BackendProjectURL=https://a\nBackendAnonKey=k\n",
         QStringLiteral("Kolvi can't ") + answersStopped + QStringLiteral(": set it in ") + file
             + QStringLiteral(" (or the environment variable KOLVI_ProxyBaseURL).")},
        {"ProxyBaseURL=https://p\nBackendAnonKey=k\n",
         signInStopped + QStringLiteral("BackendProjectURL: set it in ") + file
             + QStringLiteral(" (or the environment variable KOLVI_BackendProjectURL).")},
        {"ProxyBaseURL=https://p\nBackendProjectURL=https://a\n",
         signInStopped + QStringLiteral("BackendAnonKey: set it in ") + file
             + QStringLiteral(" (or the environment variable KOLVI_BackendAnonKey).")},
        {"ProxyBaseURL=https://p\n",
         signInStopped + QStringLiteral("BackendProjectURL and BackendAnonKey: set them in ") + file
             + QStringLiteral(" (or the environment variables KOLVI_BackendProjectURL and KOLVI_BackendAnonKey).")},
        {"BackendProjectURL=https://a\n",
         signInStopped + QStringLiteral("BackendAnonKey, and can't ") + answersStopped
             + QStringLiteral(": set them in ") + file
             + QStringLiteral(" (or the environment variables KOLVI_BackendAnonKey and KOLVI_ProxyBaseURL).")},
        {"BackendAnonKey=k\n",
         signInStopped + QStringLiteral("BackendProjectURL, and can't ") + answersStopped
             + QStringLiteral(": set them in ") + file
             + QStringLiteral(" (or the environment variables KOLVI_BackendProjectURL and KOLVI_ProxyBaseURL).")},
        {"",
         signInStopped + QStringLiteral("BackendProjectURL and BackendAnonKey, and can't ") + answersStopped
             + QStringLiteral(": set them in ") + file
             + QStringLiteral(" (or the environment variables KOLVI_BackendProjectURL, KOLVI_BackendAnonKey and "
                              "KOLVI_ProxyBaseURL).")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        write(file, c.given);
        // Nothing is reloaded between writing and asking, so the values must be read from the file
        // anew on each call.
        EXPECT_EQ(AppConfig::essentialValuesMissing(), c.line);
    }
    qunsetenv("XDG_CONFIG_HOME");
}

// GStreamer works through the ranks from left to right and a later entry for the same decoder
// wins. Putting the program's entry in front therefore lets a user's "mpg123audiodec:NONE" still
// switch it off. An empty list adds no stray comma.
TEST(Mp3DecoderPreference, ComesFirstSoRanksTheUserGaveStillHaveTheLastWord)
{
    const struct {
        QByteArray given;
        QByteArray expected;
    } cases[] = {
        {"", "mpg123audiodec:PRIMARY"},
        {"avdec_aac:NONE", "mpg123audiodec:PRIMARY,avdec_aac:NONE"},
        {"mpg123audiodec:NONE,avdec_mp3:MAX", "mpg123audiodec:PRIMARY,mpg123audiodec:NONE,avdec_mp3:MAX"},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(Mp3DecoderPreference::featureRanks(given), expected) << given.constData();
}

TEST(FakeClock, RunsDueWorkInTimeOrderAndHonoursCancel)
{
    test::FakeClock clock;
    QObject context;
    QStringList order;
    // The handle is never used again but must be kept, since dropping it would cancel the work.
    const auto late = clock.schedule(300ms, &context, [&] { order << QStringLiteral("late"); });
    auto cancelled = clock.schedule(100ms, &context, [&] { order << QStringLiteral("cancelled"); });
    auto poll = clock.repeat(150ms, &context, [&] { order << QStringLiteral("poll"); });
    cancelled.cancel();
    // The poll runs at 150 and 300 ms, and its next turn at 450 lies beyond the 310 reached.
    clock.advance(310ms);
    // At 300 ms the earlier-scheduled task runs before the poll that was re-armed at 150 ms.
    EXPECT_EQ(order, (QStringList{QStringLiteral("poll"), QStringLiteral("late"), QStringLiteral("poll")}));
    // A repeating task always has its next turn waiting, so the clock is empty only after this
    // cancel.
    poll.cancel();
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(FreedMemoryRelease, ReleasesAskedForWhileOneWaitsAreOneAndALaterOneTrimsAgain)
{
    int trims = 0;
    // The work is collected here instead of run, so the test decides when the trim starts and can
    // ask for more releases before that.
    std::vector<FreedMemoryRelease::Work> posted;
    FreedMemoryRelease release([&] { ++trims; },
                               [&](FreedMemoryRelease::Work work) { posted.push_back(std::move(work)); });

    release.release();
    release.release();
    release.release();
    // Three requests made while none has started are served by one trim.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(trims, 0) << "never on the caller's thread";
    posted[0]();
    EXPECT_EQ(trims, 1);
    // Once the trim has started, memory freed since needs another.
    release.release();
    ASSERT_EQ(posted.size(), 2u);
    posted[1]();
    EXPECT_EQ(trims, 2);
}

TEST(FreedMemoryRelease, TheAllocatorsTrimRunsOffTheCallersThread)
{
    std::promise<std::thread::id> trimmedOn;
    // The object is a temporary and is gone at the end of this statement, perhaps before the trim
    // runs, so the posted work must not depend on it. The promise lives in the test, which waits
    // for it below.
    FreedMemoryRelease([&] { trimmedOn.set_value(std::this_thread::get_id()); }).release();
    std::future<std::thread::id> thread = trimmedOn.get_future();
    ASSERT_EQ(thread.wait_for(10s), std::future_status::ready);
    EXPECT_NE(thread.get(), std::this_thread::get_id());
    FreedMemoryRelease().release(); // the real trim, after its object has gone
}
