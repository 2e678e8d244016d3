#include "core/AuthManager.h"

#include "core/BackendAuthClient.h"
#include "core/ProxyEndpoint.h"
#include "core/YorbDebugLog.h"
#include "platform/AppConfig.h"
#include "platform/OwnerLives.h"
#include "platform/UrlPolicy.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace kolvi {

namespace {

const QString notSignedInMessage = QStringLiteral("You're not signed in.");
const QString unreachableMessage = QStringLiteral("Couldn't reach the server.");
const QString deleteFailedMessage = QStringLiteral("Couldn't delete your account. Please try again.");

} // namespace

AuthManager::AuthManager(QObject* parent)
    : AuthManager(sharedBackendClient(), AppConfig::value(AppConfig::ProxyBaseURL), Clock::system(), Console::print,
                  nullptr, parent)
{
    // The program's log, opened only once a failure is written.
    m_log = [] { return &YorbDebugLog::shared(); };
}

AuthManager::AuthManager(BackendAuthClient& client, std::optional<QString> proxyBaseURL, Clock& clock,
                         Console::Sink console, YorbDebugLog* log, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_proxyBaseURL(std::move(proxyBaseURL))
    , m_http(clock)
    , m_console(std::move(console))
    , m_log([log] { return log; })
{
    // Observers first see the signed-out state; the restore then reports a stored session.
    QTimer::singleShot(0, this, [this] { restoreSession(); });
    startAuthStateListener();
}

AuthManager::~AuthManager()
{
    QObject::disconnect(m_authStateListenerTask);
}

void AuthManager::startAuthStateListener()
{
    m_authStateListenerTask =
        connect(&m_client, &BackendAuthClient::authStateChanged, this, &AuthManager::applyAuthStateChange);
    connect(&m_client, &BackendAuthClient::renewalFailed, this, &AuthManager::noteRenewalFailure);
}

void AuthManager::noteRenewalFailure(const Error& error, bool sessionEnded)
{
    reportFailure(QStringLiteral("Session renewal"), error);
    // Someone signed in is about to meet the sign-in form: it says why. At launch nobody is signed
    // in yet, and the form stays as it always is.
    if (sessionEnded && isSignedIn())
        setErrorMessage(sessionEndedMessage);
}

void AuthManager::applyAuthStateChange(AuthChangeEvent event, const std::optional<AuthSession>& session)
{
    switch (event) {
    case AuthChangeEvent::signedIn:
    case AuthChangeEvent::tokenRefreshed:
    case AuthChangeEvent::userUpdated:
        setCurrentUser(session ? std::optional<AuthUser>(session->user) : std::nullopt);
        break;
    case AuthChangeEvent::signedOut:
        setCurrentUser(std::nullopt);
        break;
    case AuthChangeEvent::initialSession:
    case AuthChangeEvent::passwordRecovery:
    case AuthChangeEvent::userDeleted:
    case AuthChangeEvent::mfaChallengeVerified:
        break;
    }
}

QCoro::Task<void> AuthManager::restoreSession()
{
    const auto result = co_await ifOwnerLives(this, m_client.session());
    if (!result)
        co_return;
    setCurrentUser(result->isSuccess() ? std::optional<AuthUser>(result->value().user) : std::nullopt);
    // Signed out by an update, the user is told so once: the session was removed.
    if (result->isFailure() && result->error().domain == authErrorDomain
        && result->error().code == sessionOfUnknownServiceCode)
        setErrorMessage(updatedMessage);
    m_restoreFinished = true;
    emit restoreFinished();
}

QCoro::Task<void> AuthManager::signIn(QString email, QString password)
{
    setLoading(true);
    setErrorMessage(std::nullopt);
    const auto result = co_await ifOwnerLives(this, m_client.signInWithPassword(email, password));
    if (!result)
        co_return;
    if (result->isSuccess()) {
        setCurrentUser(result->value().user);
    } else {
        reportFailure(QStringLiteral("Sign-in"), result->error());
        setErrorMessage(friendlyAuthErrorMessage(result->error()));
    }
    setLoading(false);
}

QCoro::Task<void> AuthManager::signUp(QString email, QString password)
{
    setLoading(true);
    setErrorMessage(std::nullopt);
    const auto result = co_await ifOwnerLives(this, m_client.signUp(email, password));
    if (!result)
        co_return;
    if (result->isSuccess()) {
        // Without a session there is no access token to send: nobody is signed in until the address
        // is confirmed and the user signs in.
        if (const std::optional<AuthSession>& session = result->value().session)
            setCurrentUser(session->user);
        else
            setErrorMessage(confirmFirstMessage);
    } else {
        reportFailure(QStringLiteral("Sign-up"), result->error());
        setErrorMessage(friendlyAuthErrorMessage(result->error()));
    }
    setLoading(false);
}

QCoro::Task<void> AuthManager::signOut()
{
    setErrorMessage(std::nullopt);
    const auto result = co_await ifOwnerLives(this, m_client.signOut(SignOutScope::global));
    if (!result)
        co_return;
    if (result->isSuccess()) {
        setCurrentUser(std::nullopt);
        co_return;
    }
    reportFailure(QStringLiteral("Sign-out"), result->error());
    setErrorMessage(friendlyAuthErrorMessage(result->error()));
}

QCoro::Task<bool> AuthManager::deleteAccount()
{
    setErrorMessage(std::nullopt);
    const auto lookup = co_await ifOwnerLives(this, accessToken());
    if (!lookup)
        co_return false;
    const std::optional<QString>& token = *lookup;
    if (!token) {
        setErrorMessage(notSignedInMessage);
        co_return false;
    }
    const std::optional<QUrl> url = deleteAccountURL();
    if (!url) {
        setErrorMessage(unreachableMessage);
        co_return false;
    }

    HttpRequest request = ProxyEndpoint::post(*url, std::nullopt, token, deleteAccountTimeout);
    request.bodyLimit = qsizetype{64} * 1024;
    request.errorBodyLimit = qsizetype{16} * 1024;
    const auto sent = co_await ifOwnerLives(this, m_http.send(request));
    if (!sent)
        co_return false;
    const Result<HttpResponse>& reply = *sent;
    if (!reply.isSuccess()) {
        setErrorMessage(friendlyAuthErrorMessage(reply.error()));
        co_return false;
    }
    if (!reply.value().isSuccess()) {
        setErrorMessage(deleteFailedMessage);
        co_return false;
    }

    // The account is gone: whatever the service says to the sign-out, nothing of the session may
    // stay behind here.
    const auto signedOut = co_await ifOwnerLives(this, m_client.signOut(SignOutScope::global));
    if (!signedOut)
        co_return true;
    if (!signedOut->isSuccess() && !co_await ifOwnerLives(this, m_client.signOut(SignOutScope::local)))
        co_return true;
    setCurrentUser(std::nullopt);
    co_return true;
}

QCoro::Task<std::optional<QString>> AuthManager::accessToken()
{
    const Result<AuthSession> result = co_await m_client.session();
    if (!result.isSuccess())
        co_return std::nullopt;
    co_return result.value().accessToken;
}

QString AuthManager::friendlyAuthErrorMessage(const Error& error)
{
    const QString description = error.description.toLower();
    const auto has = [&description](const char* phrase) { return description.contains(QLatin1String(phrase)); };
    if (has("invalid login credentials") || has("invalid email or password"))
        return QStringLiteral("Invalid email or password.");
    if (has("email not confirmed"))
        return QStringLiteral("Check your inbox and confirm your email first.");
    if (has("user already registered"))
        return QStringLiteral("An account with this email already exists.");
    if (has("password") && has("characters"))
        return QStringLiteral("Password must be at least 6 characters.");
    return error.description;
}

// The proxy endpoint's "/delete-account" address, or none (with the reason on the console) when the
// configuration gives no address that may carry the access token.
std::optional<QUrl> AuthManager::deleteAccountURL() const
{
    if (!m_proxyBaseURL) {
        m_console(QStringLiteral("⚠️ ") + AppConfig::missingMessage(AppConfig::ProxyBaseURL));
        return std::nullopt;
    }
    std::optional<QUrl> url = ProxyEndpoint(m_proxyBaseURL).routeURL(ProxyEndpoint::deleteAccountRoute);
    // An address the route helper refuses for its scheme is still named, so the setting can be put right.
    const QUrl named = url.value_or(QUrl(*m_proxyBaseURL + QStringLiteral("/delete-account"), QUrl::StrictMode));
    if (!named.isValid() || named.scheme().isEmpty() || named.host().isEmpty())
        return std::nullopt;
    if (!url || !UrlPolicy::mayCarrySecrets(*url)) {
        m_console(QStringLiteral("⚠️ ProxyBaseURL must use https (or http to a loopback address); not sending the "
                                 "access token to ")
                  + named.toDisplayString());
        return std::nullopt;
    }
    return url;
}

// The form shows a friendlier text; the log keeps what the service or the network said. What the
// user typed is not written.
void AuthManager::reportFailure(const QString& what, const Error& error)
{
    YorbDebugLog* const log = m_log();
    if (!log)
        return;
    log->log(YorbDebugLog::Category::error,
             QStringLiteral("%1 failed: %2 (%3 %4)")
                 .arg(what, YorbDebugLog::prepare(error.description, 300), error.domain, QString::number(error.code)));
}

void AuthManager::setCurrentUser(std::optional<AuthUser> user)
{
    m_currentUser = std::move(user);
    emit currentUserChanged();
}

void AuthManager::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void AuthManager::setErrorMessage(std::optional<QString> message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    emit errorMessageChanged();
}

} // namespace kolvi
