/*
 * Sends SIGKILL to a process group once, when its timer fires or, if that comes first, when the
 * application object destroys it as its child.
 */
#include "tools/desktop/shell/ProcessGroupKill.h"

#include <QCoreApplication>

#include <csignal>
#include <utility>

namespace kolvi {

ProcessGroupKill::ProcessGroupKill(pid_t group) : QObject(QCoreApplication::instance()), m_group(group)
{
}

ProcessGroupKill::~ProcessGroupKill()
{
    kill();
}

void ProcessGroupKill::schedule(Clock& clock, std::chrono::milliseconds delay, pid_t group)
{
    auto* pending = new ProcessGroupKill(group);
    pending->m_timer = clock.schedule(delay, pending, [pending] {
        pending->kill();
        pending->deleteLater();
    });
}

void ProcessGroupKill::kill()
{
    // The destructor follows the timer's kill; a second signal could hit a reused group id.
    if (std::exchange(m_done, true))
        return;
    ::kill(-m_group, SIGKILL);
}

} // namespace kolvi
