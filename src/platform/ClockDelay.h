#pragma once

#include "platform/CancelToken.h"
#include "platform/Clock.h"

#include <QPointer>
#include <chrono>
#include <coroutine>
#include <memory>

namespace kolvi {

// co_await ClockDelay(clock, delay, context, token): resumes after delay on the clock, or
// as soon as token is cancelled, whichever comes first.
class ClockDelay {
public:
    ClockDelay(Clock& clock, std::chrono::milliseconds delay, QObject* context, CancelTokenPtr token)
        : m_clock(clock), m_delay(delay), m_context(context), m_token(std::move(token))
    {
    }

    bool await_ready() const noexcept { return m_token && m_token->isCancelled(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        struct Wait {
            std::coroutine_handle<> handle;
            bool resumed = false;
            ScheduledTaskPtr timer;
            QMetaObject::Connection onCancel;
        };
        auto wait = std::make_shared<Wait>();
        wait->handle = handle;
        auto resume = [wait] {
            if (wait->resumed)
                return;
            wait->resumed = true;
            if (wait->timer)
                wait->timer->cancel();
            QObject::disconnect(wait->onCancel);
            wait->handle.resume();
        };
        if (m_token)
            wait->onCancel = QObject::connect(m_token.get(), &CancelToken::cancelled, m_context, resume);
        wait->timer = m_clock.schedule(m_delay, m_context, resume);
    }

    void await_resume() const noexcept {}

private:
    Clock& m_clock;
    std::chrono::milliseconds m_delay;
    QObject* m_context;
    CancelTokenPtr m_token;
};

} // namespace kolvi
