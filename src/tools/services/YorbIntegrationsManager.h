#pragma once

#include "core/ProxyEndpoint.h"
#include "core/YorbDebugLog.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <optional>

namespace kolvi {

class AuthManager;
class UrlOpener;

// Which outside services (the calendar as "google", code hosting as "github") the signed-in user
// has connected to the proxy endpoint, and starting and ending those connections. The connections
// and their tokens live in the proxy; here the program only asks, opens the proxy's sign-in link in
// the browser and waits for the proxy to report the service. Main thread only; no operation throws.
class YorbIntegrationsManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList connectedProviders READ connectedProviderList NOTIFY connectedProvidersChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    // Empty while no connection is being started.
    Q_PROPERTY(QString connectingProvider READ connectingProviderText NOTIFY connectingProviderChanged)
    // Empty when there is no message.
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
public:
    static constexpr int connectionAttempts = 12;
    static constexpr std::chrono::milliseconds connectionPollDelay{2500};
    static constexpr std::chrono::seconds requestTimeout{60};

    static inline const QString statusPath = QStringLiteral("/integrations/status");
    static inline const QString disconnectPath = QStringLiteral("/integrations/disconnect");

    YorbIntegrationsManager(QString workerBaseURL, AuthManager& authManager, UrlOpener& urlOpener, Clock& clock,
                            YorbDebugLog& log, QObject* parent = nullptr);

    const QSet<QString>& connectedProviders() const { return m_connectedProviders; }
    QStringList connectedProviderList() const;
    bool isRefreshing() const { return m_refreshesRunning > 0; }
    const std::optional<QString>& connectingProvider() const { return m_connectingProvider; }
    QString connectingProviderText() const { return m_connectingProvider.value_or(QString()); }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }

    // Asks the proxy which services are connected; nothing happens while signed out.
    QCoro::Task<> refresh();
    // Starts connecting provider through the proxy's start route at path ("/oauth/google/start"),
    // opens the sign-in link in the browser and waits until the proxy reports the provider or the
    // attempts are used up.
    QCoro::Task<> connect(QString provider, QString path);
    QCoro::Task<> disconnect(QString provider);

signals:
    void connectedProvidersChanged();
    void isRefreshingChanged();
    void connectingProviderChanged();
    void errorMessageChanged();

private:
    QCoro::Task<> waitForConnection(QString provider);
    HttpRequest request(const QString& path, const QString& token, const std::optional<QJsonObject>& body = {}) const;
    // Ends a connection start that went wrong with message.
    void failStart(const QString& message);
    void applyStatus(const Result<HttpResponse>& reply, quint64 sequence);
    void setConnectedProviders(QSet<QString> providers);
    void setRefreshesRunning(int count);
    void setConnectingProvider(std::optional<QString> provider);
    void setErrorMessage(std::optional<QString> message);

    ProxyEndpoint m_proxy;
    AuthManager& m_authManager;
    UrlOpener& m_urlOpener;
    Clock& m_clock;
    YorbDebugLog& m_log;
    HttpClient m_http;

    QSet<QString> m_connectedProviders;
    int m_refreshesRunning = 0;
    std::optional<QString> m_connectingProvider;
    std::optional<QString> m_errorMessage;
    // Every status and disconnect request is numbered when sent; connectedProviders holds the answer
    // of stateSequence, and an answer to an older request never replaces it.
    quint64 m_lastSequence = 0;
    quint64 m_stateSequence = 0;
};

} // namespace kolvi
