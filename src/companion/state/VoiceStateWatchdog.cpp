#include "companion/state/VoiceStateWatchdog.h"

namespace kolvi {

VoiceStateWatchdog::VoiceStateWatchdog(Clock& clock, std::function<void()> fire, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_fire(std::move(fire))
{
}

void VoiceStateWatchdog::arm()
{
    m_task.cancel();
    m_task = m_clock.schedule(delay, this, [this] { m_fire(); });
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
