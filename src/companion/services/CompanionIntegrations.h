#pragma once

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace kolvi {

class YorbIntegrationsManager;

// Which outside services the user has connected. The companion asks it once at every start and
// re-announces its changes as its own. Where there is nothing to connect to, nothing is connected
// and connecting does nothing.
class CompanionIntegrations : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Never fails towards the caller; a failure is only logged.
    virtual QCoro::Task<> refresh() = 0;
    // The connections the panel shows and changes; none where there are none.
    virtual YorbIntegrationsManager* manager() { return nullptr; }

    // The published state of the connections, announced by changed().
    virtual QSet<QString> connectedProviders() const { return {}; }
    virtual bool isRefreshing() const { return false; }
    virtual std::optional<QString> connectingProvider() const { return std::nullopt; }
    // Why the last connection could not start.
    virtual std::optional<QString> errorMessage() const { return std::nullopt; }

    // Starts connecting provider through the proxy's start route at path and waits for it in the browser.
    virtual QCoro::Task<> connectProvider(QString /*provider*/, QString /*path*/) { co_return; }
    virtual QCoro::Task<> disconnectProvider(QString /*provider*/) { co_return; }

signals:
    void changed();
};

} // namespace kolvi
