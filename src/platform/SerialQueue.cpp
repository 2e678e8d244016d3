#include "platform/SerialQueue.h"

#include <pthread.h>

namespace kolvi {

SerialQueue::SerialQueue(QString label) : m_label(std::move(label)), m_thread([this] { run(); })
{
    // Thread names are limited to 15 bytes; the tail of the label is the telling part.
    pthread_setname_np(m_thread.native_handle(), m_label.right(15).toUtf8().constData());
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void SerialQueue::post(std::function<void()> work)
{
    {
        std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(work));
    }
    m_wake.notify_one();
}

void SerialQueue::drain()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_work.empty() && !m_busy; });
}

void SerialQueue::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_work.empty(); });
        if (m_work.empty()) {
            if (m_stopping)
                return;
            continue;
        }
        auto work = std::move(m_work.front());
        m_work.pop_front();
        m_busy = true;
        lock.unlock();
        work();
        // Released before the lock is taken again: what the work held may post more work as it goes
        // (an element that must be released on this thread does).
        work = nullptr;
        lock.lock();
        m_busy = false;
        if (m_work.empty())
            m_idle.notify_all();
    }
}

} // namespace kolvi
