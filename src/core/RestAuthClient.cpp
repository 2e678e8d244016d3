/*
 * Signs users up, in and out over the account service's REST API, keeps the session in local
 * storage and renews it shortly before it expires. Requests go through post(), which turns each
 * outcome into a Reply; a reply carrying a session passes through startSession(), which stores it
 * before success is reported. session() works from the stored copy and hands it out, renews it or
 * reports why it can't. Calls that overlap a renewal share its result through m_refreshing,
 * m_lastRefresh and refreshFinished, while m_heldRenewal delays new attempts. configurationError()
 * must have passed before post() runs.
 */
#include "core/RestAuthClient.h"

#include "core/YorbAuthLocalStorage.h"
#include "platform/AppConfig.h"
#include "platform/JsonInteger.h"
#include "platform/NextSignal.h"
#include "platform/UrlPolicy.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <cmath>

namespace kolvi {

namespace {

// Sessions and error answers are small; anything larger is not the service speaking.
constexpr qsizetype replyLimit = qsizetype{256} * 1024;
constexpr qsizetype errorReplyLimit = qsizetype{16} * 1024;
const QString tokenPath = QStringLiteral("/auth/v1/token");
// The address of the service a stored session came from, kept beside the service's own fields.
const QString serviceField = QStringLiteral("kolvi_service");

QUrlQuery grant(const QString& type)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("grant_type"), type);
    return query;
}

QJsonObject credentials(const QString& email, const QString& password)
{
    return QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
}

// Only the id is required: a missing or non-string id reads as empty and gives no user, while a
// missing e-mail is kept as an empty string.
std::optional<AuthUser> userFrom(const QJsonObject& object)
{
    const QString id = object.value(QStringLiteral("id")).toString();
    if (id.isEmpty())
        return std::nullopt;
    return AuthUser{id, object.value(QStringLiteral("email")).toString()};
}

// Seconds (a point in time since 1970, or a lifetime) from a JSON number, a fraction dropped; absent
// for anything outside 0 to the end of year 9999, so a point plus a lifetime still fits.
std::optional<qint64> secondsFrom(const QJsonValue& value)
{
    constexpr qint64 latest = 253'402'300'799; // 9999-12-31T23:59:59Z
    // A number sent as a JSON string is absent too, as isDouble() is false for it. 3600.9 gives
    // 3600.
    return value.isDouble() ? JsonInteger::fromDouble(std::trunc(value.toDouble()), 0, latest) : std::nullopt;
}

// Reads service replies and stored sessions alike, so both need an access token, a user with an id
// and an absolute expires_at. A missing refresh token is let through as an empty string.
std::optional<AuthSession> sessionFrom(const QJsonObject& object)
{
    const QString accessToken = object.value(QStringLiteral("access_token")).toString();
    const std::optional<AuthUser> user = userFrom(object.value(QStringLiteral("user")).toObject());
    const std::optional<qint64> expiresAt = secondsFrom(object.value(QStringLiteral("expires_at")));
    if (accessToken.isEmpty() || !user || !expiresAt)
        return std::nullopt;
    return AuthSession{accessToken, object.value(QStringLiteral("refresh_token")).toString(),
                       QDateTime::fromSecsSinceEpoch(*expiresAt, Qt::UTC), *user};
}

Error unexpectedAnswer()
{
    return authError(QStringLiteral("The account service sent an answer Kolvi doesn't understand."));
}

} // namespace

// The first call has to come once the QCoreApplication exists, since that instance becomes the
// client's parent; the reference is good only while the application lives.
BackendAuthClient& sharedBackendClient()
{
    static YorbAuthLocalStorage storage(YorbAuthLocalStorage::sharedService);
    // Owned by the application, so it goes before the event loop's objects do.
    static RestAuthClient* client =
        new RestAuthClient(AppConfig::value(AppConfig::BackendProjectURL), AppConfig::value(AppConfig::BackendAnonKey),
                           storage, Clock::system(), QCoreApplication::instance());
    return *client;
}

