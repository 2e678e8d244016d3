#include "app/core/BackendAuthClient.h"

namespace kolvi {

namespace {

// Placeholder until the REST client lands: behaves as a backend that nobody is signed in to.
class UnconfiguredAuthClient final : public BackendAuthClient {
public:
    QCoro::Task<AuthResult<AuthSession>> session() override { co_return failure(); }
    QCoro::Task<AuthResult<AuthSession>> signInWithPassword(QString, QString) override { co_return failure(); }
    QCoro::Task<AuthResult<AuthSignUpResponse>> signUp(QString, QString) override { co_return failure(); }
    QCoro::Task<AuthResult<AuthDone>> signOut(SignOutScope) override { co_return failure(); }

private:
    static AuthError failure() { return AuthError{QStringLiteral("The account service is not available yet.")}; }
};

} // namespace

BackendAuthClient& sharedBackendClient()
{
    static UnconfiguredAuthClient client;
    return client;
}

} // namespace kolvi
