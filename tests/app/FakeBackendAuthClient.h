#pragma once

#include "core/BackendAuthClient.h"

#include <QList>
#include <QPair>

namespace kolvi::test {

// An authentication service in memory: records the credentials it is given and answers with a
// session for that address, or with the failure set in `failure`.
class FakeBackendAuthClient : public BackendAuthClient {
    Q_OBJECT
public:
    std::optional<AuthSession> stored;
    std::optional<Error> failure;
    // What a sign-out fails with; none: it succeeds.
    std::optional<Error> signOutFailure;
    QList<QPair<QString, QString>> signIns;
    QList<QPair<QString, QString>> signUps;

    FakeBackendAuthClient() = default;
    // Holds the session of the user with this address, who signed in on an earlier run.
    explicit FakeBackendAuthClient(const QString& signedInEmail) : stored(sessionFor(signedInEmail)) { }

    static AuthSession sessionFor(const QString& email)
    {
        return AuthSession{QStringLiteral("access"), QStringLiteral("refresh"),
                           QDateTime::currentDateTimeUtc().addSecs(3600), AuthUser{QStringLiteral("user-1"), email}};
    }

    QCoro::Task<Result<AuthSession>> session() override
    {
        if (stored)
            co_return Result<AuthSession>::success(*stored);
        co_return Result<AuthSession>::failure(authError(QStringLiteral("no session")));
    }

    QCoro::Task<Result<AuthSession>> signInWithPassword(QString email, QString password) override
    {
        signIns.append({email, password});
        if (failure)
            co_return Result<AuthSession>::failure(*failure);
        co_return Result<AuthSession>::success(sessionFor(email));
    }

    QCoro::Task<Result<AuthSignUpResponse>> signUp(QString email, QString password) override
    {
        signUps.append({email, password});
        if (failure)
            co_return Result<AuthSignUpResponse>::failure(*failure);
        const AuthSession session = sessionFor(email);
        co_return Result<AuthSignUpResponse>::success(AuthSignUpResponse{session, session.user});
    }

    QCoro::Task<Result<>> signOut(SignOutScope) override
    {
        if (signOutFailure)
            co_return Result<>::failure(*signOutFailure);
        co_return Result<>::success();
    }

    // What the service reports when its state changes (a sign-in elsewhere, a token refresh ...).
    void report(AuthChangeEvent event, const std::optional<AuthSession>& session)
    {
        emit authStateChanged(event, session);
    }
};

} // namespace kolvi::test
