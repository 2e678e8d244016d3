/*
 * Drives the integrations manager against a loopback proxy, a recording link opener and a clock
 * the tests move by hand. Connecting asks the proxy for a sign-in link, opens it, and then
 * alternates a pause with a status request until the service is reported or the attempts run out.
 * Refresh and disconnect change the same list of connected services, so the tests also check that
 * failures leave it alone and that late answers can't overwrite newer ones. A test that expects a
 * wait passes pauses() to run(), because the pauses would not end without the clock being moved.
 */
#include "tools/services/YorbIntegrationsManager.h"

#include "tools/ProxyTestSupport.h"
#include "tools/RecordingUrlOpener.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <atomic>

using namespace std::chrono_literals;

namespace kolvi::test {
namespace {

using Response = LoopbackHttpServer::Response;

const QString statusPath = YorbIntegrationsManager::statusPath;
const QString googleStart = QStringLiteral("/oauth/google/start");
const QString google = QStringLiteral("google");

QByteArray authLink(const QString& url)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("authUrl"), url}}).toJson(QJsonDocument::Compact);
}

class IntegrationsTest : public ProxyTest {
protected:
    // Moves the clock over each pause of the wait for a connection: whenever the only work waiting on
    // the clock is that pause (no status request is under way).
    std::function<void()> pauses()
    {
        return [this] {
            // The opened link marks the point after which a pause can begin. Without that check,
            // the single entry pending on the clock could belong to the start request, and
            // advancing would disturb that request instead of ending a pause.
            if (!opener.opened.isEmpty() && !manager.isRefreshing() && clock.pendingCount() == 1) {
                clock.advance(YorbIntegrationsManager::connectionPollDelay);
                ++pausesWaited;
            }
        };
    }

    void answerStatus(const QByteArray& body) { proxy.route("POST", statusPath, Response::json(200, body)); }

    // The opener is handed to the manager's constructor, so it has to be declared before the
    // manager.
    RecordingUrlOpener opener;
    YorbIntegrationsManager manager{baseURL(), authManager, opener, clock, log};
    // The count runs on over the whole test and is not reset between calls to connect().
    int pausesWaited = 0;
};

TEST_F(IntegrationsTest, StatusRepliesSetTheConnectedServices)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QStringList expected;
        bool logged;
    };
    const QStringList before{QStringLiteral("github")};
    // Well-formed 200 replies replace the list, and ids the tests don't otherwise use are kept. A
    // 200 reply with a malformed body keeps the previous list and logs one line; a single bad
    // entry rejects the good one next to it. Any other status in the table, 201 included, keeps
    // the list without logging, although its body is a valid empty list.
    const QList<Case> cases{
        {"empty list", 200, R"({"connected":[]})", {}, false},
        {"duplicates collapse",
         200,
         R"({"connected":[{"provider":"google"},{"provider":"google"}]})",
         {"google"},
         false},
        {"scopes and date",
         200,
         R"({"connected":[{"provider":"github","scopes":"repo","updated_at":"2026-12-01T10:00:00Z"},{"provider":"google","scopes":null}]})",
         {"github", "google"},
         false},
        {"unknown id kept", 200, R"({"connected":[{"provider":"gitlab"}]})", {"gitlab"}, false},
        {"no connected member", 200, R"({})", before, true},
        {"entry without provider", 200, R"({"connected":[{"provider":"google"},{"scopes":"x"}]})", before, true},
        {"provider of the wrong type", 200, R"({"connected":[{"provider":7}]})", before, true},
        {"not JSON", 200, "<html>", before, true},
        {"server error", 500, R"({"connected":[]})", before, false},
        {"other success status", 201, R"({"connected":[]})", before, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from github alone, so a kept list can be told apart from an
        // emptied or replaced one.
        answerStatus(R"({"connected":[{"provider":"github"}]})");
        ASSERT_TRUE(run(manager.refresh()));
        ASSERT_EQ(manager.connectedProviderList(), before);
        // Taken after the preparing refresh, so that only lines from the reply under test are
        // counted.
        const qsizetype linesBefore = logLines().size();

        proxy.route("POST", statusPath, Response::json(c.status, c.body));
        ASSERT_TRUE(run(manager.refresh()));
        EXPECT_EQ(manager.connectedProviderList(), c.expected);
        EXPECT_FALSE(manager.isRefreshing());
        const QStringList lines = logLines().mid(linesBefore);
        EXPECT_EQ(lines.size(), c.logged ? 1 : 0) << lines.join(u'\n').toStdString();
        // The count check above doesn't stop the test, so the emptiness check keeps first() from
        // being called on an empty list.
        if (c.logged && !lines.isEmpty()) {
            EXPECT_TRUE(lines.first().contains(QStringLiteral("integrations status failed: ")))
                << lines.first().toStdString();
        }
    }

    const LoopbackHttpServer::Request request = proxy.requestsTo(statusPath).last();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Authorization"), "Bearer access");
    // The status request is a POST without a body, and so it declares no content type.
    EXPECT_TRUE(request.header("Content-Type").isEmpty());
    EXPECT_TRUE(request.body.isEmpty());
}

