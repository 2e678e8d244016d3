#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kolvi {

// A named serial queue: one worker thread running posted work in order.
class SerialQueue {
public:
    explicit SerialQueue(QString label);
    ~SerialQueue(); // runs what is queued, then stops
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const QString& label() const { return m_label; }
    void post(std::function<void()> work);
    // Blocks until everything posted before the call has run.
    void drain();

private:
    void run();

    QString m_label;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_work;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace kolvi
