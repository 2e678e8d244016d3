#pragma once

#include "platform/Error.h"
#include "platform/Result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

namespace kolvi {

// The user record of the authentication service. The program relies on its presence and e-mail.
struct AuthUser {
    QString id;
    QString email;
    friend bool operator==(const AuthUser&, const AuthUser&) = default;
};

// A signed-in session: the access token proxy requests carry, how to renew it and whose it is.
struct AuthSession {
    QString accessToken;
    QString refreshToken;
    QDateTime expiresAt;
    AuthUser user;
};

// What sign-up returns: a session when the account is usable at once, else only the new user
// (the service wants the e-mail address confirmed first).
struct AuthSignUpResponse {
    std::optional<AuthSession> session;
    AuthUser user;
};

// Failures of the authentication client carry this domain and a description shown (after
// rewording) to people.
inline const QString authErrorDomain = QStringLiteral("Auth");

inline Error authError(const QString& description)
{
    return Error::plain(authErrorDomain, 0, description);
}

// The sign-in's own failures, told apart from the service's words (code 0) by their codes.
enum AuthErrorCode {
    // No access token that is still valid is left to send.
    noValidSignInCode = 1,
    // The stored session came from a version that didn't note which service issued it.
    sessionOfUnknownServiceCode = 2,
};

// What a request that must carry the access token fails with when there is none left to send.
inline Error noValidSignIn()
{
    return Error::plain(authErrorDomain, noValidSignInCode,
                        QStringLiteral("Sign-in failed: no valid access token is left to send, so nothing was sent."));
}

enum class AuthChangeEvent {
    initialSession,
    passwordRecovery,
    signedIn,
    signedOut,
    tokenRefreshed,
    userUpdated,
    userDeleted,
    mfaChallengeVerified,
};

enum class SignOutScope {
    global, // every session of the user, on the service too
    local, // only the session stored here
};

} // namespace kolvi

Q_DECLARE_METATYPE(kolvi::AuthChangeEvent)
Q_DECLARE_METATYPE(std::optional<kolvi::AuthSession>)
