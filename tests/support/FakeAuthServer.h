#pragma once

#include "support/LoopbackHttpServer.h"

#include <QMutex>
#include <QSet>

#include <optional>

namespace kolvi::test {

// An e-mail and password authentication service and the proxy's "/delete-account" on one loopback
// server: "/auth/v1/token" (grant_type password or refresh_token), "/auth/v1/signup",
// "/auth/v1/logout" and "/delete-account", answering like the hosted service does. Every auth route
// wants the header "apikey" = anonKey. Refresh tokens are single-use.
class FakeAuthServer {
public:
    static inline const QByteArray anonKey = QByteArrayLiteral("test-anon-key");

    FakeAuthServer();

    // The backend project address, and the proxy endpoint's base address too.
    QUrl baseUrl() const { return m_http.baseUrl(); }
    LoopbackHttpServer& http() { return m_http; }

    void addUser(const QString& email, const QString& password, bool confirmed = true);
    bool hasUser(const QString& email) const;
    QString userId(const QString& email) const;

    // Sign-up answers with the user alone (no session) until the address is confirmed.
    void setSignUpNeedsConfirmation(bool needsConfirmation);
    // Lifetime the service gives new sessions (default 3600 s).
    void setExpiresIn(int seconds);
    // The next refreshes are answered for this user instead (the service's user record changed).
    void setRefreshedEmail(const QString& email);
    // Forgets every refresh token, so renewals are turned down.
    void revokeRefreshTokens();
    // Answers renewals with this instead, keeping their refresh tokens (a rate limit, a time-out, a
    // proxy in the way); none: as the service does.
    void setRefreshAnswer(std::optional<LoopbackHttpServer::Response> answer);
    // Answers sign-out with this status instead of ending the sessions.
    void setLogoutStatus(std::optional<int> status);
    // Status of "/delete-account" for a valid token (default 204); the user is deleted on 2xx.
    void setDeleteAccountStatus(int status);

private:
    struct User {
        QString id;
        QString email;
        QString password;
        bool confirmed = true;
    };
    using Response = LoopbackHttpServer::Response;
    using Request = LoopbackHttpServer::Request;

    Response token(const Request& request);
    Response signUp(const Request& request);
    Response logout(const Request& request);
    Response deleteAccount(const Request& request);
    // A new session for the user; the caller holds the lock.
    Response session(const User& user);
    // The user whose access token the request carries as its bearer; the caller holds the lock.
    std::optional<QString> bearerUser(const Request& request) const;
    static QByteArray userJson(const User& user);

    LoopbackHttpServer m_http;
    mutable QMutex m_mutex;
    QMap<QString, User> m_users; // by e-mail
    QMap<QString, QString> m_accessTokens; // token → e-mail
    QMap<QString, QString> m_refreshTokens; // token → e-mail
    bool m_signUpNeedsConfirmation = false;
    int m_expiresIn = 3600;
    std::optional<QString> m_refreshedEmail;
    std::optional<int> m_logoutStatus;
    std::optional<Response> m_refreshAnswer;
    int m_deleteAccountStatus = 204;
    int m_nextId = 1;
};

} // namespace kolvi::test
