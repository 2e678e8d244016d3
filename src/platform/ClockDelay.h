#pragma once

#include "platform/CancelToken.h"
#include "platform/Clock.h"

#include <QPointer>
#include <chrono>
#include <coroutine>
#include <memory>

namespace kolvi {

// co_await ClockDelay(clock, delay, context, token): resumes after delay on the clock, or as soon
// as token is cancelled, whichever comes first. When context goes away first, the wait ends on a
// later turn of the clock, so the coroutine runs to its end (finding its owner gone) instead of
// staying suspended for ever; it is not resumed inside the context's destructor.
class ClockDelay {
public:
    ClockDelay(Clock& clock, std::chrono::milliseconds delay, QObject* context, CancelTokenPtr token)
        : m_clock(clock)
        , m_delay(delay)
        , m_context(context)
        , m_token(std::move(token))
    {
    }

    bool await_ready() const noexcept { return m_token && m_token->isCancelled(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto wait = std::make_shared<Wait>();
        wait->handle = handle;
        auto resume = [wait] { wait->resume(); };
        if (m_token)
            wait->onCancel = QObject::connect(m_token.get(), &CancelToken::cancelled, m_context, resume);
        if (m_context) {
            wait->onContextGone = QObject::connect(m_context, &QObject::destroyed, [wait, &clock = m_clock] {
                wait->timer = clock.schedule(std::chrono::milliseconds(0), nullptr, [wait] { wait->resume(); });
            });
        }
        wait->timer = m_clock.schedule(m_delay, m_context, resume);
    }

    void await_resume() const noexcept { }

private:
    // Shared by everything that may end the wait; the first one resumes, the others find it done.
    struct Wait {
        std::coroutine_handle<> handle;
        bool resumed = false;
        TimerHandle timer;
        QMetaObject::Connection onCancel;
        QMetaObject::Connection onContextGone;

        void resume()
        {
            if (resumed)
                return;
            resumed = true;
            QObject::disconnect(onCancel);
            QObject::disconnect(onContextGone);
            timer.cancel();
            handle.resume();
        }
    };

    Clock& m_clock;
    std::chrono::milliseconds m_delay;
    QObject* m_context;
    CancelTokenPtr m_token;
};

} // namespace kolvi
