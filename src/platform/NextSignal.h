#pragma once

#include <QObject>

#include <coroutine>
#include <memory>

namespace kolvi {

// co_await NextSignal(sender, &Sender::signal): resumes once after the sender's next signal, from the
// event loop rather than inside the emission, so the coroutine sees what the emitter finished doing.
// A signal emitted again before the coroutine runs is let go: the coroutine may be gone by then.
// When the sender goes first, the coroutine is never resumed.
// Build it as a named variable before awaiting it (GCC 12 destroys awaited temporaries twice).
template <typename Sender, typename Signal> class NextSignal {
public:
    NextSignal(Sender* sender, Signal signal) : m_sender(sender), m_signal(signal) { }

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> handle)
    {
        m_wait->handle = handle;
        // Every queued call holds the wait, so a late one finds it done instead of a freed awaiter.
        m_wait->onSignal = QObject::connect(
            m_sender, m_signal, m_sender, [wait = m_wait] { wait->resume(); }, Qt::QueuedConnection);
    }

    void await_resume() const noexcept { }

private:
    struct Wait {
        std::coroutine_handle<> handle;
        bool done = false;
        QMetaObject::Connection onSignal;

        void resume()
        {
            if (done)
                return;
            done = true;
            QObject::disconnect(onSignal);
            handle.resume();
        }
    };

    Sender* m_sender;
    Signal m_signal;
    std::shared_ptr<Wait> m_wait = std::make_shared<Wait>();
};

} // namespace kolvi
