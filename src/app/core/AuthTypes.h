#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>
#include <utility>
#include <variant>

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

// A failure of the authentication client, with the description shown (after rewording) to people.
struct AuthError {
    QString localizedDescription;
};

// The value of an operation of the authentication client, or its failure.
template <typename T>
class AuthResult {
public:
    AuthResult(T value) : m_state(std::move(value)) {}
    AuthResult(AuthError error) : m_state(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_state); }
    const T& value() const { return std::get<T>(m_state); }
    const AuthError& error() const { return std::get<AuthError>(m_state); }

private:
    std::variant<T, AuthError> m_state;
};

// Success without a value.
struct AuthDone {};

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
    local,  // only the session stored here
};

} // namespace kolvi

Q_DECLARE_METATYPE(kolvi::AuthChangeEvent)
Q_DECLARE_METATYPE(std::optional<kolvi::AuthSession>)
