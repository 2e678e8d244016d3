#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kolvi {

// One wait of the agent loop for the user. `co_await` suspends the loop and hands the waiting side a
// Continuation; resuming it delivers a value to the loop exactly once, on a later turn of the
// context's thread, so whoever resumes finishes its own work before the loop runs again.
template <typename T> class UserWait {
    struct State {
        std::coroutine_handle<> handle;
        std::optional<T> value;
    };

public:
    class Continuation {
    public:
        // Delivers value; every later call does nothing. Nothing reaches the loop once context is gone.
        void resume(T value)
        {
            if (!m_state || m_state->value)
                return;
            m_state->value.emplace(std::move(value));
            QMetaObject::invokeMethod(
                m_context.get(), [state = m_state] { state->handle.resume(); }, Qt::QueuedConnection);
        }

    private:
        friend class UserWait;
        Continuation(std::shared_ptr<State> state, QObject* context) : m_state(std::move(state)), m_context(context) { }

        std::shared_ptr<State> m_state;
        QPointer<QObject> m_context;
    };

    // begin receives the continuation once the loop has suspended.
    UserWait(QObject* context, std::function<void(Continuation)> begin) : m_context(context), m_begin(std::move(begin))
    {
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_state->handle = handle;
        m_begin(Continuation(m_state, m_context));
    }
    T await_resume() { return std::move(*m_state->value); }

private:
    QObject* m_context;
    std::function<void(Continuation)> m_begin;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace kolvi
