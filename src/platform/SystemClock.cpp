/*
 * Reads the time and runs callbacks through QTimers. schedule() and repeat() both go through
 * start(), which returns a TimerHandle around a TimerTask; dropping that handle cancels the timer,
 * so the caller must keep it.
 */
#include "platform/SystemClock.h"

#include <QPointer>
#include <QTimer>

namespace kolvi {

namespace {

class TimerTask : public ScheduledTask {
public:
    explicit TimerTask(QTimer* timer) : m_timer(timer) { }
    ~TimerTask() override = default;

    void cancel() override
    {
        if (m_timer) {
            m_timer->stop();
            // cancel() may run inside this timer's own timeout, where deleting the sender at once
            // would be unsafe.
            m_timer->deleteLater();
        }
        m_timer = nullptr;
    }
    bool isActive() const override { return m_timer && m_timer->isActive(); }

private:
    // Clears itself when the context or a finished single shot deletes the timer, so a later
    // cancel() does nothing.
    QPointer<QTimer> m_timer;
};

} // namespace

SystemClock::SystemClock()
{
    m_elapsed.start();
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

std::chrono::milliseconds SystemClock::monotonic() const
{
    return std::chrono::milliseconds(m_elapsed.elapsed());
}

TimerHandle SystemClock::schedule(std::chrono::milliseconds delay, QObject* context, std::function<void()> fn)
{
    return start(delay, true, context, std::move(fn));
}

TimerHandle SystemClock::repeat(std::chrono::milliseconds interval, QObject* context, std::function<void()> fn)
{
    return start(interval, false, context, std::move(fn));
}

TimerHandle SystemClock::start(std::chrono::milliseconds interval, bool singleShot, QObject* context,
                               std::function<void()> fn)
{
    // The timer is a child of the context: it dies with it, and fires on its thread.
    auto* timer = new QTimer(context);
    timer->setSingleShot(singleShot);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(interval);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, singleShot, fn = std::move(fn)] {
        // Requested before fn, which may destroy the context and this timer with it.
        if (singleShot)
            timer->deleteLater();
        fn();
    });
    timer->start();
    return TimerHandle(std::make_shared<TimerTask>(timer));
}

} // namespace kolvi