TEST_F(IntegrationsTest, SignedOutNothingIsSentAndConnectAsksToSignIn)
{
    signOut();
    // Counting the signal catches a refresh that switches the flag on and straight off again,
    // which reading it afterwards would miss.
    QSignalSpy refreshing(&manager, &YorbIntegrationsManager::isRefreshingChanged);
    ASSERT_TRUE(run(manager.refresh()));
    ASSERT_TRUE(run(manager.disconnect(google)));
    ASSERT_TRUE(run(manager.connect(google, googleStart)));
    EXPECT_TRUE(proxy.requests().isEmpty());
    EXPECT_EQ(refreshing.count(), 0);
    EXPECT_EQ(manager.errorMessage(), QStringLiteral("Please sign in first."));
    EXPECT_FALSE(manager.connectingProvider());
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(IntegrationsTest, ConnectOpensTheSignInLinkAndEndsWhenTheServiceIsReported)
{
    // An earlier failure is cleared by the next start.
    proxy.route("POST", googleStart, Response::json(500, "{}"));
    ASSERT_TRUE(run(manager.connect(google, googleStart)));
    ASSERT_TRUE(manager.errorMessage());

    const QString link = QStringLiteral("https://accounts.example.com/o/oauth2/auth?state=abc");
    proxy.route("POST", googleStart, Response::json(200, authLink(link)));
    // The counter sits behind a shared pointer because an atomic can't be copied, while a stored
    // handler may need to be. Answers one and two report nothing connected; at the third, 3 < 3 is
    // false and google is reported.
    proxy.route("POST", statusPath, [asked = std::make_shared<std::atomic_int>(0)](const LoopbackHttpServer::Request&) {
        return Response::json(200, ++*asked < 3 ? R"({"connected":[]})" : R"({"connected":[{"provider":"google"}]})");
    });
    QStringList connecting;
    // Connected after the failed start, so the list holds only the changes made by the successful
    // one: google when it begins and an empty text when it ends.
    QObject::connect(&manager, &YorbIntegrationsManager::connectingProviderChanged, &manager,
                     [&] { connecting.append(manager.connectingProviderText()); });

    ASSERT_TRUE(run(manager.connect(google, googleStart), pauses()));

    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl(link)});
    // Three pauses for three status requests mean that a pause comes before the first request too,
    // not just between requests.
    EXPECT_EQ(pausesWaited, 3);
    EXPECT_EQ(proxy.requestsTo(statusPath).size(), 3);
    EXPECT_EQ(connecting, (QStringList{google, QString()}));
    EXPECT_EQ(manager.connectedProviderList(), QStringList{google});
    EXPECT_FALSE(manager.errorMessage());

    // The first recorded start belongs to the failed attempt; last() picks the one that led to the
    // link.
    const LoopbackHttpServer::Request start = proxy.requestsTo(googleStart).last();
    EXPECT_EQ(start.header("Authorization"), "Bearer access");
    EXPECT_TRUE(start.header("Content-Type").isEmpty());
    EXPECT_TRUE(start.body.isEmpty());
}

TEST_F(IntegrationsTest, TheWaitEndsQuietlyAfterTwelveAttempts)
{
    proxy.route("POST", googleStart, Response::json(200, authLink(QStringLiteral("https://accounts.example.com/a"))));
    answerStatus(R"({"connected":[]})");
    ASSERT_TRUE(run(manager.connect(google, googleStart), pauses()));
    // Each of the twelve attempts is one pause followed by one status request. Running out of them
    // ends the connecting state but sets no error message.
    EXPECT_EQ(pausesWaited, 12);
    EXPECT_EQ(proxy.requestsTo(statusPath).size(), 12);
    EXPECT_FALSE(manager.connectingProvider());
    EXPECT_FALSE(manager.errorMessage());
}

