#include "platform/FreedMemoryRelease.h"

#include <QThreadPool>

#include <atomic>

#include <malloc.h>

namespace kolvi {

namespace {

// One trim at a time: they walk every arena under its lock. The thread ends when idle.
Q_GLOBAL_STATIC_WITH_ARGS(QThreadPool, trimThread, (nullptr))

void postToTrimThread(FreedMemoryRelease::Work work)
{
    trimThread->setMaxThreadCount(1);
    trimThread->start(std::move(work));
}

} // namespace

struct FreedMemoryRelease::State {
    Work trim;
    std::atomic<bool> isWaiting = false;
};

FreedMemoryRelease::FreedMemoryRelease(Work trim, Post post)
    : m_state(std::make_shared<State>())
    , m_post(post ? std::move(post) : Post(&postToTrimThread))
{
    m_state->trim = trim ? std::move(trim) : [] { malloc_trim(0); };
}

void FreedMemoryRelease::release()
{
    if (m_state->isWaiting.exchange(true))
        return;
    // The work keeps the state: it may run after this object has gone.
    m_post([state = m_state] {
        state->isWaiting = false;
        state->trim();
    });
}

} // namespace kolvi
