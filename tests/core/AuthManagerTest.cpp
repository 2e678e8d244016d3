/*
 * Runs AuthManager on top of RestAuthClient against a fake account service on the loopback
 * interface. A call on the manager goes through the client to the service, the session that comes
 * back is kept in an in-memory storage, and the tests read the outcome from the manager's user and
 * message, the storage, the log and the requests received. The client's session expiry follows a
 * fake clock, while a manager made by launch() uses the system clock, so tests of the manager's
 * own time limit build one themselves. A manager restores the stored session after its
 * construction, and most tests wait for that before they go on. The last two tests need no
 * service: one scripts the sign-in events, the other checks the wording of messages.
 */
#include "core/AuthManager.h"
#include "core/RestAuthClient.h"
#include "core/YorbDebugLog.h"
#include "platform/AppConfig.h"
#include "support/FakeAuthServer.h"
#include "support/FakeClock.h"
#include "support/FinishTask.h"
#include "support/MemoryAuthLocalStorage.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

using test::finish;
using test::LoopbackHttpServer;

const QString alice = QStringLiteral("alice@example.com");
const QString secret = QStringLiteral("correct horse");

// The program's account stack against the loopback service: the REST client with its session in
// memory, the manager with the same server as its proxy endpoint.
struct AccountFixture : ::testing::Test {
    test::FakeAuthServer server;
    test::FakeClock clock;
    test::MemoryAuthLocalStorage storage;
    // Held by pointer so that a test can swap in a client for another address while the storage
    // keeps what the previous one left.
    std::unique_ptr<RestAuthClient> client;
    std::unique_ptr<AuthManager> manager;
    QStringList console;
    QTemporaryDir logFolder;
    YorbDebugLog log{logFolder.path(), Clock::system()};

    void SetUp() override
    {
        server.addUser(alice, secret);
        client = makeClient(server.baseUrl().toString());
    }

    std::unique_ptr<RestAuthClient> makeClient(const QString& projectURL)
    {
        // Each client made here shares the storage and the clock, so a new one finds the stored
        // session as a restarted program would.
        return std::make_unique<RestAuthClient>(projectURL, QString::fromLatin1(test::FakeAuthServer::anonKey), storage,
                                                clock);
    }

    // A manager at launch, once its restore has finished; the fake server is its proxy endpoint unless
    // another (or none) is given.
    AuthManager& launch(std::optional<std::optional<QString>> proxyBaseURL = std::nullopt)
    {
        // The two levels of optional differ: with the outer one empty the fake server is the
        // endpoint, with only the inner one empty there is no endpoint. A literal std::nullopt
        // empties the outer one, so to have no endpoint pass an empty std::optional<QString>. The
        // old manager is destroyed here, and references from an earlier launch() end with it.
        manager = std::make_unique<AuthManager>(
            *client, proxyBaseURL.value_or(server.baseUrl().toString()), Clock::system(),
            [this](const QString& line) { console.append(line); }, &log);
        // The spy can only be attached once the constructor has returned, so this relies on the
        // restore finishing later, from the event loop. A signal sent during construction would be
        // missed and the wait would time out.
        QSignalSpy restored(manager.get(), &AuthManager::restoreFinished);
        EXPECT_TRUE(restored.wait(5000));
        return *manager;
    }

    AuthManager& signedInManager()
    {
        AuthManager& account = launch();
        // Signs in with the password even if the launch has restored a session, so one password
        // request is always among those the server has received.
        QCoro::waitFor(account.signIn(alice, secret));
        EXPECT_TRUE(account.isSignedIn());
        return account;
    }

