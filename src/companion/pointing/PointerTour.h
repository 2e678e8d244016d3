#pragma once

#include "overlay/windows/PointingTarget.h"
#include "platform/x11/GlobalClickMonitor.h"

#include <QList>
#include <QObject>

#include <memory>
#include <optional>

namespace kolvi {

// Where the overlay pointer points and the stops of the tour still to come. While anything is
// pointed at, a click of the user (who did what the pointer showed) is reported once, and the
// monitor is gone until the next tour starts.
class PointerTour : public QObject {
    Q_OBJECT
public:
    explicit PointerTour(std::unique_ptr<GlobalClickMonitor> clickMonitor, QObject* parent = nullptr);
    ~PointerTour() override;

    std::optional<PointingTarget> pointingTarget() const { return m_target; }
    QList<PointingStep> pendingPointingStepQueue() const { return m_pendingPointingStepQueue; }

    // Publishes the first stop and queues the rest; an empty list does nothing.
    void startPointingTour(QList<PointingStep> stops);
    // Points at one target outside any tour: no click monitor starts and the queue is left alone.
    void pointAt(const PointingStep& stop);
    // The next stop, or the end of the tour when none is left.
    void advancePointingTour();
    void clearDetectedElement();
    void stopTourClickMonitor();
    bool isTourClickMonitorActive() const { return m_isTourClickMonitorActive; }

signals:
    void pointingTargetChanged();
    // The user clicked while something was pointed at.
    void tourClicked();

private:
    void startTourClickMonitor();

    std::unique_ptr<GlobalClickMonitor> m_tourClickEventMonitor;
    bool m_isTourClickMonitorActive = false;
    std::optional<PointingTarget> m_target;
    QList<PointingStep> m_pendingPointingStepQueue;
    quint64 m_stopCount = 0;
};

} // namespace kolvi
