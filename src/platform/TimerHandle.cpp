#include "platform/TimerHandle.h"

namespace kolvi {

TimerHandle& TimerHandle::operator=(TimerHandle&& other) noexcept
{
    if (this != &other) {
        cancel();
        m_task = std::move(other.m_task);
    }
    return *this;
}

void TimerHandle::cancel()
{
    // Taken out first: the task may be the one running, and its work may touch this handle again.
    if (const auto task = std::move(m_task))
        task->cancel();
}

} // namespace kolvi
