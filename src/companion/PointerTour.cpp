/*
 * Steps a pointing target through a queue of stops. Starting publishes the first stop and each
 * advance the next; an advance with none left clears the target. A click only stops the monitor
 * and emits tourClicked, so what follows is up to the listener.
 */
#include "companion/PointerTour.h"

#include <QPointer>

namespace kolvi {

PointerTour::PointerTour(std::unique_ptr<GlobalClickMonitor> clickMonitor, QObject* parent)
    : QObject(parent), m_tourClickEventMonitor(std::move(clickMonitor))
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
    m_pendingPointingStepQueue = std::move(stops);
    publish(first);
    startTourClickMonitor();
}

void PointerTour::advancePointingTour()
{
    if (m_pendingPointingStepQueue.isEmpty()) {
        clearDetectedElement();
        return;
    }
    publish(m_pendingPointingStepQueue.takeFirst());
}

void PointerTour::clearDetectedElement()
{
    // The queue and monitor are dealt with before the signal, so a listener may start a new tour
    // from it without having that undone here.
    m_pendingPointingStepQueue.clear();
    stopTourClickMonitor();
    if (!m_target)
        return;
    m_target.reset();
    emit pointingTargetChanged();
}

void PointerTour::publish(const PointingStep& stop)
{
    // The rising count keeps two stops at the same place distinct.
    m_target = PointingTarget{stop.screenLocation, stop.displayFrame, stop.bubbleLabel, ++m_stopCount};
    emit pointingTargetChanged();
}

void PointerTour::startTourClickMonitor()
{
    if (m_isTourClickMonitorActive)
        return;
    m_isTourClickMonitorActive = true;
    const QPointer<PointerTour> self(this);
    m_tourClickEventMonitor->start([self] {
        if (!self)
            return;
        // The press arrives inside the monitor's own delivery: leave it before removing it.
        QMetaObject::invokeMethod(self, [self] {
            // Two presses may be queued before the first is handled; the second finds the monitor
            // inactive and is dropped.
            if (!self || !self->m_isTourClickMonitorActive)
                return;
            self->stopTourClickMonitor();
            emit self->tourClicked();
        }, Qt::QueuedConnection);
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
