/*
 * Keeps the signed-in user, a loading flag and an error message for observers, and turns answers
 * of the authentication client into changes of these three. The operations are coroutines that
 * wait for the client and then publish through the setters; changes the client announces itself
 * arrive over its signal and end in the same user setter. Deleting the account is the exception
 * that sends a network request of its own, with the access token of the current session. The
 * manager can be destroyed during a wait, so a coroutine that needs members afterwards holds a
 * weak pointer and checks it first.
 */
#include "app/core/AuthManager.h"

#include "app/core/BackendAuthClient.h"
#include "platform/AppConfig.h"
#include "platform/UrlPolicy.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>


namespace kolvi {

namespace {

const QString notSignedInMessage = QStringLiteral("You're not signed in.");
const QString unreachableMessage = QStringLiteral("Couldn't reach the server.");
const QString deleteFailedMessage = QStringLiteral("Couldn't delete your account. Please try again.");
constexpr int deleteAccountTimeoutMs = 60'000;

// The proxy endpoint's "/delete-account" address, or none (with the reason on the console) when the
// configuration gives no address that may carry the access token.
std::optional<QUrl> deleteAccountURL(const std::optional<QString>& proxyBaseURL)
{
    if (!proxyBaseURL) {
        qWarning().noquote() << AppConfig::missingMessage(AppConfig::ProxyBaseURL);
        return std::nullopt;
    }
    // Strict mode turns a malformed address into an invalid one instead of repairing it. Scheme
    // and host are tested as well, because a relative text such as "proxy/delete-account" is still
    // a valid QUrl.
    const QUrl url(*proxyBaseURL + QStringLiteral("/delete-account"), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    if (!UrlPolicy::mayCarrySecrets(url)) {
        qWarning().noquote() << "ProxyBaseURL must use https (or http to a loopback address); not sending the access token to"
                             << url.toDisplayString();
        return std::nullopt;
    }
    return url;
}

} // namespace

AuthManager::AuthManager(QObject* parent)
    : AuthManager(sharedBackendClient(), AppConfig::value(AppConfig::ProxyBaseURL), parent)
{
}

AuthManager::AuthManager(BackendAuthClient& client, std::optional<QString> proxyBaseURL, QObject* parent)
    : QObject(parent), m_client(client), m_proxyBaseURL(std::move(proxyBaseURL))
{
    // Observers first see the signed-out state; the restore then reports a stored session.
    QTimer::singleShot(0, this, [this] { restoreSession(); });
    // Connected while the restore still waits for the event loop, so a change the client announces
    // during the restore is already heard.
    startAuthStateListener();
}

AuthManager::~AuthManager()
{
    QObject::disconnect(m_authStateListenerTask);
}

void AuthManager::startAuthStateListener()
{
    m_authStateListenerTask = connect(&m_client, &BackendAuthClient::authStateChanged, this,
                                      &AuthManager::applyAuthStateChange);
}

void AuthManager::applyAuthStateChange(AuthChangeEvent event, const std::optional<AuthSession>& session)
{
    // One of the first three events without a session leaves no user. The last group changes
    // nothing; a stored session comes in through restoreSession instead.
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
    QPointer<AuthManager> self(this);
    const AuthResult<AuthSession> result = co_await m_client.session();
    if (!self)
        co_return;
    // A failed lookup counts as signed out and shows no error. The finished flag is set before its
    // signal, so a slot that reads it sees true.
    setCurrentUser(result.ok() ? std::optional<AuthUser>(result.value().user) : std::nullopt);
    m_restoreFinished = true;
    emit restoreFinished();
}

QCoro::Task<void> AuthManager::signIn(QString email, QString password)
{
    QPointer<AuthManager> self(this);
    setLoading(true);
    setErrorMessage(std::nullopt);
    const AuthResult<AuthSession> result = co_await m_client.signInWithPassword(email, password);
    if (!self)
        co_return;
    if (result.ok())
        setCurrentUser(result.value().user);
    else
        setErrorMessage(friendlyAuthErrorMessage(result.error()));
    setLoading(false);
}

QCoro::Task<void> AuthManager::signUp(QString email, QString password)
{
    QPointer<AuthManager> self(this);
    setLoading(true);
    setErrorMessage(std::nullopt);
    const AuthResult<AuthSignUpResponse> result = co_await m_client.signUp(email, password);
    if (!self)
        co_return;
    if (result.ok()) {
        const AuthSignUpResponse& response = result.value();
        // Without a session the new user is still published, so a present user does not prove that
        // accessToken will find a token.
        setCurrentUser(response.session ? response.session->user : response.user);
    } else {
        setErrorMessage(friendlyAuthErrorMessage(result.error()));
    }
    setLoading(false);
}

QCoro::Task<void> AuthManager::signOut()
{
    QPointer<AuthManager> self(this);
    setErrorMessage(std::nullopt);
    // When the service refuses, the user stays set and only the message changes.
    const AuthResult<AuthDone> result = co_await m_client.signOut(SignOutScope::global);
    if (!self)
        co_return;
    if (result.ok())
        setCurrentUser(std::nullopt);
    else
        setErrorMessage(friendlyAuthErrorMessage(result.error()));
}

// Gives true only after a 2xx answer. The token is checked before the address, so a signed-out
// user reads that message even when no address is configured.
QCoro::Task<bool> AuthManager::deleteAccount()
{
    QPointer<AuthManager> self(this);
    setErrorMessage(std::nullopt);
    const std::optional<QString> token = co_await accessToken();
    if (!self)
        co_return false;
    if (!token) {
        setErrorMessage(notSignedInMessage);
        co_return false;
    }
    const std::optional<QUrl> url = deleteAccountURL(m_proxyBaseURL);
    if (!url) {
        setErrorMessage(unreachableMessage);
        co_return false;
    }

    QNetworkRequest request(*url);
    request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    request.setTransferTimeout(deleteAccountTimeoutMs);
    // The reply belongs to m_network, which goes away with this instance.
    QPointer<QNetworkReply> reply = m_network.sendCustomRequest(request, "POST");
    co_await qCoro(reply.data()).waitForFinished();
    // The reply can vanish together with the manager during the wait, hence both checks.
    if (!self || !reply)
        co_return false;
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means no HTTP answer came, as with a refused connection or the 60 second timeout,
    // and the network error is shown. This must come first: an invalid status reads as 0 and would
    // pass for a refusal by the server. A 404 has a status and gets the fixed message.
    if (!status.isValid()) {
        setErrorMessage(friendlyAuthErrorMessage(AuthError{reply->errorString()}));
        co_return false;
    }
    if (status.toInt() < 200 || status.toInt() > 299) {
        setErrorMessage(deleteFailedMessage);
        co_return false;
    }

    // The account is gone: whatever the service says to the sign-out, nothing of the session may
    // stay behind here.
    const AuthResult<AuthDone> signedOut = co_await m_client.signOut(SignOutScope::global);
    if (!signedOut.ok())
        co_await m_client.signOut(SignOutScope::local);
    if (!self)
        co_return true;
    setCurrentUser(std::nullopt);
    co_return true;
}

QCoro::Task<std::optional<QString>> AuthManager::accessToken()
{
    const AuthResult<AuthSession> result = co_await m_client.session();
    if (!result.ok())
        co_return std::nullopt;
    co_return result.value().accessToken;
}

QString AuthManager::friendlyAuthErrorMessage(const AuthError& error)
{
    // The text is lowered once, so the phrases must be written in lower case. "Password should be
    // at least 6 characters" matches by its two words; a text that matches nothing is returned
    // with its original case.
    const QString description = error.localizedDescription.toLower();
    const auto has = [&description](const char* phrase) { return description.contains(QLatin1String(phrase)); };
    if (has("invalid login credentials") || has("invalid email or password"))
        return QStringLiteral("Invalid email or password.");
    if (has("email not confirmed"))
        return QStringLiteral("Check your inbox and confirm your email first.");
    if (has("user already registered"))
        return QStringLiteral("An account with this email already exists.");
    if (has("password") && has("characters"))
        return QStringLiteral("Password must be at least 6 characters.");
    return error.localizedDescription;
}

void AuthManager::setCurrentUser(std::optional<AuthUser> user)
{
    // Unlike the two setters below, this one signals even when the value is the same, so a token
    // refresh also notifies observers.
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
