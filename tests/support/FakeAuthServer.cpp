/*
 * Plays an authentication service from maps held in memory. The constructor binds the routes to
 * handlers, which look up users and tokens and answer in JSON, while the setters let a test change
 * the answers between requests. One mutex covers this state: public methods and route wrappers
 * take it, and the private handlers and helpers rely on it being held. Tokens lead to an e-mail
 * address, which in turn leads to the user.
 */
#include "support/FakeAuthServer.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace kolvi::test {

namespace {

using Response = LoopbackHttpServer::Response;

// Field and text are pasted in without escaping, so they must hold no quotes or backslashes. The
// field's name differs from route to route.
Response error(int status, const QByteArray& field, const QByteArray& text)
{
    return Response::json(status, "{\"" + field + "\":\"" + text + "\"}");
}

// A body that isn't a JSON object gives an empty object, whose fields then read as empty strings.
QJsonObject bodyOf(const LoopbackHttpServer::Request& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

FakeAuthServer::FakeAuthServer()
{
    // Wraps a handler so that the key is checked first and the lock is then held for the whole
    // handler. The mutex is not recursive: a handler that called a public method such as hasUser()
    // would block for good.
    const auto guarded = [this](Response (FakeAuthServer::*route)(const Request&)) {
        return [this, route](const Request& request) {
            if (request.header("apikey") != anonKey)
                return error(401, "message", "Invalid API key");
            QMutexLocker lock(&m_mutex);
            return (this->*route)(request);
        };
    };
    m_http.route("POST", QStringLiteral("/auth/v1/token"), guarded(&FakeAuthServer::token));
    m_http.route("POST", QStringLiteral("/auth/v1/signup"), guarded(&FakeAuthServer::signUp));
    m_http.route("POST", QStringLiteral("/auth/v1/logout"), guarded(&FakeAuthServer::logout));
    // Not wrapped by guarded, since this route asks for no "apikey" header; the bearer token alone
    // decides. It has to take the lock itself.
    m_http.route("POST", QStringLiteral("/delete-account"), [this](const Request& request) {
        QMutexLocker lock(&m_mutex);
        return deleteAccount(request);
    });
}

void FakeAuthServer::addUser(const QString& email, const QString& password, bool confirmed)
{
    QMutexLocker lock(&m_mutex);
    // Adding an address again replaces its user, who then gets a new id.
    m_users.insert(email, User{QStringLiteral("user-%1").arg(m_nextId++), email, password, confirmed});
}

bool FakeAuthServer::hasUser(const QString& email) const
{
    QMutexLocker lock(&m_mutex);
    return m_users.contains(email);
}

QString FakeAuthServer::userId(const QString& email) const
{
    QMutexLocker lock(&m_mutex);
    // An unknown address gives an empty id.
    return m_users.value(email).id;
}

void FakeAuthServer::setSignUpNeedsConfirmation(bool needsConfirmation)
{
    QMutexLocker lock(&m_mutex);
    m_signUpNeedsConfirmation = needsConfirmation;
}

void FakeAuthServer::setExpiresIn(int seconds)
{
    QMutexLocker lock(&m_mutex);
    m_expiresIn = seconds;
}

void FakeAuthServer::setRefreshedEmail(const QString& email)
{
    QMutexLocker lock(&m_mutex);
    m_refreshedEmail = email;
}

void FakeAuthServer::revokeRefreshTokens()
{
    QMutexLocker lock(&m_mutex);
    // Access tokens stay valid, so a session goes on working until it has to be renewed.
    m_refreshTokens.clear();
}

void FakeAuthServer::setRefreshAnswer(std::optional<LoopbackHttpServer::Response> answer)
{
    QMutexLocker lock(&m_mutex);
    m_refreshAnswer = std::move(answer);
}

void FakeAuthServer::setLogoutStatus(std::optional<int> status)
{
    QMutexLocker lock(&m_mutex);
    m_logoutStatus = status;
}

void FakeAuthServer::setDeleteAccountStatus(int status)
{
    QMutexLocker lock(&m_mutex);
    m_deleteAccountStatus = status;
}

QByteArray FakeAuthServer::userJson(const User& user)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("id"), user.id},
                                     {QStringLiteral("email"), user.email},
                                     {QStringLiteral("aud"), QStringLiteral("authenticated")}})
        .toJson(QJsonDocument::Compact);
}

Response FakeAuthServer::session(const User& user)
{
    // Users and tokens draw on one counter, so no number comes twice: after a first user "user-1",
    // the first session gets "access-2" and "refresh-3". Earlier sessions of the user are kept.
    const QString access = QStringLiteral("access-%1").arg(m_nextId++);
    const QString refresh = QStringLiteral("refresh-%1").arg(m_nextId++);
    m_accessTokens.insert(access, user.email);
    m_refreshTokens.insert(refresh, user.email);
    return Response::json(200,
                          "{\"access_token\":\"" + access.toUtf8()
                              + "\",\"token_type\":\"bearer\",\"expires_in\":" + QByteArray::number(m_expiresIn)
                              + ",\"refresh_token\":\"" + refresh.toUtf8() + "\",\"user\":" + userJson(user) + "}");
}

