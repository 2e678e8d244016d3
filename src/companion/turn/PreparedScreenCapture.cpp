/*
 * Starts a screen capture at once and keeps its outcome for one later taker. The running coroutine
 * and the holder share an Attempt: if the capture ends first, takeScreens finds ended set and
 * doesn't suspend; if takeScreens comes first, its handle is parked and end resumes it. A
 * cancellation by the taker and the destructor both go through m_cancel.
 */
#include "companion/turn/PreparedScreenCapture.h"

#include "platform/DetachedTask.h"

namespace kolvi {

void PreparedScreenCapture::Attempt::end(QList<CompanionScreenCapture> result)
{
    ended = true;
    screens = std::move(result);
    // Comes after ended and screens are set, because the waiter reads the screens as soon as it
    // resumes, inside this call.
    if (const std::coroutine_handle<> resumed = std::exchange(waiter, {}))
        resumed.resume();
}

PreparedScreenCapture::PreparedScreenCapture(ScreenCaptureRace& race, ScreenCaptureRace::Capture capture)
    : m_cancel(CancelToken::create())
    , m_attempt(std::make_shared<Attempt>())
{
    runDetached(run(race.attempt(std::move(capture), m_cancel), m_attempt), nullptr);
}

PreparedScreenCapture::~PreparedScreenCapture()
{
    m_cancel->cancel();
}

QCoro::Task<> PreparedScreenCapture::run(QCoro::Task<QList<CompanionScreenCapture>> attempt,
                                         std::shared_ptr<Attempt> into)
{
    into->end(co_await attempt);
}

QCoro::Task<QList<CompanionScreenCapture>> PreparedScreenCapture::takeScreens(CancelTokenPtr cancel)
{
    // The turn that waits for the screens ends their capture with it.
    const QMetaObject::Connection onCancel =
        QObject::connect(cancel.get(), &CancelToken::cancelled, m_cancel.get(), [own = m_cancel] { own->cancel(); });
    // The connection misses a cancellation that came before it was made, so that case is handled
    // here.
    if (cancel->isCancelled())
        m_cancel->cancel();
    EndAwaiter ended{m_attempt};
    QList<CompanionScreenCapture> screens = co_await ended;
    QObject::disconnect(onCancel);
    co_return screens;
}

} // namespace kolvi
