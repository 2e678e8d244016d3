#pragma once

#include "companion/services/PanelControl.h"

#include <QObject>

namespace kolvi {

// The companion's requests to the floating panel, made before the panel manager exists: the manager
// follows them once made, and none reaches a panel that isn't there.
class PanelChannel : public QObject, public PanelControl {
    Q_OBJECT
public:
    using QObject::QObject;

    void showPanel() override;
    void dismissPanel() override;
    void showCapabilities() override;

signals:
    void showRequested();
    void dismissRequested();
    void capabilitiesRequested();
};

} // namespace kolvi
