/*
 * Turns raw mouse events into the end of a step. watch picks the one event and outcome that fit
 * the wait mode and starts the monitor; each event is then queued to handleEvent, which compares
 * the pointer's present position with the target. Clicks are reported at once, while hovering must
 * last until the dwell timer fires. Reporting does not end the watch: it runs until stop is
 * called.
 */
#include "companion/pointing/UserStepWatcher.h"

#include "companion/pointing/UserStepMarks.h"
#include "platform/x11/GlobalClickMonitor.h"

#include <QPointer>

namespace kolvi {

namespace {

struct Watched {
    GlobalClickMonitor::Event event;
    UserStepResumeOutcome::Kind outcome;
};

std::optional<Watched> watchedFor(UserStepWaitMode mode)
{
    switch (mode) {
    case UserStepWaitMode::click:
        return Watched{GlobalClickMonitor::Event::leftButtonDown, UserStepResumeOutcome::clicked};
    case UserStepWaitMode::rightClick:
        return Watched{GlobalClickMonitor::Event::rightButtonDown, UserStepResumeOutcome::rightClicked};
    case UserStepWaitMode::hover:
        return Watched{GlobalClickMonitor::Event::pointerMoved, UserStepResumeOutcome::hovered};
    case UserStepWaitMode::userSaysContinue:
        break;
    }
    return std::nullopt;
}

} // namespace

UserStepWatcher::UserStepWatcher(Collaborators collaborators, std::unique_ptr<GlobalClickMonitor> monitor,
                                 QObject* parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
    , m_monitor(std::move(monitor))
{
}

UserStepWatcher::~UserStepWatcher()
{
    stop();
}

bool UserStepWatcher::watch(UserStepWaitMode mode, QPointF target)
{
    const std::optional<Watched> watched = watchedFor(mode);
    if (isActive() || !watched)
        return false;
    const quint64 watchNumber = ++m_watchNumber;
    const QPointer<UserStepWatcher> self(this);
    const bool started = m_monitor->start(watched->event, [self, watchNumber] {
        // Handled after the monitor's own delivery, which stop() may end.
        QMetaObject::invokeMethod(
            self,
            [self, watchNumber] {
                // An event may still be queued when its watch has stopped or a new one has begun;
                // the number keeps it from counting for the new target.
                if (self && self->isActive() && self->m_watchNumber == watchNumber)
                    self->handleEvent();
            },
            Qt::QueuedConnection);
    });
    if (!started)
        return false;
    // Set only once the monitor runs, because isActive reads it: a refused start leaves the
    // watcher free for another try.
    m_outcome = watched->outcome;
    m_target = target;
    // A pointer already resting on the target counts without any movement.
    if (mode == UserStepWaitMode::hover)
        updateHoverDwell(isPointerNear());
    return true;
}

void UserStepWatcher::stop()
{
    m_hoverDwellTimer.cancel();
    if (!isActive())
        return;
    m_monitor->stop();
    m_outcome.reset();
}

bool UserStepWatcher::isPointerNear() const
{
    return UserStepMarks::isNear(m_collaborators.pointerLocation(), m_target);
}

void UserStepWatcher::handleEvent()
{
    const bool near = isPointerNear();
    // Movement off the target is normal while hovering, so only the click modes report clickAway.
    if (*m_outcome == UserStepResumeOutcome::hovered)
        updateHoverDwell(near);
    else if (near)
        m_collaborators.stepDone(*m_outcome);
    else
        m_collaborators.clickAway();
}

void UserStepWatcher::updateHoverDwell(bool isNearTarget)
{
    if (!isNearTarget) {
        m_hoverDwellTimer.cancel();
        return;
    }
    // Further movement on the target must not restart the dwell, or a slightly moving pointer
    // would never complete it. Leaving cancels it, so 300 ms on the target, a moment away and 300
    // ms back do not add up to 450.
    if (m_hoverDwellTimer.isActive())
        return;
    m_hoverDwellTimer = m_collaborators.clock.schedule(
        hoverDwell, this, [this] { m_collaborators.stepDone(UserStepResumeOutcome::hovered); });
}

} // namespace kolvi
