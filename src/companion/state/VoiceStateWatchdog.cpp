/*
 * Wraps one restartable 90-second timer. When it runs out only fired() is emitted; acting on the
 * stalled turn is left to the listener.
 */
#include "companion/state/VoiceStateWatchdog.h"

namespace kolvi {

VoiceStateWatchdog::VoiceStateWatchdog(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock)
{
}

void VoiceStateWatchdog::arm()
{
    m_task.cancel();
    m_task = m_clock.schedule(delay, this, [this] { emit fired(); });
}

void VoiceStateWatchdog::cancel()
{
    m_task.cancel();
}

bool VoiceStateWatchdog::isArmed() const
{
    return m_task.isActive();
}

} // namespace kolvi
