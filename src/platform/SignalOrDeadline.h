#pragma once

#include "platform/Clock.h"

#include <QObject>

#include <chrono>
#include <coroutine>
#include <memory>

namespace kolvi {

// co_await SignalOrDeadline(clock, deadline, sender, &Sender::signal): resumes at the sender's next
// signal (true) or once the deadline has passed on the clock (false), whichever comes first. The
// sender must outlive the wait (the awaiting coroutine usually owns it).
// Build it as a named variable before awaiting it (GCC 12 destroys awaited temporaries twice).
template <typename Sender, typename Signal> class SignalOrDeadline {
public:
    SignalOrDeadline(Clock& clock, std::chrono::milliseconds deadline, Sender* sender, Signal signal)
        : m_clock(clock)
        , m_deadline(deadline)
        , m_sender(sender)
        , m_signal(signal)
    {
    }

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> handle)
    {
        m_wait->handle = handle;
        const std::shared_ptr<Wait> wait = m_wait;
        wait->onSignal = QObject::connect(m_sender, m_signal, m_sender, [wait] { wait->resume(true); });
        wait->timer = m_clock.schedule(m_deadline, m_sender, [wait] { wait->resume(false); });
    }

    bool await_resume() const noexcept { return m_wait->signalled; }

private:
    // Shared by the signal and the timer; the first to come resumes, the other finds it done.
    struct Wait {
        std::coroutine_handle<> handle;
        bool done = false;
        bool signalled = false;
        QMetaObject::Connection onSignal;
        TimerHandle timer;

        void resume(bool bySignal)
        {
            if (done)
                return;
            done = true;
            signalled = bySignal;
            QObject::disconnect(onSignal);
            timer.cancel();
            handle.resume();
        }
    };

    Clock& m_clock;
    std::chrono::milliseconds m_deadline;
    Sender* m_sender;
    Signal m_signal;
    std::shared_ptr<Wait> m_wait = std::make_shared<Wait>();
};

} // namespace kolvi
