#pragma once

#include "companion/services/CompanionIntegrations.h"

#include <memory>

namespace kolvi {

class YorbIntegrationsManager;

// The companion's hold on the service connections: it refreshes them at every start and re-announces
// any change of the manager as its own.
class ServiceConnections : public CompanionIntegrations {
public:
    explicit ServiceConnections(std::unique_ptr<YorbIntegrationsManager> manager);
    ~ServiceConnections() override;

    QCoro::Task<> refresh() override;
    YorbIntegrationsManager* manager() override { return m_manager.get(); }

    QSet<QString> connectedProviders() const override;
    bool isRefreshing() const override;
    std::optional<QString> connectingProvider() const override;
    std::optional<QString> errorMessage() const override;
    QCoro::Task<> connectProvider(QString provider, QString path) override;
    QCoro::Task<> disconnectProvider(QString provider) override;

private:
    std::unique_ptr<YorbIntegrationsManager> m_manager;
};

} // namespace kolvi
