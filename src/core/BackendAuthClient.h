#pragma once

#include "core/AuthTypes.h"

#include <QCoroTask>
#include <QObject>

namespace kolvi {

// The authentication half of the hosted backend client: e-mail and password accounts, the stored
// session (renewed when it has expired or expires within 30 seconds) and a stream of sign-in state
// changes. Lives on the main thread; every operation suspends without blocking it.
class BackendAuthClient : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The stored session, renewed first when needed. Fails when none is stored, or when renewal
    // fails and the stored access token is no longer valid.
    virtual QCoro::Task<Result<AuthSession>> session() = 0;
    virtual QCoro::Task<Result<AuthSession>> signInWithPassword(QString email, QString password) = 0;
    virtual QCoro::Task<Result<AuthSignUpResponse>> signUp(QString email, QString password) = 0;
    virtual QCoro::Task<Result<>> signOut(SignOutScope scope) = 0;

signals:
    void authStateChanged(kolvi::AuthChangeEvent event, std::optional<kolvi::AuthSession> session);
    // A renewal of the stored session failed, for the reason given. sessionEnded: the service turned
    // it down for good and the session is no longer stored (the signed-out event follows);
    // otherwise it is kept for a later try.
    void renewalFailed(const kolvi::Error& error, bool sessionEnded);
};

// The program's one backend client, made on first use from the deployment values
// (BackendProjectURL, BackendAnonKey) with its session kept by YorbAuthLocalStorage.
// Main thread only.
BackendAuthClient& sharedBackendClient();

} // namespace kolvi
