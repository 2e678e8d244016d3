#pragma once

#include <QCoroTask>
#include <QObject>

namespace kolvi {

class YorbIntegrationsManager;

// Which outside services the user has connected. The companion asks it once at every start and
// re-announces its changes as its own.
class CompanionIntegrations : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Never fails towards the caller; a failure is only logged.
    virtual QCoro::Task<> refresh() = 0;
    // The connections the panel shows and changes; none where there are none.
    virtual YorbIntegrationsManager* manager() { return nullptr; }

signals:
    void changed();
};

} // namespace kolvi
