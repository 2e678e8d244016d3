// Every route's failed answer, whichever client asked, reaches the console and the diagnostic log
// through the one hook of the HTTP client.
#include "FakeBackendAuthClient.h"

#include "core/AuthManager.h"
#include "core/FailedAnswerLog.h"
#include "core/YorbDebugLog.h"
#include "llm/ChatRouteSession.h"
#include "speech/output/ElevenLabsTTSClient.h"
#include "support/FakeClock.h"
#include "support/FinishTask.h"
#include "support/LoopbackHttpServer.h"
#include "support/QuietClaudeEnvironment.h"
#include "support/TestMediaLibrary.h"
#include "tools/services/YorbIntegrationsManager.h"
#include "ui/UrlOpener.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

const QString accessToken = QStringLiteral("tok-3f9a-never-logged");
const QString userKey = QStringLiteral("sk-user-never-logged");

class NoBrowser : public UrlOpener {
public:
    bool open(const QUrl&) override { return false; }
};

} // namespace

TEST(FailedAnswerLog, EachRoutesFailedAnswerIsWrittenWithItsStatusAndCutBodyAndNoSecret)
{
    test::FakeClock clock;
    test::LoopbackHttpServer server;
    QTemporaryDir logFolder;
    YorbDebugLog log(logFolder.path(), clock);
    QStringList console;
    // Nothing calls this object by name: its being alive is what makes failed answers get written.
    // It is declared after the console because its callback holds a reference to it, and so it is
    // destroyed first.
    const FailedAnswerLog failedAnswers(log, [&console](const QString& line) { console.append(line); });

    test::FakeBackendAuthClient authClient;
    authClient.stored = test::FakeBackendAuthClient::sessionFor(QStringLiteral("me@example.com"));
    authClient.stored->accessToken = accessToken;
    const QString base = server.baseUrl().toString();
    AuthManager auth(authClient, base, clock, [](const QString&) {});
    NoBrowser browser;
    YorbIntegrationsManager integrations(base, auth, browser, clock, log);
    ChatRouteSession chat(server.url(QStringLiteral("/chat")), test::quietClaudeEnvironment(clock));
    ElevenLabsTTSClient speech(
        base + QStringLiteral("/tts"), []() -> QCoro::Task<std::optional<QString>> { co_return userKey; }, log, clock,
        test::mediaLibrary());

    // Eleven characters repeated 100 times give 1100 bytes, which has to stay above
    // FailedAnswerLog::bodyLimit, or the line would end without an ellipsis and the /chat case
    // would fail.
    const QByteArray longBody = QByteArray("overloaded ").repeated(100);
    struct Case {
        QString route;
        int status;
        QByteArray body;
        // The body as the line carries it.
        QString written;
        std::function<void()> ask;
    };
    // The bodies cover the ways a body is written: a line break becomes a space, a long body is
    // cut at the limit and ends in an ellipsis, a short one stands as it is, and an empty one is
    // replaced by "(no body)".
    const Case cases[] = {
        {QStringLiteral("/oauth/google/start"), 404, "<h1>Not Found</h1>\n<p>No such route.</p>",
         QStringLiteral("<h1>Not Found</h1> <p>No such route.</p>"),
         [&] {
             QCoro::waitFor(integrations.connect(QStringLiteral("google"), QStringLiteral("/oauth/google/start")));
         }},
        {QStringLiteral("/chat"), 500, longBody,
         QString::fromLatin1(longBody.left(FailedAnswerLog::bodyLimit)) + QStringLiteral("…"),
         [&] { (void)test::finish(chat.stream("{}", accessToken, 60s, {}, [](const StreamEvent&) {})); }},
        {QStringLiteral("/tts"), 401, "bad key", QStringLiteral("bad key"),
         [&] { (void)test::finish(speech.speak(QStringLiteral("Hello there."))); }},
        {QStringLiteral("/delete-account"), 503, "", QStringLiteral("(no body)"),
         [&] { (void)test::finish(auth.deleteAccount()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route.toStdString());
        server.route("POST", c.route, test::LoopbackHttpServer::Response::text(c.status, c.body));
        // Emptied each round because the console is compared as a whole list, which also proves
        // that one failure gives one line. The log file keeps growing, so there the line is only
        // searched for.
        console.clear();
        c.ask();
        // The texts go into one call of arg, which fills the places in a single pass, so a percent
        // sign in an address or body is not taken for a place. The /tts line ends in "answered
        // 401: bad key".
        const QString line = QStringLiteral("POST %1 answered %2: %3")
                                 .arg(server.url(c.route).toString(), QString::number(c.status), c.written);
        EXPECT_EQ(console, QStringList{QStringLiteral("⚠️ ") + line});
        log.flush();
        QFile file(log.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(written.contains(QStringLiteral("[error] ") + line + QLatin1Char('\n'))) << written.toStdString();
        // The secrets went with the requests, in their headers.
        const test::LoopbackHttpServer::Request sent = server.requestsTo(c.route).last();
        // The /tts request carries the user's own key and not the session's token, so it is let
        // through here and its header is compared after the loop.
        EXPECT_TRUE(sent.header("authorization").contains(accessToken.toUtf8()) || c.route == u"/tts");
        for (const QString& secret : {accessToken, userKey})
            EXPECT_FALSE(written.contains(secret) || console.join(QLatin1Char('\n')).contains(secret));
    }
    EXPECT_EQ(server.requestsTo(QStringLiteral("/tts")).last().header(ElevenLabsTTSClient::userKeyHeader),
              userKey.toUtf8());
}

TEST(FailedAnswerLog, HearsOnlyWhileItLivesAndNotARequestWhoseAnswerNobodyReads)
{
    test::FakeClock clock;
    test::LoopbackHttpServer server;
    server.route("GET", QStringLiteral("/gone"), test::LoopbackHttpServer::Response::text(410, "gone"));
    server.route("GET", QStringLiteral("/fine"), test::LoopbackHttpServer::Response::text(200, "fine"));
    QTemporaryDir logFolder;
    YorbDebugLog log(logFolder.path(), clock);
    HttpClient http(clock);
    QStringList console;
    // A 410 answer still counts as a successful exchange, so the same assertion holds for /fine
    // and /gone. When it fails, it leaves only this lambda, not the test.
    const auto get = [&](const QString& path, bool reported = true) {
        HttpRequest request("GET", server.url(path));
        request.reportsFailedAnswer = reported;
        const Result<HttpResponse> reply = test::finish(http.send(request));
        ASSERT_TRUE(reply.isSuccess());
    };
    {
        // Of the three requests in this block only the last is written: 200 is no failure, and the
        // first 410 was marked as not to be reported.
        const FailedAnswerLog failedAnswers(log, [&console](const QString& line) { console.append(line); });
        get(QStringLiteral("/fine"));
        get(QStringLiteral("/gone"), false);
        EXPECT_TRUE(console.isEmpty()) << console.join('\n').toStdString();
        get(QStringLiteral("/gone"));
        EXPECT_EQ(console.size(), 1);
    }
    get(QStringLiteral("/gone"));
    // The count stays at 1 because the hook went with the object at the end of the block.
    EXPECT_EQ(console.size(), 1);
}
