/*
 * Keeps the current target, the stops after it and a click monitor that reports one press.
 * Starting a tour publishes the first stop and queues the others; advancing takes them one by one
 * and ends by clearing everything. A press stops the monitor and emits tourClicked, but leaves
 * target and queue to whoever listens.
 */
#include "companion/pointing/PointerTour.h"

#include <QPointer>

namespace kolvi {

PointerTour::PointerTour(std::unique_ptr<GlobalClickMonitor> clickMonitor, QObject* parent)
    : QObject(parent)
    , m_tourClickEventMonitor(std::move(clickMonitor))
{
}

PointerTour::~PointerTour()
{
    stopTourClickMonitor();
}

void PointerTour::startPointingTour(QList<PointingStep> stops)
{
    if (stops.isEmpty())
        return;
    const PointingStep first = stops.takeFirst();
    // Queued before pointAt emits, so a listener asking for pending stops sees this tour's. For
    // stops A, B, C the target becomes A and the queue B, C.
    m_pendingPointingStepQueue = std::move(stops);
    pointAt(first);
    startTourClickMonitor();
}

void PointerTour::advancePointingTour()
{
    if (m_pendingPointingStepQueue.isEmpty()) {
        clearDetectedElement();
        return;
    }
    pointAt(m_pendingPointingStepQueue.takeFirst());
}

void PointerTour::clearDetectedElement()
{
    m_pendingPointingStepQueue.clear();
    stopTourClickMonitor();
    // Queue and monitor are gone by now in either case; the signal is kept for a target that
    // really disappears.
    if (!m_target)
        return;
    m_target.reset();
    emit pointingTargetChanged();
}

void PointerTour::pointAt(const PointingStep& stop)
{
    // The running count makes two stops at the same place with the same label differ.
    m_target = PointingTarget{stop.screenLocation, stop.displayFrame, stop.bubbleLabel, ++m_stopCount};
    emit pointingTargetChanged();
}

void PointerTour::startTourClickMonitor()
{
    if (m_isTourClickMonitorActive)
        return;
    const QPointer<PointerTour> self(this);
    // Marked active only once it runs: a desktop that refused one tour must not block the next.
    m_isTourClickMonitorActive = m_tourClickEventMonitor->start(GlobalClickMonitor::Event::leftButtonDown, [self] {
        if (!self)
            return;
        // The press arrives inside the monitor's own delivery: leave it before removing it.
        QMetaObject::invokeMethod(
            self,
            [self] {
                // Two presses may be queued before the first is handled. The first stops the
                // monitor, and one that finds it inactive is dropped.
                if (!self || !self->m_isTourClickMonitorActive)
                    return;
                self->stopTourClickMonitor();
                emit self->tourClicked();
            },
            Qt::QueuedConnection);
    });
}

void PointerTour::stopTourClickMonitor()
{
    if (!m_isTourClickMonitorActive)
        return;
    m_tourClickEventMonitor->stop();
    m_isTourClickMonitorActive = false;
}

} // namespace kolvi