    QString logText()
    {
        // Lines still waiting to be written must reach the file before it is read.
        log.flush();
        QFile file(log.filePath());
        // A file that can't be opened counts as empty. The tests take the size of this text as a
        // mark and later look only at what comes after it, since the log lasts for the whole test.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    void storeSessionFromEarlierRun(int expiresIn)
    {
        server.setExpiresIn(expiresIn);
        // This client is gone when the function returns. What remains is the session in the
        // storage, for the fixture's client to find. The lifetime set on the server stays in force
        // for later sign-ins.
        auto earlier = makeClient(server.baseUrl().toString());
        ASSERT_TRUE(finish(earlier->signInWithPassword(alice, secret)).isSuccess());
    }
};

TEST_F(AccountFixture, LaunchRestoresAStoredSessionOrStaysSignedOutSilently)
{
    struct Case {
        const char* name;
        std::optional<int> storedExpiresIn; // none: nothing stored
        std::chrono::seconds elapsed;
        bool revoke;
        bool signedIn;
    };
    // The session lasts 3600 s. After 60 s it is used as it is. After 2 h it has expired, so the
    // outcome hangs on whether the service still accepts the refresh token. The revoking row is
    // the last, so no other row runs after it.
    const Case cases[] = {
        {"nothing stored", std::nullopt, 0s, false, false},
        {"valid session", 3600, 60s, false, true},
        {"expired, refreshed", 3600, 2h, false, true},
        {"expired, refresh refused", 3600, 2h, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storage.values.clear();
        if (c.storedExpiresIn)
            storeSessionFromEarlierRun(*c.storedExpiresIn);
        if (c.revoke)
            server.revokeRefreshTokens();
        clock.advance(c.elapsed);

        // Looked at before the event loop has run, so its restore can't have finished. launch()
        // then replaces it with a manager whose restore is waited for.
        manager = std::make_unique<AuthManager>(*client, server.baseUrl().toString(), clock);
        EXPECT_FALSE(manager->isSignedIn()); // observers first see the signed-out state
        AuthManager& account = launch();
        EXPECT_EQ(account.isSignedIn(), c.signedIn);
        EXPECT_EQ(account.currentUserEmail(), c.signedIn ? alice : QString());
        // A refused refresh at launch shows nothing to the user, unlike a refusal while signed in,
        // which sets sessionEndedMessage.
        EXPECT_FALSE(account.errorMessage().has_value());
        EXPECT_FALSE(account.isLoading());
    }
}

TEST_F(AccountFixture, SignInSetsTheUserOrAFriendlyMessage)
{
    server.addUser(QStringLiteral("new@example.com"), secret, /*confirmed=*/false);
    struct Case {
        QString email;
        QString password;
        std::optional<QString> message;
    };
    // An unknown address and a wrong password give the same text, so the form doesn't tell which
    // addresses have an account.
    const Case cases[] = {
        {alice, secret, std::nullopt},
        {alice, QStringLiteral("wrong"), QStringLiteral("Invalid email or password.")},
        {QStringLiteral("nobody@example.com"), secret, QStringLiteral("Invalid email or password.")},
        {QStringLiteral("new@example.com"), secret, QStringLiteral("Check your inbox and confirm your email first.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email.toStdString() + " / " + c.password.toStdString());
        // Otherwise the launch would restore the session from the first row, and the failing rows
        // would start out signed in.
        storage.values.clear();
        AuthManager& account = launch();
        QSignalSpy loading(&account, &AuthManager::isLoadingChanged);
        // The coroutine runs up to its first wait as soon as it is called, so the loading state
        // can be checked before anything is awaited.
        QCoro::Task<void> signIn = account.signIn(c.email, c.password);
        EXPECT_TRUE(account.isLoading());
        QCoro::waitFor(signIn);
        EXPECT_FALSE(account.isLoading());
        // Once on and once off, on failure as well as on success.
        EXPECT_EQ(loading.count(), 2);
        EXPECT_EQ(account.errorMessage(), c.message);
        EXPECT_EQ(account.isSignedIn(), !c.message);
        EXPECT_EQ(storage.values.contains(RestAuthClient::storageKey), !c.message);
    }
    for (const auto& request : server.http().requestsTo(QStringLiteral("/auth/v1/token")))
        EXPECT_EQ(request.header("apikey"), test::FakeAuthServer::anonKey);
}

TEST_F(AccountFixture, SignUpWithAndWithoutASession)
{
    struct Case {
        const char* name;
        QString email;
        QString password;
        bool needsConfirmation;
        std::optional<QString> message;
        bool hasToken;
    };
    // A row without a message is one that ends signed in. An account that must be confirmed first
    // has no session yet: its message is a request to the user, and there is no access token.
    const Case cases[] = {
        {"usable at once", QStringLiteral("bob@example.com"), secret, false, std::nullopt, true},
        {"confirmation first", QStringLiteral("carol@example.com"), secret, true, AuthManager::confirmFirstMessage,
         false},
        {"already registered", alice, secret, false, QStringLiteral("An account with this email already exists."),
         false},
        {"short password", QStringLiteral("dan@example.com"), QStringLiteral("abc"), false,
         QStringLiteral("Password must be at least 6 characters."), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storage.values.clear();
        server.setSignUpNeedsConfirmation(c.needsConfirmation);
        AuthManager& account = launch();
        QCoro::waitFor(account.signUp(c.email, c.password));
        EXPECT_FALSE(account.isLoading());
        EXPECT_EQ(account.errorMessage(), c.message);
        EXPECT_EQ(account.isSignedIn(), !c.message);
        // currentUser() holds nothing in the other rows, so it may be dereferenced only here.
        if (!c.message) {
            EXPECT_EQ(account.currentUserEmail(), c.email);
            EXPECT_EQ(account.currentUser()->id, server.userId(c.email));
        }
        EXPECT_EQ(QCoro::waitFor(account.accessToken()).has_value(), c.hasToken);
    }
}

TEST_F(AccountFixture, SignOutEndsEverySessionOrKeepsTheUserOnFailure)
{
    AuthManager& account = signedInManager();
    // While the service refuses the sign-out, both the user and the stored session stay, so the
    // user can simply try again.
    server.setLogoutStatus(500);
    QCoro::waitFor(account.signOut());
    EXPECT_EQ(account.errorMessage(), QStringLiteral("Logout failed on the service"));
    EXPECT_TRUE(logText().contains(QStringLiteral("[error] Sign-out failed: Logout failed on the service")));
    EXPECT_TRUE(account.isSignedIn());
    EXPECT_TRUE(storage.values.contains(RestAuthClient::storageKey));

    server.setLogoutStatus(std::nullopt);
    // Taken before the sign-out, since afterwards there is no token left to compare the request's
    // header with.
    const QString token = *QCoro::waitFor(account.accessToken());
    QCoro::waitFor(account.signOut());
    EXPECT_FALSE(account.errorMessage().has_value());
    EXPECT_FALSE(account.isSignedIn());
    EXPECT_TRUE(storage.values.isEmpty());
    // The refused attempt above has left a request too, so the last one is meant.
    const auto logout = server.http().requestsTo(QStringLiteral("/auth/v1/logout")).last();
    EXPECT_EQ(logout.query.queryItemValue(QStringLiteral("scope")), QStringLiteral("global"));
    EXPECT_EQ(logout.header("authorization"), "Bearer " + token.toUtf8());
    EXPECT_FALSE(QCoro::waitFor(account.accessToken()).has_value());
}

// The deletion is authorised by the access token alone. With no session there is none, so the call
// ends before any request is made.
TEST_F(AccountFixture, DeleteAccountWithoutASessionSendsNothing)
{
    AuthManager& account = launch();
    EXPECT_FALSE(QCoro::waitFor(account.deleteAccount()));
    EXPECT_EQ(account.errorMessage(), QStringLiteral("You're not signed in."));
    EXPECT_TRUE(server.http().requestsTo(QStringLiteral("/delete-account")).isEmpty());
}

TEST_F(AccountFixture, DeleteAccountSucceedsOnlyOn2xx)
{
    struct Case {
        int status;
        bool deleted;
    };
    // 300 is the first status past the accepted range. A 401 counts as a plain failure too: it
    // doesn't sign the user out.
    for (const Case c : {Case{204, true}, Case{200, true}, Case{300, false}, Case{401, false}, Case{500, false}}) {
        SCOPED_TRACE(c.status);
        storage.values.clear();
        server.setDeleteAccountStatus(c.status);
        server.addUser(alice, secret);
        // The server lasts for all rows, and exactly one deletion request is expected in each.
        server.http().clearRequests();
        AuthManager& account = signedInManager();
        const QString token = *QCoro::waitFor(account.accessToken());

        EXPECT_EQ(QCoro::waitFor(account.deleteAccount()), c.deleted);
        const auto requests = server.http().requestsTo(QStringLiteral("/delete-account"));
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].header("authorization"), "Bearer " + token.toUtf8());
        // The service has to know the account from the bearer token, as nothing else in the
        // request names it.
        EXPECT_TRUE(requests[0].body.isEmpty());
        EXPECT_EQ(account.isSignedIn(), !c.deleted);
        EXPECT_EQ(storage.values.contains(RestAuthClient::storageKey), !c.deleted);
        if (c.deleted)
            EXPECT_FALSE(account.errorMessage().has_value());
        else
            EXPECT_EQ(account.errorMessage(), QStringLiteral("Couldn't delete your account. Please try again."));
    }
}

TEST_F(AccountFixture, DeletedAccountLeavesNoSessionWhenTheSignOutFails)
{
    AuthManager& account = signedInManager();
    // The same failure keeps the user signed in when it meets a plain signOut(). After a deletion
    // the account no longer exists, so the session is removed locally and the failed sign-out
    // isn't shown.
    server.setLogoutStatus(500);
    EXPECT_TRUE(QCoro::waitFor(account.deleteAccount()));
    EXPECT_FALSE(account.isSignedIn());
    EXPECT_FALSE(account.errorMessage().has_value());
    EXPECT_TRUE(storage.values.isEmpty());
    EXPECT_FALSE(QCoro::waitFor(account.accessToken()).has_value());
}

TEST_F(AccountFixture, DeleteAccountTouchesNothingOfAManagerThatWentDuringTheSignOut)
{
    signedInManager();
    // The sign-out fails, which would send the local one, but the manager goes while it is out.
    std::atomic_bool arrived = false;
    // Holds back the service's answer until the manager is gone. The handler blocks on it while
    // the test goes on, so it has to run on another thread than the test, which is also why the
    // flag is atomic.
    QSemaphore answer;
    server.http().route("POST", QStringLiteral("/auth/v1/logout"), [&](const test::LoopbackHttpServer::Request&) {
        arrived = true;
        answer.acquire();
        return test::LoopbackHttpServer::Response::json(500, R"({"msg":"down"})");
    });
    auto deletion = manager->deleteAccount();
    // The deletion itself has succeeded by now and the coroutine is waiting for the sign-out's
    // answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.load(); }, 5000));
    // Must come before the release, so that the coroutine resumes without its manager. It may then
    // touch none of the manager's members.
    manager.reset();
    answer.release();
    // The account was deleted before the manager went, so the result is still true.
    EXPECT_TRUE(finish(std::move(deletion)));
}

TEST_F(AccountFixture, DeleteAccountNeverSendsTheTokenToAnUnusableAddress)
{
    struct Case {
        std::optional<QString> proxy;
        QStringList console;
    };
    const Case cases[] = {
        {QStringLiteral("http://proxy.example.com"),
         {QStringLiteral("⚠️ ProxyBaseURL must use https (or http to a loopback address); not sending the access "
                         "token to http://proxy.example.com/delete-account")}},
        {QStringLiteral("not a url"), {}},
        {QStringLiteral("ftp://127.0.0.1:1"),
         {QStringLiteral("⚠️ ProxyBaseURL must use https (or http to a loopback address); not sending the access "
                         "token to ftp://127.0.0.1:1/delete-account")}},
        {std::nullopt, {QStringLiteral("⚠️ ") + AppConfig::missingMessage(AppConfig::ProxyBaseURL)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proxy.value_or(QStringLiteral("none")).toStdString());
        storage.values.clear();
        AuthManager& account = launch(c.proxy);
        // Signing in goes to the account service, not to the proxy address, so it works in every
        // row.
        QCoro::waitFor(account.signIn(alice, secret));
        // Drops what the launch and the sign-in may have written, so that only the deletion's
        // lines are compared.
        console.clear();
        EXPECT_FALSE(QCoro::waitFor(account.deleteAccount()));
        // The user sees the same text whatever is wrong with the address; the console has the
        // cause where one is given.
        EXPECT_EQ(account.errorMessage(), QStringLiteral("Couldn't reach the server."));
        EXPECT_TRUE(account.isSignedIn());
        EXPECT_EQ(console, c.console);
    }
}

TEST_F(AccountFixture, FailedSignInsAndSignUpsLeaveALineInTheLogWithoutWhatWasTyped)
{
    // Differs from the real password in its last letter, so finding it in the log would mean that
    // the typed text was written there.
    const QString typo = QStringLiteral("correct horsf");
    struct Case {
        const char* name;
        bool serviceDown;
        bool signUp;
        QString password;
        QString line;
    };
    // With the service down, the rest of the line is the network's own description, so only its
    // beginning is fixed here.
    const Case cases[] = {
        {"wrong password", false, false, typo,
         QStringLiteral("[error] Sign-in failed: Invalid login credentials (Auth 0)")},
        {"service down", true, false, secret, QStringLiteral("[error] Sign-in failed: ")},
        {"already registered", false, true, secret,
         QStringLiteral("[error] Sign-up failed: User already registered (Auth 0)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing is expected to listen on port 1, so the connection fails at once without a
        // time-out.
        client = makeClient(c.serviceDown ? QStringLiteral("http://127.0.0.1:1") : server.baseUrl().toString());
        AuthManager& account = launch();
        // The log is shared by all rows, so each one looks only at the text added after this
        // point.
        const qsizetype from = logText().size();
        QCoro::waitFor(c.signUp ? account.signUp(alice, c.password) : account.signIn(alice, c.password));
        ASSERT_TRUE(account.errorMessage().has_value());
        const QString written = logText().mid(from);
        EXPECT_TRUE(written.contains(c.line)) << written.toStdString();
        EXPECT_FALSE(written.contains(c.password)) << written.toStdString();
        EXPECT_FALSE(written.contains(alice)) << written.toStdString();
    }
}

TEST_F(AccountFixture, AccessTokenIsRenewedOnceWhenAboutToExpire)
{
    // With sessions of 60 s, the two steps of the clock below leave 31 s and then 29 s. The point
    // from which a token counts as about to expire lies between them.
    server.setExpiresIn(60);
    AuthManager& account = signedInManager();
    const QString first = *QCoro::waitFor(account.accessToken());
    clock.advance(29s); // 31 s left: still good
    EXPECT_EQ(QCoro::waitFor(account.accessToken()), first);
    EXPECT_TRUE(server.http().requestsTo(QStringLiteral("/auth/v1/token")).size() == 1);

    clock.advance(2s); // 29 s left: renewed, once for callers that ask together
    server.setRefreshedEmail(QStringLiteral("alice.new@example.com"));
    // Both calls are started before either is awaited, so the second finds the renewal of the
    // first under way and has to share its result. Awaiting them one by one would only show that a
    // renewed token is used again.
    QCoro::Task<std::optional<QString>> a = account.accessToken();
    QCoro::Task<std::optional<QString>> b = account.accessToken();
    const std::optional<QString> renewedA = QCoro::waitFor(a);
    const std::optional<QString> renewedB = QCoro::waitFor(b);
    ASSERT_TRUE(renewedA.has_value());
    EXPECT_NE(*renewedA, first);
    EXPECT_EQ(renewedA, renewedB);
    const auto tokenRequests = server.http().requestsTo(QStringLiteral("/auth/v1/token"));
    // The password sign-in and one renewal.
    ASSERT_EQ(tokenRequests.size(), 2);
    EXPECT_EQ(tokenRequests[1].query.queryItemValue(QStringLiteral("grant_type")), QStringLiteral("refresh_token"));
    // The token-refreshed event carries the service's current user record.
    EXPECT_EQ(account.currentUserEmail(), QStringLiteral("alice.new@example.com"));
}

// The service says the refresh token is no good while the user is signed in: signed out, the
// session gone, the service's words in the log, and the sign-in form says why, once, however many ask.
TEST_F(AccountFixture, RefusedRenewalSignsOutSayingWhyOnce)
{
    struct Case {
        const char* name;
        std::optional<LoopbackHttpServer::Response> answer; // none: the refresh token is revoked
        const char* cause;
    };
    // The first row uses the server's own refusal of a revoked token, the others a fixed answer in
    // its place.
    const Case cases[] = {
        {"400 invalid_grant", std::nullopt, "Invalid Refresh Token"},
        {"401", LoopbackHttpServer::Response::json(401, R"({"message":"Invalid API key"})"), "Invalid API key"},
        {"403", LoopbackHttpServer::Response::json(403, R"({"msg":"User banned"})"), "User banned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storage.values.clear();
        // Takes away the answer set by the previous row before this row's sign-in.
        server.setRefreshAnswer(std::nullopt);
        server.setExpiresIn(60);
        server.http().clearRequests();
        AuthManager& account = signedInManager();
        if (c.answer)
            server.setRefreshAnswer(c.answer);
        else
            server.revokeRefreshTokens();
        // Far beyond the 60 s of the session, so there is no valid token to fall back on.
        clock.advance(1h);
        const qsizetype from = logText().size();
        QSignalSpy messages(&account, &AuthManager::errorMessageChanged);
        // Both callers are waiting when the refusal arrives, yet it may be reported only once.
        QCoro::Task<std::optional<QString>> first = account.accessToken();
        QCoro::Task<std::optional<QString>> second = account.accessToken();
        EXPECT_FALSE(QCoro::waitFor(first).has_value());
        EXPECT_FALSE(QCoro::waitFor(second).has_value());
        // Asked after the sign-out: there is no session any more, so no further request goes out
        // and the count below stays at two.
        EXPECT_FALSE(QCoro::waitFor(account.accessToken()).has_value());
        EXPECT_FALSE(account.isSignedIn());
        EXPECT_TRUE(storage.values.isEmpty());
        EXPECT_EQ(account.errorMessage(), AuthManager::sessionEndedMessage);
        // Counts changes, so setting the message, clearing it and setting it again would fail even
        // though the final text is right.
        EXPECT_EQ(messages.count(), 1);
        EXPECT_EQ(server.http().requestsTo(QStringLiteral("/auth/v1/token")).size(), 2)
            << "the sign-in and one renewal";
        const QString written = logText().mid(from);
        EXPECT_TRUE(written.contains(QStringLiteral("Session renewal failed: ") + QLatin1String(c.cause)))
            << written.toStdString();
    }
}

// A renewal the service can't take now (a rate limit, a time-out, a proxy in the way, a gateway that
// lost the route) says nothing of the refresh token: the user stays signed in, the token goes out
// while it is valid, and the renewal is asked again at the next request once the service's
// Retry-After has passed (at once, when it gave none), succeeding once the service answers.
TEST_F(AccountFixture, ARenewalRateLimitedTimedOutOrStoppedOnTheWayIsTriedAgainLaterWithoutASignOut)
{
    struct Case {
        const char* name;
        int status;
        std::optional<int> retryAfter; // seconds
        bool asDate; // Retry-After as an HTTP date
        // The body matters for a 400: invalid_grant means that the refresh token is refused and
        // signs the user out, while the invalid_request of the last row must not.
        QByteArray body = R"({"msg":"Too many requests"})";
    };
    const Case cases[] = {
        {"429, Retry-After in seconds", 429, 5, false},
        {"429, Retry-After as a date", 429, 20, true},
        {"503, Retry-After in seconds", 503, 10, false},
        {"408", 408, std::nullopt, false},
        {"407 of a proxy", 407, std::nullopt, false},
        {"404 of a gateway", 404, std::nullopt, false},
        {"400 about something else", 400, std::nullopt, false, R"({"error":"invalid_request"})"},
    };
    // Password sign-ins go to the same path, so only the refresh_token requests are counted. They
    // pile up over the rows, which is why each row compares with the number it started from.
    const auto renewals = [this] {
        return std::ranges::count_if(server.http().requestsTo(QStringLiteral("/auth/v1/token")), [](const auto& r) {
            return r.query.queryItemValue(QStringLiteral("grant_type")) == QStringLiteral("refresh_token");
        });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storage.values.clear();
        server.setRefreshAnswer(std::nullopt);
        server.setExpiresIn(60);
        // A new client remembers nothing from the row before, such as a Retry-After that hasn't
        // passed.
        client = makeClient(server.baseUrl().toString());
        AuthManager& account = signedInManager();
        const std::optional<QString> token = QCoro::waitFor(account.accessToken());
        clock.advance(35s); // 25 s left: due for renewal
        LoopbackHttpServer::Response answer = LoopbackHttpServer::Response::json(c.status, c.body);
        if (c.retryAfter) {
            // Reckoned from the fake clock, the one the client compares it with. The longest wait,
            // 20 s, ends while the token still has 5 of its 25 s left, so the old token can go out
            // all the while.
            const QDateTime at = clock.now().toUTC().addSecs(*c.retryAfter);
            // An HTTP date has English day and month names, which the C locale gives whatever the
            // machine is set to.
            answer.headers.append({"Retry-After",
                                   c.asDate ? QLocale::c().toString(at, u"ddd, dd MMM yyyy hh:mm:ss 'GMT'").toLatin1()
                                            : QByteArray::number(*c.retryAfter)});
        }
        server.setRefreshAnswer(answer);
        const qsizetype from = logText().size();
        const qsizetype before = renewals();

        EXPECT_EQ(QCoro::waitFor(account.accessToken()), token);
        EXPECT_EQ(renewals(), before + 1);
        clock.advance(1s);
        EXPECT_EQ(QCoro::waitFor(account.accessToken()), token);
        // One second on, a row with a Retry-After is still waiting, so its count stays at one. A
        // row without one has asked again and has two.
        EXPECT_EQ(renewals(), before + (c.retryAfter ? 1 : 2)) << "asked again before its Retry-After";
        EXPECT_TRUE(account.isSignedIn());
        EXPECT_FALSE(account.errorMessage().has_value());
        EXPECT_TRUE(storage.values.contains(RestAuthClient::storageKey));
        EXPECT_TRUE(logText().mid(from).contains(QStringLiteral("Session renewal failed: ")))
            << logText().mid(from).toStdString();

        // From here on a renewal would succeed and bring another token, so getting the old one
        // back shows that none was tried.
        server.setRefreshAnswer(std::nullopt);
        if (c.retryAfter) {
            // One second has passed already. With a Retry-After of 5 s, 3 more make 4, which is a
            // second too early, and the next step reaches 5 exactly.
            clock.advance(std::chrono::seconds(*c.retryAfter - 2)); // a second before it
            EXPECT_EQ(QCoro::waitFor(account.accessToken()), token);
            EXPECT_EQ(renewals(), before + 1);
            clock.advance(1s);
        }
        const std::optional<QString> renewed = QCoro::waitFor(account.accessToken());
        ASSERT_TRUE(renewed.has_value());
        EXPECT_NE(renewed, token);
        EXPECT_TRUE(account.isSignedIn());
    }
}

// The sign-in service goes away, or fails on its side, while the session is due for renewal: the
// access token goes out while it is still valid, each failed renewal is logged with its cause, and
// the session is kept for a later try.
TEST_F(AccountFixture, ARenewalFailingOtherwiseKeepsSendingTheTokenWhileItIsValid)
{
    struct Case {
        const char* name;
        bool serviceGone; // else it answers 500
        std::chrono::seconds elapsed; // of the session's 60 s
        bool tokenSent;
        const char* cause;
    };
    // 44 s into a session of 60 s the token has 16 s left: due for renewal, yet still valid. At 61
    // s it has expired and must not be sent, although the user stays signed in.
    const Case cases[] = {
        {"service gone, 16 s left", true, 44s, true, "refused the connection"},
        {"service gone, expired", true, 61s, false, "refused the connection"},
        {"service failing, 16 s left", false, 44s, true, "database unavailable"},
        {"service failing, expired", false, 61s, false, "database unavailable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A service of the row's own, as destroying it is what makes it unreachable. The fixture's
        // server stays up as the proxy endpoint.
        auto service = std::make_unique<test::FakeAuthServer>();
        service->addUser(alice, secret);
        service->setExpiresIn(60);
        client = makeClient(service->baseUrl().toString());
        AuthManager& account = launch();
        QCoro::waitFor(account.signIn(alice, secret));
        const std::optional<QString> token = QCoro::waitFor(account.accessToken());
        ASSERT_TRUE(token.has_value());
        if (c.serviceGone)
            service.reset();
        else
            service->http().route("POST", QStringLiteral("/auth/v1/token"),
                                  LoopbackHttpServer::Response::json(500, R"({"msg":"database unavailable"})"));
        clock.advance(c.elapsed);
        const qsizetype from = logText().size();

        EXPECT_EQ(QCoro::waitFor(account.accessToken()), c.tokenSent ? token : std::nullopt);
        // Unlike a refused refresh token, an outage proves nothing against the session, so the
        // user, the empty message and the stored session all stay, even when there is no token to
        // hand out.
        EXPECT_TRUE(account.isSignedIn());
        EXPECT_FALSE(account.errorMessage().has_value());
        EXPECT_TRUE(storage.values.contains(RestAuthClient::storageKey));
        const QString written = logText().mid(from);
        EXPECT_TRUE(written.contains(QStringLiteral("Session renewal failed: "))) << written.toStdString();
        EXPECT_TRUE(written.contains(QLatin1String(c.cause))) << written.toStdString();
    }
}

// A session kept by a version that didn't note which service issued it: sent nowhere, removed at
// the launch that finds it, and the sign-in form says why at that launch only.
TEST_F(AccountFixture, ASessionKeptByAnEarlierVersionIsRemovedAndTheFormSaysWhyOnce)
{
    // Still valid, and due for renewal (its refresh token would go out first).
    for (const int expiresIn : {3600, 60}) {
        SCOPED_TRACE(expiresIn);
        storeSessionFromEarlierRun(expiresIn);
        QJsonObject unmarked = QJsonDocument::fromJson(storage.values.value(RestAuthClient::storageKey)).object();
        // This entry names the service that issued the session. Without it the stored session
        // looks like one whose origin was never noted.
        unmarked.remove(QStringLiteral("kolvi_service"));
        storage.values[RestAuthClient::storageKey] = QJsonDocument(unmarked).toJson();
        // Leaves 59 minutes of the first session and nothing of the second.
        clock.advance(1min);
        // Forgets the sign-in that made the session, so the empty list below covers just the
        // launch.
        server.http().clearRequests();

        AuthManager& updated = launch();
        EXPECT_FALSE(updated.isSignedIn());
        EXPECT_EQ(updated.errorMessage(), AuthManager::updatedMessage);
        // Removing the session is also what keeps the message to one launch: the next one finds
        // nothing stored and has nothing to explain.
        EXPECT_TRUE(storage.values.isEmpty());
        EXPECT_TRUE(server.http().requests().isEmpty());

        AuthManager& next = launch();
        EXPECT_FALSE(next.errorMessage().has_value()) << "said once";
        QCoro::waitFor(next.signIn(alice, secret));
        EXPECT_TRUE(next.isSignedIn());
        const QJsonObject stored = QJsonDocument::fromJson(storage.values.value(RestAuthClient::storageKey)).object();
        // The new session is marked with its service again, so the launch after this sign-in can
        // use it.
        EXPECT_EQ(stored.value(QStringLiteral("kolvi_service")).toString(), server.baseUrl().toString());
    }
}

TEST_F(AccountFixture, AStoredSessionGoesOnlyToTheServiceItCameFrom)
{
    storeSessionFromEarlierRun(60);
    const QByteArray kept = storage.values.value(RestAuthClient::storageKey);
    clock.advance(1h); // due for renewal: its refresh token would go out first
    test::FakeAuthServer other;
    other.addUser(alice, secret);
    // Another service on the same storage. The session found there carries the first service's
    // address and must not be used.
    client = makeClient(other.baseUrl().toString() + QStringLiteral("/"));
    AuthManager& account = launch(other.baseUrl().toString());
    EXPECT_FALSE(account.isSignedIn());
    EXPECT_FALSE(QCoro::waitFor(account.accessToken()).has_value());
    // Even a sign-out would carry the foreign token, so it may not reach this service either.
    QCoro::waitFor(account.signOut());
    EXPECT_TRUE(other.http().requests().isEmpty());
    // A session marked for another service stays in the storage, whereas one without a mark is
    // removed at launch.
    EXPECT_EQ(storage.values.value(RestAuthClient::storageKey), kept) << "left where it is";

    QJsonObject unmarked = QJsonDocument::fromJson(kept).object();
    unmarked.remove(QStringLiteral("kolvi_service"));
    storage.values[RestAuthClient::storageKey] = QJsonDocument(unmarked).toJson();
    // Asks the client directly, without a manager, so the refusal is shown to be the client's own.
    EXPECT_FALSE(finish(client->session()).isSuccess()) << "a session of unknown origin isn't sent either";
    EXPECT_TRUE(other.http().requests().isEmpty());

    storage.values[RestAuthClient::storageKey] = kept;
    client = makeClient(server.baseUrl().toString());
    // The 60 s session expired an hour ago, so this launch works only because the refresh token
    // may go to the service that issued it.
    EXPECT_TRUE(launch().isSignedIn()) << "its own service still gets it";
}

TEST_F(AccountFixture, BackendThatCannotCarrySecretsIsRefusedWithAClearError)
{
    const QString anonKey = QString::fromLatin1(test::FakeAuthServer::anonKey);
    struct Case {
        std::optional<QString> projectURL;
        std::optional<QString> anonKey;
        const char* expected;
    };
    // The second row has a scheme but no host. When both settings are missing, one message names
    // them both, so they can be put right in one go.
    const Case cases[] = {
        {QStringLiteral("http://auth.example.com"), anonKey, "must use https"},
        {QStringLiteral("https://"), anonKey, "is not a valid address"},
        {std::nullopt, anonKey, "set BackendProjectURL in "},
        {QStringLiteral("https://auth.example.com"), std::nullopt, "set BackendAnonKey in "},
        {std::nullopt, std::nullopt, "set BackendProjectURL and BackendAnonKey in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Building the client succeeds with unusable settings; the error comes with the first
        // request.
        RestAuthClient insecure(c.projectURL, c.anonKey, storage, clock);
        const Result<AuthSession> result = finish(insecure.signInWithPassword(alice, secret));
        ASSERT_FALSE(result.isSuccess());
        EXPECT_TRUE(result.error().description.contains(QLatin1String(c.expected)))
            << result.error().description.toStdString();
    }
}

TEST_F(AccountFixture, UnreachableServiceShowsItsOwnDescription)
{
    client = makeClient(QStringLiteral("http://127.0.0.1:1"));
    AuthManager& account = launch();
    QCoro::waitFor(account.signIn(alice, secret));
    // The text comes from the network layer, so it isn't fixed here. It just has to be there and
    // mustn't blame the password.
    ASSERT_TRUE(account.errorMessage().has_value());
    EXPECT_FALSE(account.errorMessage()->isEmpty());
    EXPECT_NE(account.errorMessage(), QStringLiteral("Invalid email or password."));
    EXPECT_FALSE(account.isSignedIn());
}

TEST_F(AccountFixture, ExpiryNumbersOutOfRangeMakeNoSession)
{
    const QByteArray user = R"("user":{"id":"user-1","email":"alice@example.com"})";
    // Stored sessions: only a representable point in time counts.
    struct Stored {
        const char* expiresAt;
        bool valid;
    };
    // The first row shows that the rest of the JSON is accepted, so the others fail because of
    // their number. As a double, 9.223372036854775807e18 is rounded up to 2^63, one more than a
    // 64-bit integer holds, and converting such a value is undefined in C++. The range therefore
    // has to be checked before the conversion.
    const Stored stored[] = {
        {"4102444800", true}, {"1e300", false},    {"-1e300", false}, {"9.223372036854775807e18", false},
        {"-1", false},        {"\"soon\"", false},
    };
    for (const Stored& c : stored) {
        SCOPED_TRACE(c.expiresAt);
        // The service's mark is included, as without it the session would be refused for its
        // unknown origin, whatever its expiry.
        storage.values[RestAuthClient::storageKey] = R"({"access_token":"a","refresh_token":"r","expires_at":)"
            + QByteArray(c.expiresAt) + "," + user + R"(,"kolvi_service":")" + server.baseUrl().toString().toUtf8()
            + "\"}";
        EXPECT_EQ(finish(client->session()).isSuccess(), c.valid);
    }

    // A sign-in reply whose lifetime can't be added to the present is not a session.
    for (const char* expiresIn : {"1e300", "9.2233720368547748e18", "-5"}) {
        SCOPED_TRACE(expiresIn);
        storage.values.clear();
        server.http().route(
            "POST", QStringLiteral("/auth/v1/token"),
            test::LoopbackHttpServer::Response::json(200,
                                                     R"({"access_token":"a","refresh_token":"r","expires_in":)"
                                                         + QByteArray(expiresIn) + "," + user + "}"));
        const Result<AuthSession> result = finish(client->signInWithPassword(alice, secret));
        ASSERT_FALSE(result.isSuccess());
        EXPECT_EQ(result.error().description,
                  QStringLiteral("The account service sent an answer Kolvi doesn't understand."));
        // A refused reply must leave nothing behind that a later launch could pick up.
        EXPECT_FALSE(storage.values.contains(RestAuthClient::storageKey));
    }
}

TEST_F(AccountFixture, AccountRequestsEndInTimeAndNeverFollowTheirCredentialsElsewhere)
{
    // A service that takes the connection and never answers.
    LoopbackHttpServer::Response silent = LoopbackHttpServer::Response::json(200, "{}");
    // Ten minutes of real time, far longer than the waits below, so that the request can end only
    // through the fake clock.
    silent.delayMs = 600'000;
    server.http().route("POST", "/auth/v1/token", silent);
    // Not made by launch(), so that the manager runs on the fake clock too.
    manager = std::make_unique<AuthManager>(*client, server.baseUrl().toString(), clock);
    AuthManager& account = *manager;
    // The task is dropped on purpose. The coroutine has already started and carries on from the
    // event loop, and its end is seen through isLoading().
    account.signIn(alice, secret);
    // The clock may move only once the request is out. Advanced earlier, it could pass before the
    // deadline was set, and the request would then never time out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.http().requestsTo("/auth/v1/token").isEmpty(); }, 10'000));
    clock.advance(RestAuthClient::requestTimeout);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !account.isLoading(); }, 10'000));
    EXPECT_EQ(account.errorMessage(), QStringLiteral("The service didn't answer in time."));
    // A request that timed out isn't sent a second time.
    EXPECT_EQ(server.http().requestsTo("/auth/v1/token").size(), 1);

    // A redirect to another origin would carry the password and the keys there: refused.
    LoopbackHttpServer elsewhere;
    // A 307 keeps the method and the body, so following it would post the password to the other
    // server.
    LoopbackHttpServer::Response moved = LoopbackHttpServer::Response::text(307, {});
    moved.headers.append({"Location", elsewhere.url("/auth/v1/token?grant_type=password").toEncoded()});
    server.http().route("POST", "/auth/v1/token", moved);
    QCoro::waitFor(account.signIn(alice, secret));
    EXPECT_FALSE(account.isSignedIn());
    EXPECT_TRUE(account.errorMessage()->contains(QStringLiteral("redirected")));
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(AccountFixture, AccountDeletionEndsInTimeAndStaysWithItsOrigin)
{
    // Signs in just to get a session into the storage. The manager built next restores it and runs
    // on the fake clock, which the time limit of the deletion needs.
    AuthManager& signedIn = signedInManager();
    Q_UNUSED(signedIn);
    manager = std::make_unique<AuthManager>(*client, server.baseUrl().toString(), clock);
    QSignalSpy restored(manager.get(), &AuthManager::restoreFinished);
    ASSERT_TRUE(restored.wait(5000));
    LoopbackHttpServer::Response silent = LoopbackHttpServer::Response::text(204, {});
    silent.delayMs = 600'000;
    server.http().route("POST", "/delete-account", silent);
    std::optional<bool> deleted;
    // The lambda captures nothing and takes what it needs as parameters. Those references stay
    // good after the lambda object is gone at the end of the statement, while captures would go
    // with it and leave the waiting coroutine without them.
    [](AuthManager& account, std::optional<bool>& out) -> QCoro::Task<void> {
        out = co_await account.deleteAccount();
    }(*manager, deleted);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.http().requestsTo("/delete-account").isEmpty(); }, 10'000));
    clock.advance(AuthManager::deleteAccountTimeout);
    ASSERT_TRUE(QTest::qWaitFor([&] { return deleted.has_value(); }, 10'000));
    EXPECT_FALSE(*deleted);
    EXPECT_EQ(manager->errorMessage(), QStringLiteral("The service didn't answer in time."));
    // Without an answer it isn't known whether the account was deleted, so the user stays signed
    // in.
    EXPECT_TRUE(manager->isSignedIn());

    LoopbackHttpServer elsewhere;
    // Like a 307, a 308 keeps the method, so following it would repeat the deletion request at the
    // other origin.
    LoopbackHttpServer::Response moved = LoopbackHttpServer::Response::text(308, {});
    moved.headers.append({"Location", elsewhere.url("/delete-account").toEncoded()});
    server.http().route("POST", "/delete-account", moved);
    EXPECT_FALSE(QCoro::waitFor(manager->deleteAccount()));
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    EXPECT_TRUE(manager->isSignedIn());
}

// A client whose sign-in state changes the test sends itself.
class ScriptedAuthClient final : public BackendAuthClient {
public:
    // Fails, so that the manager's restore ends signed out and the scripted events start from a
    // known state.
    QCoro::Task<Result<AuthSession>> session() override
    {
        co_return Result<AuthSession>::failure(authError(QStringLiteral("none")));
    }
    QCoro::Task<Result<AuthSession>> signInWithPassword(QString, QString) override
    {
        co_return Result<AuthSession>::failure(authError({}));
    }
    QCoro::Task<Result<AuthSignUpResponse>> signUp(QString, QString) override
    {
        co_return Result<AuthSignUpResponse>::failure(authError({}));
    }
    QCoro::Task<Result<>> signOut(SignOutScope) override { co_return Result<>::failure(authError({})); }
    // Emitted on the caller's own thread, so the manager has dealt with the event when this
    // returns and a test can look at the result straight away.
    void send(AuthChangeEvent event, std::optional<AuthSession> session) { emit authStateChanged(event, session); }
};

TEST(AuthStateListener, FollowsTheSignInStateChanges)
{
    ScriptedAuthClient client;
    test::FakeClock clock;
    AuthManager account(client, std::nullopt, clock);
    QSignalSpy restored(&account, &AuthManager::restoreFinished);
    // The restore must be over before the first event, or its outcome could overwrite what the
    // event set.
    ASSERT_TRUE(restored.wait(5000));
    const auto session = [](const char* id) {
        return std::optional<AuthSession>(
            AuthSession{QStringLiteral("t"),
                        QStringLiteral("r"),
                        {},
                        AuthUser{QString::fromLatin1(id), QString::fromLatin1(id) + "@x"}});
    };
    struct Step {
        AuthChangeEvent event;
        std::optional<AuthSession> session;
        std::optional<QString> userAfter;
    };
    // One manager goes through all the steps, so each expected user builds on the one before.
    // signedIn, tokenRefreshed and userUpdated take the user from the session, and signedIn
    // without a session signs out. signedOut clears the user even when a session comes with it.
    // The remaining events change nothing, with or without a session: after passwordRecovery with
    // "c" the user is still "b".
    const Step steps[] = {
        {AuthChangeEvent::initialSession, session("a"), std::nullopt},
        {AuthChangeEvent::signedIn, session("a"), QStringLiteral("a")},
        {AuthChangeEvent::tokenRefreshed, session("b"), QStringLiteral("b")},
        {AuthChangeEvent::passwordRecovery, session("c"), QStringLiteral("b")},
        {AuthChangeEvent::userDeleted, std::nullopt, QStringLiteral("b")},
        {AuthChangeEvent::mfaChallengeVerified, session("c"), QStringLiteral("b")},
        {AuthChangeEvent::initialSession, std::nullopt, QStringLiteral("b")},
        {AuthChangeEvent::userUpdated, session("c"), QStringLiteral("c")},
        {AuthChangeEvent::signedOut, session("c"), std::nullopt},
        {AuthChangeEvent::userUpdated, session("d"), QStringLiteral("d")},
        {AuthChangeEvent::signedIn, std::nullopt, std::nullopt},
    };
    int index = 0;
    for (const Step& step : steps) {
        // The events repeat, so the index is what tells the failing step.
        SCOPED_TRACE(index++);
        client.send(step.event, step.session);
        EXPECT_EQ(account.currentUser() ? std::optional<QString>(account.currentUser()->id) : std::nullopt,
                  step.userAfter);
    }
}

TEST(FriendlyAuthErrorMessage, RewordsKnownFailuresAndKeepsOthers)
{
    // Known failures are recognised whatever their case and with other text around them, as the
    // second row shows. The last three rows are not known ones, though they mention a password or
    // characters, and must come back letter for letter.
    const std::pair<const char*, const char*> cases[] = {
        {"Invalid login credentials", "Invalid email or password."},
        {"AuthApiError: INVALID EMAIL OR PASSWORD", "Invalid email or password."},
        {"Email not confirmed", "Check your inbox and confirm your email first."},
        {"User already registered", "An account with this email already exists."},
        {"Password should be at least 6 characters.", "Password must be at least 6 characters."},
        {"Password is too weak", "Password is too weak"},
        {"Only 12 Characters allowed in the name", "Only 12 Characters allowed in the name"},
        {"The Network Connection Was Lost.", "The Network Connection Was Lost."},
    };
    for (const auto& [description, message] : cases)
        EXPECT_EQ(AuthManager::friendlyAuthErrorMessage(authError(QString::fromUtf8(description))),
                  QString::fromUtf8(message))
            << description;
}

} // namespace