TEST_F(IntegrationsTest, OnlyWebSignInLinksAreOpened)
{
    struct Case {
        QString link;
        bool opened;
    };
    // Plain http is accepted for the loopback address and refused for another host. An https link
    // without a host is refused as well, so the scheme alone is not enough.
    const QList<Case> cases{
        {QStringLiteral("https://accounts.example.com/auth"), true},
        {QStringLiteral("http://127.0.0.1:8080/auth"), true},
        {QStringLiteral("http://accounts.example.com/auth"), false},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("x-scheme-handler://run"), false},
        {QStringLiteral("/relative/path"), false},
        {QStringLiteral("https://"), false},
        {QString(), false},
    };
    // Google is reported as connected from the start, so the wait after an opened link can end on
    // a status answer instead of using up its attempts.
    answerStatus(R"({"connected":[{"provider":"google"}]})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        // Besides making the count below belong to one case, this keeps pauses() from moving the
        // clock on account of a link opened earlier.
        opener.opened.clear();
        proxy.route("POST", googleStart, Response::json(200, authLink(c.link)));
        ASSERT_TRUE(run(manager.connect(google, googleStart), pauses()));
        EXPECT_EQ(opener.opened.size(), c.opened ? 1 : 0);
        EXPECT_EQ(manager.errorMessageText(),
                  c.opened ? QString() : QStringLiteral("Got an invalid sign-in link from the server."));
        EXPECT_FALSE(manager.connectingProvider());
    }
}

