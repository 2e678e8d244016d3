#pragma once

#include "core/AuthLocalStorage.h"
#include "core/BackendAuthClient.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"

#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

namespace kolvi {

// The e-mail and password REST API of the hosted backend under "<project>/auth/v1", every request
// with the header "apikey" set to the project's public key. The session is kept as JSON through
// the local storage under storageKey, with the address of the service it came from; its expiry is
// judged on the injected clock.
class RestAuthClient final : public BackendAuthClient {
    Q_OBJECT
public:
    static inline const QString storageKey = QStringLiteral("yorb-auth-session");
    // A session is renewed when it expires within this margin.
    static constexpr std::chrono::seconds refreshMargin{30};
    // Every request of the service ends within this time, answered or not.
    static constexpr std::chrono::seconds requestTimeout{30};

    RestAuthClient(std::optional<QString> projectURL, std::optional<QString> anonKey, AuthLocalStorage& storage,
                   Clock& clock, QObject* parent = nullptr);

    QCoro::Task<Result<AuthSession>> session() override;
    QCoro::Task<Result<AuthSession>> signInWithPassword(QString email, QString password) override;
    QCoro::Task<Result<AuthSignUpResponse>> signUp(QString email, QString password) override;
    QCoro::Task<Result<>> signOut(SignOutScope scope) override;

signals:
    void refreshFinished();

private:
    struct Reply {
        int status = 0; // 0 when no HTTP answer came
        QByteArray body;
        Error transportError;
        // When the service asked to be asked again (its Retry-After).
        std::optional<QDateTime> retryAt;
        bool succeeded() const { return status >= 200 && status <= 299; }
        // The service says the refresh token is no good: OAuth's "invalid_grant", or 401 or 403.
        bool refusesRefreshToken() const;
    };

    // Renewal waits after a failure that didn't end the session, until the service's Retry-After.
    struct HeldRenewal {
        QDateTime until;
        Error cause;
    };

    // What the storage holds: a session of this service, one of another (not to be sent here), or
    // one kept by a version that didn't note its service (to be sent nowhere).
    struct Stored {
        std::optional<AuthSession> session{};
        bool isElsewhere = false;
        bool isOfUnknownService = false;
    };

    std::optional<Error> configurationError() const;
    // The service's address without a closing slash, as routes are appended to it.
    QString serviceAddress() const;
    QCoro::Task<Reply> post(QString path, QUrlQuery query, QJsonObject body, QString bearer = {});
    QCoro::Task<Stored> stored();
    QCoro::Task<std::optional<AuthSession>> storedSession();
    QCoro::Task<std::optional<Error>> keep(QJsonObject session);
    QCoro::Task<Result<AuthSession>> refresh(AuthSession stale);
    // A renewal that failed: a refused refresh token ends the session; any other failure may pass,
    // and the stale token serves while it is still valid.
    QCoro::Task<Result<AuthSession>> afterFailedRenewal(AuthSession stale, Reply reply, Error error);
    // The session as it stands while it can't be renewed: the stale one while its token is valid.
    Result<AuthSession> unrenewed(const AuthSession& stale, const Error& cause) const;
    QCoro::Task<Result<AuthSession>> awaitRunningRefresh();
    QCoro::Task<Result<AuthSession>> startSession(Reply reply);
    void signedOutLocally();
    Error failureOf(const Reply& reply) const;
    // The session object to store, with its expiry made absolute; empty when reply isn't a session.
    QJsonObject sessionObject(const QByteArray& body) const;

    std::optional<QString> m_projectURL;
    std::optional<QString> m_anonKey;
    AuthLocalStorage& m_storage;
    Clock& m_clock;
    HttpClient m_http;
    bool m_refreshing = false;
    std::optional<Result<AuthSession>> m_lastRefresh;
    std::optional<HeldRenewal> m_heldRenewal;
};

} // namespace kolvi
