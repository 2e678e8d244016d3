#pragma once

#include <QCoroTask>
#include <QObject>

namespace kolvi {

// Which outside services the user has connected. The companion asks it once at every start and
// re-announces its changes as its own.
class CompanionIntegrations : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Never fails towards the caller; a failure is only logged.
    virtual QCoro::Task<> refresh() = 0;

signals:
    void changed();
};

// Until the service connections exist: nothing is connected and nothing changes.
class NoIntegrations : public CompanionIntegrations {
public:
    QCoro::Task<> refresh() override { co_return; }
};

} // namespace kolvi
