/*
 * Races a screen capture against a timer and the turn's cancel token, and runs a second race when
 * the first gives no screens. Each attempt makes one shared Race, and capture, timer and cancel
 * signal all end in its settle, which resumes the coroutine waiting in Settled. An empty list
 * stands for failure, timeout and cancellation alike.
 */
#include "companion/turn/ScreenCaptureRace.h"

#include "platform/ClockDelay.h"

#include <QPointer>

#include <coroutine>
#include <memory>

namespace kolvi {

namespace {

using Screens = QList<CompanionScreenCapture>;

// The race of one attempt: the first of capture, timer and cancellation settles it.
struct Race {
    bool settled = false;
    Screens screens;
    std::coroutine_handle<> waiter;
    TimerHandle timer;
    QMetaObject::Connection onCancel;

    // Later calls return at once, so a capture that ends after the timer can neither replace the
    // result nor resume the waiter again.
    void settle(Screens result)
    {
        if (settled)
            return;
        settled = true;
        screens = std::move(result);
        timer.cancel();
        QObject::disconnect(onCancel);
        // Settling may come before anyone waits; then the handle is empty and await_ready lets the
        // waiter pass without suspending.
        if (const std::coroutine_handle<> resumed = std::exchange(waiter, {}))
            resumed.resume();
    }
};

struct Settled {
    std::shared_ptr<Race> race;
    bool await_ready() const noexcept { return race->settled; }
    void await_suspend(std::coroutine_handle<> handle) { race->waiter = handle; }
    Screens await_resume() const { return race->screens; }
};

// A screenshot without pixels can be neither shown to the model nor mapped back to its screen.
Screens withPixels(Screens screens)
{
    screens.removeIf([](const CompanionScreenCapture& screen) {
        return screen.screenshotWidthInPixels <= 0 || screen.screenshotHeightInPixels <= 0;
    });
    return screens;
}

QCoro::Task<> captureInto(ScreenCaptureRace::Capture capture, std::shared_ptr<Race> race)
{
    QCoro::Task<Result<Screens>> capturing = capture();
    const Result<Screens> captured = co_await capturing;
    race->settle(captured.isSuccess() ? withPixels(captured.value()) : Screens());
}

// Dropping a QCoro task doesn't stop its coroutine, so the capture runs on, holding its own share
// of the Race.
void detach(QCoro::Task<>)
{
}

} // namespace

ScreenCaptureRace::ScreenCaptureRace(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock)
{
}

// At worst both attempts time out around the pause: 4000 + 500 + 4000 = 8500 ms.
QCoro::Task<Screens> ScreenCaptureRace::captureScreensForTurn(Capture capture, CancelTokenPtr cancel)
{
    const QPointer<ScreenCaptureRace> self(this);
    QCoro::Task<Screens> first = attempt(capture, cancel);
    const Screens screens = co_await first;
    if (!screens.isEmpty() || cancel->isCancelled() || !self)
        co_return screens;
    QCoro::Task<Screens> second = retry(std::move(capture), std::move(cancel));
    co_return co_await second;
}

QCoro::Task<Screens> ScreenCaptureRace::retry(Capture capture, CancelTokenPtr cancel)
{
    const QPointer<ScreenCaptureRace> self(this);
    ClockDelay pause(m_clock, retryPause, this, cancel);
    co_await pause;
    if (!self || cancel->isCancelled())
        co_return Screens();
    QCoro::Task<Screens> second = attempt(std::move(capture), cancel);
    co_return co_await second;
}

QCoro::Task<Screens> ScreenCaptureRace::attempt(Capture capture, CancelTokenPtr cancel)
{
    auto race = std::make_shared<Race>();
    race->timer = m_clock.schedule(attemptLimit, nullptr, [race] { race->settle({}); });
    race->onCancel = connect(cancel.get(), &CancelToken::cancelled, this, [race] { race->settle({}); });
    // A token cancelled before the connection was made is caught here, and the capture is never
    // started.
    if (cancel->isCancelled())
        race->settle({});
    else
        detach(captureInto(std::move(capture), race));
    Settled settled{race};
    co_return co_await settled;
}

} // namespace kolvi