RestAuthClient::RestAuthClient(std::optional<QString> projectURL, std::optional<QString> anonKey,
                               AuthLocalStorage& storage, Clock& clock, QObject* parent)
    : BackendAuthClient(parent)
    , m_projectURL(std::move(projectURL))
    , m_anonKey(std::move(anonKey))
    , m_storage(storage)
    , m_clock(clock)
    , m_http(clock)
{
}

// Missing values are collected first so that one message names them both, and because the checks
// after them dereference m_projectURL.
std::optional<Error> RestAuthClient::configurationError() const
{
    QStringList missing;
    if (!m_projectURL)
        missing.append(AppConfig::BackendProjectURL);
    if (!m_anonKey)
        missing.append(AppConfig::BackendAnonKey);
    if (!missing.isEmpty())
        return authError(AppConfig::missingMessage(missing));
    // The default parsing mode would try to repair a malformed address; strict mode leaves it
    // invalid. An address typed without a scheme can parse as a bare path, which the host check
    // turns down.
    const QUrl url(*m_projectURL, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return authError(QStringLiteral("BackendProjectURL \"%1\" is not a valid address.").arg(*m_projectURL));
    if (!UrlPolicy::mayCarrySecrets(url))
        return authError(QStringLiteral("BackendProjectURL must use https (or http to a loopback address): "
                                        "passwords and tokens are never sent in the clear."));
    return std::nullopt;
}

// stored() compares this text with the address kept in the session, so adding or dropping a
// closing slash in the configuration doesn't orphan a session. It also works with no URL
// configured, which a local signOut() relies on, as that path skips configurationError().
QString RestAuthClient::serviceAddress() const
{
    QString base = m_projectURL.value_or(QString());
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

// Parameters are taken by value because the coroutine outlives the caller's temporaries while it
// waits. A transport failure isn't thrown or returned separately: it comes back as a Reply with
// status 0, which succeeded() rejects and failureOf() unpacks.
QCoro::Task<RestAuthClient::Reply> RestAuthClient::post(QString path, QUrlQuery query, QJsonObject body, QString bearer)
{
    QUrl url(serviceAddress() + path);
    url.setQuery(query);
    HttpRequest request("POST", url);
    request.setCredential("apikey", m_anonKey->toUtf8());
    request.setHeader("Content-Type", "application/json");
    if (!bearer.isEmpty())
        request.setCredential("Authorization", "Bearer " + bearer.toUtf8());
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.deadline = requestTimeout;
    request.bodyLimit = replyLimit;
    request.errorBodyLimit = errorReplyLimit;

    const Result<HttpResponse> answer = co_await m_http.send(request);
    Reply result;
    if (!answer.isSuccess()) {
        result.transportError = answer.error();
        co_return result;
    }
    result.status = answer.value().status;
    result.body = answer.value().body;
    // Made absolute on the injected clock, the same one session() later compares the hold with.
    result.retryAt = answer.value().retryAt(m_clock.now());
    co_return result;
}

bool RestAuthClient::Reply::refusesRefreshToken() const
{
    if (status == 401 || status == 403)
        return true;
    // A 400 can also mean a malformed request, so it counts only when the body names the grant as
    // invalid. A body that isn't JSON parses to an empty object and therefore doesn't count.
    return status == 400
        && QJsonDocument::fromJson(body).object().value(QStringLiteral("error")).toString()
        == QLatin1String("invalid_grant");
}

Error RestAuthClient::failureOf(const Reply& reply) const
{
    if (reply.status == 0)
        return reply.transportError;
    const QJsonObject object = QJsonDocument::fromJson(reply.body).object();
    // The first field holding non-empty text wins, so readable sentences are preferred to the
    // short code in "error". With "error" as "invalid_grant" and "error_description" as "Token
    // expired", the user sees "Token expired".
    for (const char* field : {"msg", "message", "error_description", "error"}) {
        const QString text = object.value(QLatin1String(field)).toString();
        if (!text.isEmpty())
            return authError(text);
    }
    return authError(QStringLiteral("The account service answered with status %1.").arg(reply.status));
}

QJsonObject RestAuthClient::sessionObject(const QByteArray& body) const
{
    QJsonObject object = QJsonDocument::fromJson(body).object();
    const std::optional<qint64> expiresIn = secondsFrom(object.value(QStringLiteral("expires_in")));
    // An expires_at already present is kept, even if unusable, in which case sessionFrom() below
    // rejects the whole object. Otherwise, at 1700000000 with expires_in 3600, expires_at becomes
    // 1700003600. Storing the point in time matters because a lifetime alone means nothing when
    // read back later.
    if (!object.contains(QStringLiteral("expires_at")) && expiresIn)
        object.insert(QStringLiteral("expires_at"), double(m_clock.now().toSecsSinceEpoch() + *expiresIn));
    return sessionFrom(object) ? object : QJsonObject();
}

QCoro::Task<RestAuthClient::Stored> RestAuthClient::stored()
{
    const std::optional<QByteArray> bytes = co_await m_storage.retrieve(storageKey);
    if (!bytes)
        co_return Stored{};
    // Damaged data parses to an empty object, gives no session and ends up the same as an empty
    // storage.
    const QJsonObject object = QJsonDocument::fromJson(*bytes).object();
    std::optional<AuthSession> session = sessionFrom(object);
    // Its tokens belong to the service that issued them: one kept for another address is never
    // sent here, nor one kept by a version that didn't note the address anywhere.
    const QString service = object.value(serviceField).toString();
    if (session && service.isEmpty())
        co_return Stored{.isOfUnknownService = true};
    if (session && service != serviceAddress())
        co_return Stored{.isElsewhere = true};
    co_return Stored{.session = std::move(session)};
}

// Sessions of another or an unknown service count as none here, because stored() reports those by
// flag without handing out their tokens.
QCoro::Task<std::optional<AuthSession>> RestAuthClient::storedSession()
{
    co_return (co_await stored()).session;
}

QCoro::Task<std::optional<Error>> RestAuthClient::keep(QJsonObject session)
{
    // The parameter is this coroutine's own copy, so the caller's object stays free of the extra
    // field. insert() replaces a field of that name if the reply had one.
    session.insert(serviceField, serviceAddress());
    co_return co_await m_storage.store(storageKey, QJsonDocument(session).toJson(QJsonDocument::Compact));
}

// Stores the session a successful reply carries.
QCoro::Task<Result<AuthSession>> RestAuthClient::startSession(Reply reply)
{
    using Outcome = Result<AuthSession>;
    const QJsonObject object = sessionObject(reply.body);
    if (object.isEmpty())
        co_return Outcome::failure(unexpectedAnswer());
    // A session that can't be stored is reported as a failure, because later session() calls read
    // it from the storage.
    if (const std::optional<Error> error = co_await keep(object))
        co_return Outcome::failure(*error);
    // The hold belonged to the previous session's renewal and must not delay the new one's.
    m_heldRenewal.reset();
    // Dereferencing is fine here: sessionObject() returns a non-empty object only if sessionFrom()
    // accepted it.
    co_return Outcome::success(*sessionFrom(object));
}

// Leaves the storage alone; both callers have dealt with it before the signal goes out.
void RestAuthClient::signedOutLocally()
{
    m_heldRenewal.reset();
    emit authStateChanged(AuthChangeEvent::signedOut, std::nullopt);
}

QCoro::Task<Result<AuthSession>> RestAuthClient::session()
{
    using Outcome = Result<AuthSession>;
    if (const std::optional<Error> error = configurationError())
        co_return Outcome::failure(*error);
    // During a renewal the stored session is the one being replaced, so its outcome is awaited
    // instead. The same test follows the storage read below, because another caller can start a
    // renewal while this one is suspended there.
    if (m_refreshing)
        co_return co_await awaitRunningRefresh();
    const Stored kept = co_await this->stored();
    // Removing the session makes this a one-time answer: the next call finds nothing and reports a
    // missing session. The separate error code lets a caller tell the two apart.
    if (kept.isOfUnknownService) {
        co_await m_storage.remove(storageKey);
        co_return Outcome::failure(Error::plain(authErrorDomain, sessionOfUnknownServiceCode,
                                                QStringLiteral("The stored session was kept by an earlier version, "
                                                               "which didn't note the service it came from.")));
    }
    const std::optional<AuthSession>& stored = kept.session;
    if (!stored)
        co_return Outcome::failure(authError(QStringLiteral("Auth session missing.")));
    // With the 30 second margin, at 12:00:00 a token expiring at 12:00:31 is handed out, while one
    // expiring at 12:00:30 is renewed.
    if (stored->expiresAt > m_clock.now().addSecs(refreshMargin.count()))
        co_return Outcome::success(*stored);
    // Refresh tokens are single-use: every caller waits for the one renewal already under way.
    if (m_refreshing)
        co_return co_await awaitRunningRefresh();
    // Until the hold ends no request is sent. A hold that has passed needs no clearing, as the
    // comparison simply stops matching.
    if (m_heldRenewal && m_clock.now() < m_heldRenewal->until)
        co_return unrenewed(*stored, m_heldRenewal->cause);
    co_return co_await refresh(*stored);
}

// Call only while m_refreshing is set, or the signal may not come. refresh() fills m_lastRefresh
// before emitting, so it has a value on waking.
QCoro::Task<Result<AuthSession>> RestAuthClient::awaitRunningRefresh()
{
    NextSignal finished(this, &RestAuthClient::refreshFinished);
    co_await finished;
    co_return *m_lastRefresh;
}

QCoro::Task<Result<AuthSession>> RestAuthClient::refresh(AuthSession stale)
{
    // Set before the first suspension, with none between the check in session() and here, so two
    // callers can't both send the refresh token.
    m_refreshing = true;
    QJsonObject body;
    body.insert(QStringLiteral("refresh_token"), stale.refreshToken);
    const Reply reply = co_await post(tokenPath, grant(QStringLiteral("refresh_token")), body);
    // Result needs a starting value, so the failure is built even for a good reply and then
    // replaced.
    Result<AuthSession> result = Result<AuthSession>::failure(failureOf(reply));
    if (reply.succeeded())
        result = co_await startSession(reply);
    // Listeners run while m_refreshing is still set, so a session() call made from one waits for
    // refreshFinished.
    if (result.isSuccess())
        emit authStateChanged(AuthChangeEvent::tokenRefreshed, result.value());
    else
        result = co_await afterFailedRenewal(stale, reply, result.error());
    // Flag and result are settled before the signal: a woken waiter reads the result and, if it
    // calls session() again, must not wait for a signal already sent.
    m_refreshing = false;
    m_lastRefresh = result;
    emit refreshFinished();
    co_return result;
}

QCoro::Task<Result<AuthSession>> RestAuthClient::afterFailedRenewal(AuthSession stale, Reply reply, Error error)
{
    // Only the service's word on the refresh token ends the session: a rate limit, a time-out, a
    // proxy in the way or an outage may pass.
    const bool turnedDown = reply.refusesRefreshToken();
    // Emitted ahead of the sign-out, so listeners learn the cause before they hear signedOut.
    emit renewalFailed(error, turnedDown);
    if (turnedDown) {
        co_await m_storage.remove(storageKey);
        signedOutLocally();
        co_return Result<AuthSession>::failure(error);
    }
    // Without a Retry-After no hold is set, and the next session() call tries again.
    if (reply.retryAt)
        m_heldRenewal = HeldRenewal{*reply.retryAt, error};
    co_return unrenewed(stale, error);
}

// Because renewal starts before expiry, a failure can be covered for a while: a token with 20
// seconds left is still returned as success, and once it has expired the caller gets the cause.
Result<AuthSession> RestAuthClient::unrenewed(const AuthSession& stale, const Error& cause) const
{
    if (stale.expiresAt > m_clock.now())
        return Result<AuthSession>::success(stale);
    return Result<AuthSession>::failure(cause);
}

// A refused sign-in returns before startSession(), leaving any session already stored as it was.
QCoro::Task<Result<AuthSession>> RestAuthClient::signInWithPassword(QString email, QString password)
{
    using Outcome = Result<AuthSession>;
    if (const std::optional<Error> error = configurationError())
        co_return Outcome::failure(*error);
    const Reply reply = co_await post(tokenPath, grant(QStringLiteral("password")), credentials(email, password));
    if (!reply.succeeded())
        co_return Outcome::failure(failureOf(reply));
    const Outcome result = co_await startSession(reply);
    if (result.isSuccess())
        emit authStateChanged(AuthChangeEvent::signedIn, result.value());
    co_return result;
}

QCoro::Task<Result<AuthSignUpResponse>> RestAuthClient::signUp(QString email, QString password)
{
    using Outcome = Result<AuthSignUpResponse>;
    if (const std::optional<Error> error = configurationError())
        co_return Outcome::failure(*error);
    const Reply reply = co_await post(QStringLiteral("/auth/v1/signup"), {}, credentials(email, password));
    if (!reply.succeeded())
        co_return Outcome::failure(failureOf(reply));
    const QJsonObject object = QJsonDocument::fromJson(reply.body).object();
    // The presence of a token separates the two successful answers. Without one nothing is stored
    // and no signedIn is emitted, and the caller sees a response with a user but no session.
    if (!object.contains(QStringLiteral("access_token"))) {
        // The address has to be confirmed first: the answer is the new user alone.
        const std::optional<AuthUser> user = userFrom(object);
        if (!user)
            co_return Outcome::failure(unexpectedAnswer());
        co_return Outcome::success(AuthSignUpResponse{std::nullopt, *user});
    }
    const Result<AuthSession> session = co_await startSession(reply);
    if (!session.isSuccess())
        co_return Outcome::unsuccessful(session);
    emit authStateChanged(AuthChangeEvent::signedIn, session.value());
    co_return Outcome::success(AuthSignUpResponse{session.value(), session.value().user});
}

QCoro::Task<Result<>> RestAuthClient::signOut(SignOutScope scope)
{
    using Outcome = Result<>;
    if (scope == SignOutScope::global) {
        // Logging out needs a valid access token, so session() may renew it first. If the service
        // refuses the refresh token, the stored session is gone afterwards and the code falls
        // through to the local sign-out.
        const Result<AuthSession> current = co_await session();
        if (current.isSuccess()) {
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("scope"), QStringLiteral("global"));
            const Reply reply =
                co_await post(QStringLiteral("/auth/v1/logout"), query, {}, current.value().accessToken);
            // 401, 403 and 404: the session is already over on the service.
            const bool over = reply.succeeded() || reply.status == 401 || reply.status == 403 || reply.status == 404;
            if (!over)
                co_return Outcome::failure(failureOf(reply));
        } else if (co_await storedSession()) {
            co_return Outcome::unsuccessful(current); // stored but can't be renewed now: keep it for a later try
        }
    }
    // Another service's session is left for that service.
    if (!(co_await stored()).isElsewhere)
        co_await m_storage.remove(storageKey);
    // Reached with nothing stored as well, so signedOut doesn't prove that a session existed.
    signedOutLocally();
    co_return Outcome::success();
}

} // namespace kolvi
