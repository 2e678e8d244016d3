/*
 * Runs a coroutine detached from its handle and lets others await its end: the running frame and
 * the handles share one State, which run marks as ended after the body, and ended() parks its
 * callers there until then.
 */
#include "companion/turn/CancellableTask.h"

namespace kolvi {

namespace {

// The task owns its frame from here on; the handle only watches it.
void detach(QCoro::Task<>)
{
}

} // namespace

void CancellableTask::State::finish()
{
    ended = true;
    // Moved out first, because a resumed waiter runs inside the loop and must find no list that is
    // still being walked.
    const std::vector<std::coroutine_handle<>> resumed = std::move(waiters);
    waiters.clear();
    for (std::coroutine_handle<> waiter : resumed)
        waiter.resume();
}

CancellableTask CancellableTask::start(Body body, CancelTokenPtr cancel)
{
    CancellableTask task;
    task.m_cancel = cancel ? std::move(cancel) : CancelToken::create();
    task.m_state = std::make_shared<State>();
    detach(run(std::move(body), task.m_cancel, task.m_state));
    return task;
}

QCoro::Task<> CancellableTask::run(Body body, CancelTokenPtr cancel, std::shared_ptr<State> state)
{
    // The body is a parameter of this frame, so what a lambda captured lives as long as the work
    // that uses it.
    QCoro::Task<> work = body(cancel);
    co_await work;
    state->finish();
}

void CancellableTask::cancel() const
{
    if (m_cancel)
        m_cancel->cancel();
}

bool CancellableTask::isCancelled() const
{
    return m_cancel && m_cancel->isCancelled();
}

bool CancellableTask::hasEnded() const
{
    return !m_state || m_state->ended;
}

QCoro::Task<> CancellableTask::ended() const
{
    if (!m_state)
        co_return;
    EndAwaiter end{m_state};
    co_await end;
}

} // namespace kolvi
