/*
 * Puts a YorbIntegrationsManager behind the companion's interface. Reads and requests go straight
 * to the manager and nothing is cached here. Four of its change signals are merged into one
 * changed(), so a listener is not told which value moved and has to read the getters again.
 */
#include "companion/services/ServiceConnections.h"

#include "tools/services/YorbIntegrationsManager.h"

namespace kolvi {

ServiceConnections::ServiceConnections(std::unique_ptr<YorbIntegrationsManager> manager) : m_manager(std::move(manager))
{
    // Taken from the member, because the parameter has already been moved from and is null by now.
    YorbIntegrationsManager* source = m_manager.get();
    for (const auto signal :
         {&YorbIntegrationsManager::connectedProvidersChanged, &YorbIntegrationsManager::isRefreshingChanged,
          &YorbIntegrationsManager::connectingProviderChanged, &YorbIntegrationsManager::errorMessageChanged})
        connect(source, signal, this, &CompanionIntegrations::changed);
}

// Defined here, where the manager's type is complete; the header only declares it, and unique_ptr
// can't delete an incomplete type.
ServiceConnections::~ServiceConnections() = default;

QCoro::Task<> ServiceConnections::refresh()
{
    return m_manager->refresh();
}

QSet<QString> ServiceConnections::connectedProviders() const
{
    return m_manager->connectedProviders();
}

bool ServiceConnections::isRefreshing() const
{
    return m_manager->isRefreshing();
}

std::optional<QString> ServiceConnections::connectingProvider() const
{
    return m_manager->connectingProvider();
}

std::optional<QString> ServiceConnections::errorMessage() const
{
    return m_manager->errorMessage();
}

QCoro::Task<> ServiceConnections::connectProvider(QString provider, QString path)
{
    return m_manager->connect(std::move(provider), std::move(path));
}

QCoro::Task<> ServiceConnections::disconnectProvider(QString provider)
{
    return m_manager->disconnect(std::move(provider));
}

} // namespace kolvi
