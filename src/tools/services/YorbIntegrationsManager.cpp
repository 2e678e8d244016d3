/*
 * Tracks which providers the proxy reports as connected and runs the steps for connecting and
 * disconnecting one. Each operation first gets an access token, then sends a POST built by
 * request(), and changes state through setters that signal only on a real change. connect() opens
 * the sign-in link and then relies on repeated refresh() calls to see the provider turn up in
 * m_connectedProviders. Status and disconnect requests share one sequence counter, so that a late
 * status answer can't undo newer knowledge. After a co_await the code checks that the object still
 * exists before it uses a member.
 */
#include "tools/services/YorbIntegrationsManager.h"

#include "core/AuthManager.h"
#include "platform/ClockDelay.h"
#include "platform/OwnerLives.h"
#include "platform/UrlPolicy.h"
#include "tools/services/IntegrationStatusResponse.h"
#include "tools/services/OAuthStartResponse.h"
#include "ui/UrlOpener.h"

#include <QJsonObject>

#include <algorithm>

namespace kolvi {

namespace {

const QString notSignedInMessage = QStringLiteral("Please sign in first.");
const QString startFailedPrefix = QStringLiteral("Couldn't start the connection: ");
const QString startRefusedMessage = QStringLiteral("Couldn't start the connection. Please try again.");
const QString invalidLinkMessage = QStringLiteral("Got an invalid sign-in link from the server.");
const QString browserFailedMessage = QStringLiteral("Couldn't open the sign-in link in your browser.");

// Only for a reply that didn't succeed; cancellation is told apart first and gets its own text.
QString describe(const Result<HttpResponse>& reply)
{
    return reply.isCancelled() ? QStringLiteral("The request was cancelled.") : reply.error().description;
}

} // namespace

YorbIntegrationsManager::YorbIntegrationsManager(QString workerBaseURL, AuthManager& authManager, UrlOpener& urlOpener,
                                                 Clock& clock, YorbDebugLog& log, QObject* parent)
    : QObject(parent)
    , m_proxy(std::move(workerBaseURL))
    , m_authManager(authManager)
    , m_urlOpener(urlOpener)
    , m_clock(clock)
    , m_log(log)
    , m_http(clock)
{
}

QStringList YorbIntegrationsManager::connectedProviderList() const
{
    // A QSet has no fixed order, so sorting keeps the list the same for the same set.
    QStringList providers(m_connectedProviders.begin(), m_connectedProviders.end());
    providers.sort();
    return providers;
}

HttpRequest YorbIntegrationsManager::request(const QString& path, const QString& token,
                                             const std::optional<QJsonObject>& body) const
{
    // A base address that forms no web address fails in the client, like a proxy that can't be reached.
    return ProxyEndpoint::post(m_proxy.routeURL(path).value_or(QUrl()), body, token, requestTimeout);
}

QCoro::Task<> YorbIntegrationsManager::refresh()
{
    QCoro::Task<OwnerLivesResult<std::optional<QString>>> lookup = ifOwnerLives(this, m_authManager.accessToken());
    const auto token = co_await lookup;
    // The outer value is empty when the manager is gone, the inner one when there is no access
    // token.
    if (!token || !*token)
        co_return;
    // Counted rather than flagged because refreshes can overlap. The matching decrement comes
    // after applyStatus(), so isRefreshing is still true while connectedProvidersChanged is sent.
    setRefreshesRunning(m_refreshesRunning + 1);
    const quint64 sequence = ++m_lastSequence;
    QCoro::Task<OwnerLivesResult<Result<HttpResponse>>> sending =
        ifOwnerLives(this, m_http.send(request(statusPath, **token)));
    const auto reply = co_await sending;
    if (!reply)
        co_return;
    applyStatus(*reply, sequence);
    setRefreshesRunning(m_refreshesRunning - 1);
}

void YorbIntegrationsManager::applyStatus(const Result<HttpResponse>& reply, quint64 sequence)
{
    if (!reply.isSuccess()) {
        m_log.log(YorbDebugLog::Category::error, QStringLiteral("integrations status failed: ") + describe(reply));
        return;
    }
    // Any other status leaves the known providers as they are, without a log entry.
    if (reply.value().status != 200)
        return;
    const Result<IntegrationStatusResponse> status = IntegrationStatusResponse::decode(reply.value().body);
    if (!status.isSuccess()) {
        m_log.log(YorbDebugLog::Category::error,
                  QStringLiteral("integrations status failed: ") + status.error().description);
        return;
    }
    // Overlapping refreshes may be answered out of order: if request 4 was applied first, the
    // answer to request 3 is dropped here.
    if (sequence < m_stateSequence)
        return;
    m_stateSequence = sequence;
    QSet<QString> providers;
    for (const IntegrationStatusResponse::ConnectedProvider& entry : status.value().connected)
        providers.insert(entry.provider);
    setConnectedProviders(std::move(providers));
}

QCoro::Task<> YorbIntegrationsManager::disconnect(QString provider)
{
    QCoro::Task<OwnerLivesResult<std::optional<QString>>> lookup = ifOwnerLives(this, m_authManager.accessToken());
    const auto token = co_await lookup;
    if (!token || !*token)
        co_return;
    const HttpRequest disconnecting =
        request(disconnectPath, **token, QJsonObject{{QStringLiteral("provider"), provider}});
    const quint64 sequence = ++m_lastSequence;
    QCoro::Task<OwnerLivesResult<Result<HttpResponse>>> sending = ifOwnerLives(this, m_http.send(disconnecting));
    const auto reply = co_await sending;
    if (!reply)
        co_return;
    if (!reply->isSuccess()) {
        m_log.log(YorbDebugLog::Category::error,
                  QStringLiteral("disconnect %1 failed: %2").arg(provider, describe(*reply)));
        co_return;
    }
    if (reply->value().status != 200)
        co_return;
    // Raising the number makes a status request sent before this one lose: after disconnect number
    // 5, status answer 4, which may still list the provider, is ignored. max() keeps the number
    // from falling when a later status was applied already.
    m_stateSequence = std::max(m_stateSequence, sequence);
    QSet<QString> providers = m_connectedProviders;
    providers.remove(provider);
    setConnectedProviders(std::move(providers));
}

QCoro::Task<> YorbIntegrationsManager::connect(QString provider, QString path)
{
    QCoro::Task<OwnerLivesResult<std::optional<QString>>> lookup = ifOwnerLives(this, m_authManager.accessToken());
    const auto token = co_await lookup;
    if (!token)
        co_return;
    if (!*token) {
        // This call hasn't set connectingProvider yet, so only the message is set.
        setErrorMessage(notSignedInMessage);
        co_return;
    }
    // Clears the message of an earlier attempt before this one starts.
    setErrorMessage(std::nullopt);
    setConnectingProvider(provider);

    QCoro::Task<OwnerLivesResult<Result<HttpResponse>>> sending =
        ifOwnerLives(this, m_http.send(request(path, **token)));
    const auto reply = co_await sending;
    if (!reply)
        co_return;
    if (!reply->isSuccess()) {
        failStart(startFailedPrefix + describe(*reply));
        co_return;
    }
    if (reply->value().status != 200) {
        failStart(startRefusedMessage);
        co_return;
    }
    const Result<OAuthStartResponse> start = OAuthStartResponse::decode(reply->value().body);
    if (!start.isSuccess()) {
        failStart(startFailedPrefix + start.error().description);
        co_return;
    }
    // The link comes from the network: only a web address is handed to the browser, never a
    // file, a program's own scheme or plain http to another computer.
    const QUrl link(start.value().authUrl, QUrl::StrictMode);
    if (!UrlPolicy::mayOpenInBrowser(link)) {
        failStart(invalidLinkMessage);
        co_return;
    }
    if (!m_urlOpener.open(link)) {
        failStart(browserFailedMessage);
        co_return;
    }

    // The wait ends the same way whether the provider turned up or the attempts ran out;
    // connectingProvider is cleared in both cases and no error is set.
    QCoro::Task<bool> waiting = ifOwnerLives(this, waitForConnection(provider));
    if (!co_await waiting)
        co_return;
    setConnectingProvider(std::nullopt);
}

QCoro::Task<> YorbIntegrationsManager::waitForConnection(QString provider)
{
    const QPointer<YorbIntegrationsManager> self(this);
    // Twelve attempts with 2.5 seconds before each make 30 seconds of delay, plus the time the
    // status requests take.
    for (int attempt = 0; attempt < connectionAttempts; ++attempt) {
        co_await ClockDelay(m_clock, connectionPollDelay, this, {});
        if (!self)
            co_return;
        QCoro::Task<> refreshing = refresh();
        co_await refreshing;
        // self is tested first, since m_connectedProviders can't be read once the manager is gone,
        // and refresh() may have ended for that reason.
        if (!self || m_connectedProviders.contains(provider))
            co_return;
    }
}

void YorbIntegrationsManager::failStart(const QString& message)
{
    // The message comes first, so it can already be read when connectingProviderChanged is sent.
    setErrorMessage(message);
    setConnectingProvider(std::nullopt);
}

void YorbIntegrationsManager::setConnectedProviders(QSet<QString> providers)
{
    if (providers == m_connectedProviders)
        return;
    m_connectedProviders = std::move(providers);
    emit connectedProvidersChanged();
}

void YorbIntegrationsManager::setRefreshesRunning(int count)
{
    // The signal follows the change between none and some: a count going 0, 1, 2, 1, 0 sends it at
    // the first and last step only.
    const bool wasRefreshing = isRefreshing();
    m_refreshesRunning = count;
    if (isRefreshing() != wasRefreshing)
        emit isRefreshingChanged();
}

void YorbIntegrationsManager::setConnectingProvider(std::optional<QString> provider)
{
    if (provider == m_connectingProvider)
        return;
    m_connectingProvider = std::move(provider);
    emit connectingProviderChanged();
}

void YorbIntegrationsManager::setErrorMessage(std::optional<QString> message)
{
    if (message == m_errorMessage)
        return;
    m_errorMessage = std::move(message);
    emit errorMessageChanged();
}

} // namespace kolvi
