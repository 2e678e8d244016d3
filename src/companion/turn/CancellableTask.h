#pragma once

#include "platform/CancelToken.h"

#include <QCoroTask>

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

namespace kolvi {

// One piece of the coordinator's timed work, kept in a named member: cancelled through its token,
// and awaited to its end by whoever must let it finish first. Dropping or replacing the handle
// leaves the work running to its end; an empty handle has nothing to cancel and has ended.
class CancellableTask {
public:
    using Body = std::function<QCoro::Task<>(CancelTokenPtr cancel)>;

    CancellableTask() = default;
    // Starts body at once, on the calling thread, with cancel (a token of its own when none is
    // given; several tasks may share one).
    static CancellableTask start(Body body, CancelTokenPtr cancel = {});

    void cancel() const;
    bool isCancelled() const;
    bool hasEnded() const;
    // Returns once the work has run to its end; at once when it has or when there is none.
    QCoro::Task<> ended() const;

private:
    struct State {
        bool ended = false;
        std::vector<std::coroutine_handle<>> waiters;
        void finish();
    };
    struct EndAwaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->ended; }
        void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
        void await_resume() const noexcept { }
    };
    static QCoro::Task<> run(Body body, CancelTokenPtr cancel, std::shared_ptr<State> state);

    CancelTokenPtr m_cancel;
    std::shared_ptr<State> m_state;
};

} // namespace kolvi