std::optional<QString> FakeAuthServer::bearerUser(const Request& request) const
{
    const QByteArray authorization = request.header("authorization");
    if (!authorization.startsWith("Bearer "))
        return std::nullopt;
    // Skips the seven characters of "Bearer ".
    const QString token = QString::fromUtf8(authorization.mid(7));
    if (!m_accessTokens.contains(token))
        return std::nullopt;
    return m_accessTokens.value(token);
}

Response FakeAuthServer::token(const Request& request)
{
    const QJsonObject body = bodyOf(request);
    const QString grant = request.query.queryItemValue(QStringLiteral("grant_type"));
    if (grant == QStringLiteral("password")) {
        const auto user = m_users.constFind(body.value(QStringLiteral("email")).toString());
        // An unknown address and a wrong password get the same answer. The unconfirmed address is
        // reported only after the password has matched.
        if (user == m_users.cend() || user->password != body.value(QStringLiteral("password")).toString())
            return error(400, "error_description", "Invalid login credentials");
        if (!user->confirmed)
            return error(400, "error_description", "Email not confirmed");
        return session(*user);
    }
    if (grant == QStringLiteral("refresh_token")) {
        // Answered before the refresh token is looked at, so the token isn't used up and the same
        // renewal can succeed later.
        if (m_refreshAnswer)
            return *m_refreshAnswer;
        const QString refresh = body.value(QStringLiteral("refresh_token")).toString();
        if (!m_refreshTokens.contains(refresh)) {
            return Response::json(400,
                                  R"({"error":"invalid_grant",)"
                                  R"("error_description":"Invalid Refresh Token: Refresh Token Not Found"})");
        }
        // take() removes the token as it reads it, which makes it single-use: a second renewal
        // with it gets the 400 above. The caller has to keep the new one from the answer.
        QString email = m_refreshTokens.take(refresh);
        if (m_refreshedEmail) {
            email = *m_refreshedEmail;
            // A known address keeps its user and id; a new one gets a fresh id, so the renewed
            // session belongs to a different user.
            if (!m_users.contains(email))
                m_users.insert(email, User{QStringLiteral("user-%1").arg(m_nextId++), email, {}, true});
        }
        return session(m_users.value(email));
    }
    return error(400, "msg", "unsupported_grant_type");
}

Response FakeAuthServer::signUp(const Request& request)
{
    const QJsonObject body = bodyOf(request);
    const QString email = body.value(QStringLiteral("email")).toString();
    const QString password = body.value(QStringLiteral("password")).toString();
    // Tested before the password, so a registered address gets this answer even with a short
    // password.
    if (m_users.contains(email))
        return error(422, "msg", "User already registered");
    if (password.size() < 6)
        return error(422, "msg", "Password should be at least 6 characters.");
    // The user starts out unconfirmed when confirmation is wanted, so a password sign-in is
    // refused until addUser() replaces the entry with a confirmed one.
    const User user{QStringLiteral("user-%1").arg(m_nextId++), email, password, !m_signUpNeedsConfirmation};
    m_users.insert(email, user);
    if (m_signUpNeedsConfirmation)
        return Response::json(200, userJson(user));
    return session(user);
}

Response FakeAuthServer::logout(const Request& request)
{
    // Comes before the token check and leaves both token maps alone, so the sessions outlive a
    // sign-out answered this way.
    if (m_logoutStatus)
        return error(*m_logoutStatus, "msg", "Logout failed on the service");
    // The address is a copy, so it stays usable while the entries it came from are removed below.
    const std::optional<QString> email = bearerUser(request);
    if (!email)
        return error(401, "msg", "invalid JWT");
    // scope=global: every session of the user ends.
    for (auto* tokens : {&m_accessTokens, &m_refreshTokens})
        tokens->removeIf([&email](const auto& entry) { return entry.value() == *email; });
    return Response::json(204, {});
}

Response FakeAuthServer::deleteAccount(const Request& request)
{
    const std::optional<QString> email = bearerUser(request);
    if (!email)
        return error(401, "error", "Unauthorized");
    // With a status such as 500 the user stays, so a test can check a failed deletion and try
    // again.
    if (m_deleteAccountStatus >= 200 && m_deleteAccountStatus <= 299)
        m_users.remove(*email);
    // A 204 answer carries no body; other statuses get an empty JSON object.
    return Response::json(m_deleteAccountStatus, m_deleteAccountStatus == 204 ? QByteArray() : QByteArray("{}"));
}

} // namespace kolvi::test