TEST_F(IntegrationsTest, FailedStartsSayWhatWentWrong)
{
    struct Case {
        const char* name;
        Response reply;
        QString message; // the whole message, or its beginning when prefix
        bool prefix;
    };
    Response dropped;
    dropped.dropConnection = true;
    // The refused reply carries a usable link to show that its status is enough to reject it. The
    // other failures have a reason appended, so only the beginning of their message is fixed.
    const QList<Case> cases{
        {"refused", Response::json(403, authLink(QStringLiteral("https://a.example.com"))),
         QStringLiteral("Couldn't start the connection. Please try again."), false},
        {"not JSON", Response::text(200, "oops"), QStringLiteral("Couldn't start the connection: "), true},
        {"no link", Response::json(200, "{}"), QStringLiteral("Couldn't start the connection: "), true},
        {"no answer", dropped, QStringLiteral("Couldn't start the connection: "), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        proxy.route("POST", googleStart, c.reply);
        // No pauses() here: a failed start has to finish without entering the wait.
        ASSERT_TRUE(run(manager.connect(google, googleStart)));
        const QString message = manager.errorMessageText();
        if (c.prefix) {
            EXPECT_TRUE(message.startsWith(c.message)) << message.toStdString();
            // A message that merely equals the prefix would pass the check above, so its length
            // shows that a reason follows.
            EXPECT_GT(message.size(), c.message.size()) << "the reason is missing";
        } else {
            EXPECT_EQ(message, c.message);
        }
        EXPECT_FALSE(manager.connectingProvider());
    }
    // Has to be checked before the next step, which hands the opener a valid link.
    EXPECT_TRUE(opener.opened.isEmpty());

    // A link no browser takes is said so at once instead of a silent wait.
    opener.succeeds = false;
    proxy.route("POST", googleStart, Response::json(200, authLink(QStringLiteral("https://a.example.com"))));
    ASSERT_TRUE(run(manager.connect(google, googleStart)));
    EXPECT_EQ(manager.errorMessageText(), QStringLiteral("Couldn't open the sign-in link in your browser."));
    // No status request was made during the whole test, so a link that could not be opened doesn't
    // start the wait either.
    EXPECT_TRUE(proxy.requestsTo(statusPath).isEmpty());
}

TEST_F(IntegrationsTest, DisconnectRemovesTheServiceOnlyWhenTheProxyAgrees)
{
    answerStatus(R"({"connected":[{"provider":"google"},{"provider":"github"}]})");
    ASSERT_TRUE(run(manager.refresh()));

    proxy.route("POST", YorbIntegrationsManager::disconnectPath, Response::json(500, "{}"));
    const qsizetype linesBefore = logLines().size();
    ASSERT_TRUE(run(manager.disconnect(google)));
    // The reply named google first, yet github comes first here: the list is ordered by id and not
    // by arrival.
    EXPECT_EQ(manager.connectedProviderList(), (QStringList{QStringLiteral("github"), google}));
    // A refusal by the proxy adds no log line, whereas the dropped connection further down does.
    EXPECT_EQ(logLines().size(), linesBefore);

    // The empty body shows that the status alone counts as agreement.
    proxy.route("POST", YorbIntegrationsManager::disconnectPath, Response::json(200, ""));
    ASSERT_TRUE(run(manager.disconnect(google)));
    EXPECT_EQ(manager.connectedProviderList(), QStringList{QStringLiteral("github")});

    // Read before the next disconnect is sent, because last() would then return the request for
    // github.
    const LoopbackHttpServer::Request request = proxy.requestsTo(YorbIntegrationsManager::disconnectPath).last();
    EXPECT_EQ(request.header("Authorization"), "Bearer access");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(QJsonDocument::fromJson(request.body).object(), (QJsonObject{{QStringLiteral("provider"), google}}));

    Response dropped;
    dropped.dropConnection = true;
    proxy.route("POST", YorbIntegrationsManager::disconnectPath, dropped);
    ASSERT_TRUE(run(manager.disconnect(QStringLiteral("github"))));
    EXPECT_EQ(manager.connectedProviderList(), QStringList{QStringLiteral("github")});
    EXPECT_TRUE(logLines().last().contains(QStringLiteral("disconnect github failed: ")))
        << logLines().last().toStdString();
}

TEST_F(IntegrationsTest, AnAnswerToAnOlderRequestNeverReplacesANewerState)
{
    // The first status request is answered late with an older picture of the connections.
    proxy.route("POST", statusPath, [asked = std::make_shared<std::atomic_int>(0)](const LoopbackHttpServer::Request&) {
        const bool first = ++*asked == 1;
        Response response = Response::json(
            200, first ? R"({"connected":[{"provider":"google"}]})" : R"({"connected":[{"provider":"github"}]})");
        if (first)
            response.delayMs = 400;
        return response;
    });
    QSignalSpy refreshing(&manager, &YorbIntegrationsManager::isRefreshingChanged);
    int finished = 0;
    // This refresh is left running while the test goes on; finished rises by one when it is done.
    QCoro::Task<> first = countWhenDone(manager.refresh(), finished);
    // The second refresh may start only after the proxy has the first request. Otherwise the two
    // could arrive in the other order and the delayed answer would go to the wrong one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return proxy.requestsTo(statusPath).size() == 1; }, 5000));
    ASSERT_TRUE(run(manager.refresh()));
    EXPECT_EQ(manager.connectedProviderList(), QStringList{QStringLiteral("github")});
    // The flag stays on while any refresh is under way, even though the newer one has already
    // delivered its result.
    EXPECT_TRUE(manager.isRefreshing()) << "the first request is still under way";
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 1; }, 5000));
    EXPECT_EQ(manager.connectedProviderList(), QStringList{QStringLiteral("github")});
    EXPECT_FALSE(manager.isRefreshing());
    // Two overlapping refreshes give two changes in all, one to on and one to off, and not a pair
    // for each.
    EXPECT_EQ(refreshing.count(), 2);

    // A status answer sent before a disconnect was agreed does not bring the service back.
    proxy.route("POST", statusPath, [] {
        Response response = Response::json(200, R"({"connected":[{"provider":"github"}]})");
        response.delayMs = 400;
        return response;
    }());
    proxy.route("POST", YorbIntegrationsManager::disconnectPath, Response::json(200, ""));
    QCoro::Task<> late = countWhenDone(manager.refresh(), finished);
    // The two earlier refreshes account for two requests, so the third is the one now held back.
    // The disconnect below is thereby sent while that answer is still outstanding.
    ASSERT_TRUE(QTest::qWaitFor([&] { return proxy.requestsTo(statusPath).size() == 3; }, 5000));
    ASSERT_TRUE(run(manager.disconnect(QStringLiteral("github"))));
    // The refresh passed straight to run() was not counted, so two means that the late one is done
    // and its answer has had its chance to change the list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 2; }, 5000));
    EXPECT_TRUE(manager.connectedProviderList().isEmpty());
}

} // namespace
} // namespace kolvi::test
