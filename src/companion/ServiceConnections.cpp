/*
 * Owns an integrations manager and relays its four change signals as one changed signal, which
 * does not say what changed.
 */
#include "companion/ServiceConnections.h"

#include "tools/YorbIntegrationsManager.h"

namespace kolvi {

ServiceConnections::ServiceConnections(std::unique_ptr<YorbIntegrationsManager> manager) : m_manager(std::move(manager))
{
    YorbIntegrationsManager* source = m_manager.get();
    // The braced list needs all four signals to share one signature, because auto deduces a single
    // pointer type.
    for (const auto signal :
         {&YorbIntegrationsManager::connectedProvidersChanged, &YorbIntegrationsManager::isRefreshingChanged,
          &YorbIntegrationsManager::connectingProviderChanged, &YorbIntegrationsManager::errorMessageChanged})
        connect(source, signal, this, &CompanionIntegrations::changed);
}

ServiceConnections::~ServiceConnections() = default;

QCoro::Task<> ServiceConnections::refresh()
{
    return m_manager->refresh();
}

} // namespace kolvi
