#pragma once

#include "core/AuthTypes.h"
#include "platform/Console.h"
#include "platform/HttpClient.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

namespace kolvi {

class BackendAuthClient;
class YorbDebugLog;

// The account session of the program: whether somebody is signed in, sign-in, sign-up, sign-out,
// account deletion through the proxy endpoint, and the access token proxy requests carry.
// Main thread only. No operation throws or returns a failure: sign-in, sign-up, sign-out and
// deletion report through errorMessage; the restore and accessToken() treat failures as "no session",
// save that the sign-in form is told why a session was ended (by the service, or by an update).
class AuthManager final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY currentUserChanged)
    Q_PROPERTY(QString currentUserEmail READ currentUserEmail NOTIFY currentUserChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // Empty when there is no message.
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
public:
    // Account deletion ends within this time, answered or not.
    static constexpr std::chrono::seconds deleteAccountTimeout{30};
    // Why the sign-in form is back: the service ended the session while the user was signed in,
    // or the stored session was one no service can be asked about.
    static inline const QString sessionEndedMessage = QStringLiteral("Your session has ended. Sign in again.");
    static inline const QString updatedMessage = QStringLiteral("Kolvi has been updated. Sign in again.");
    // A sign-up the service answered without a session: the address is to be confirmed first.
    static inline const QString confirmFirstMessage =
        QStringLiteral("Account created. Check your inbox and confirm your email, then sign in.");

    // The program's instance: sharedBackendClient() and the configured proxy endpoint (ProxyBaseURL).
    explicit AuthManager(QObject* parent = nullptr);
    // A configuration that keeps the account from being deleted is told on the console; a failed
    // sign-in, sign-up or renewal is written to the diagnostic log, when one is given.
    AuthManager(BackendAuthClient& client, std::optional<QString> proxyBaseURL, Clock& clock,
                Console::Sink console = Console::print, YorbDebugLog* log = nullptr, QObject* parent = nullptr);
    ~AuthManager() override;

    const std::optional<AuthUser>& currentUser() const { return m_currentUser; }
    bool isSignedIn() const { return m_currentUser.has_value(); }
    QString currentUserEmail() const { return m_currentUser ? m_currentUser->email : QString(); }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    // True once the session restore started at creation has finished (whatever its outcome).
    bool isRestoreFinished() const { return m_restoreFinished; }

    QCoro::Task<void> signIn(QString email, QString password);
    QCoro::Task<void> signUp(QString email, QString password);
    QCoro::Task<void> signOut();
    // True when the proxy endpoint deleted the account; the user is then signed out here.
    QCoro::Task<bool> deleteAccount();
    // The current session's access token (renewed when about to expire), or none.
    QCoro::Task<std::optional<QString>> accessToken();

    // The sign-in form clears the message when the user switches between signing in and up.
    void clearErrorMessage() { setErrorMessage(std::nullopt); }

    static QString friendlyAuthErrorMessage(const Error& error);

signals:
    // Emitted whenever currentUser is assigned (a token refresh for the same user included).
    void currentUserChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    // The session restore started at creation has finished; currentUser holds its outcome.
    void restoreFinished();

private:
    void startAuthStateListener();
    void applyAuthStateChange(AuthChangeEvent event, const std::optional<AuthSession>& session);
    void noteRenewalFailure(const Error& error, bool sessionEnded);
    QCoro::Task<void> restoreSession();
    void setCurrentUser(std::optional<AuthUser> user);
    void setLoading(bool loading);
    void setErrorMessage(std::optional<QString> message);
    void reportFailure(const QString& what, const Error& error);
    std::optional<QUrl> deleteAccountURL() const;

    BackendAuthClient& m_client;
    std::optional<QString> m_proxyBaseURL;
    HttpClient m_http;
    Console::Sink m_console;
    std::function<YorbDebugLog*()> m_log; // none: failures are not written

    std::optional<AuthUser> m_currentUser;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    QMetaObject::Connection m_authStateListenerTask;
    bool m_restoreFinished = false;
};

} // namespace kolvi
