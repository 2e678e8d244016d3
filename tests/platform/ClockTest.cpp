/*
 * Checks that scheduled work lives and dies with its timer handle, and that ClockDelay ends a
 * waiting coroutine in each of its three ways. The fake clock moves only through advance(), so due
 * work has run by the time that call returns and can be checked at once. The SystemClock test
 * alone waits for real time in an event loop.
 */
#include "platform/ClockDelay.h"
#include "platform/SystemClock.h"
#include "support/FakeClock.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

// Marks how far the coroutine got: the flag is set whichever way the delay ends. Clock and flag
// are held by reference, so both must outlive the task.
QCoro::Task<void> waitThenMark(Clock& clock, std::chrono::milliseconds delay, QObject* context, CancelTokenPtr token,
                               bool& ended)
{
    co_await ClockDelay(clock, delay, context, std::move(token));
    ended = true;
}

} // namespace

TEST(TimerHandle, WorkRunsOnlyWhileItsHandleLives)
{
    test::FakeClock clock;
    QObject context;
    QStringList ran;
    auto kept = clock.schedule(10ms, &context, [&] { ran << QStringLiteral("kept"); });
    {
        // The handle goes at the closing brace, before the clock has moved, and takes its work
        // with it.
        auto dropped = clock.schedule(10ms, &context, [&] { ran << QStringLiteral("dropped"); });
    }
    auto replaced = clock.schedule(10ms, &context, [&] { ran << QStringLiteral("replaced"); });
    // Assigning over a handle cancels the work it held, so nothing runs for it at 10 ms and only
    // the replacement runs at 20 ms.
    replaced = clock.schedule(20ms, &context, [&] { ran << QStringLiteral("replacement"); });
    TimerHandle movedTo = std::move(kept); // the move itself cancels nothing
    clock.advance(30ms);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("kept"), QStringLiteral("replacement")}));
    EXPECT_FALSE(movedTo.isActive());
}

TEST(TimerHandle, RepeatingWorkMayCancelItself)
{
    test::FakeClock clock;
    QObject context;
    int runs = 0;
    TimerHandle poll;
    // The work overwrites the very handle that keeps it alive, while it is running. Without that,
    // advancing 100 ms would run it ten times.
    poll = clock.repeat(10ms, &context, [&] {
        if (++runs == 2)
            poll = TimerHandle();
    });
    clock.advance(100ms);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(FakeClock, LetsGoOfWorkOnceItRanOrWasCancelled)
{
    test::FakeClock clock;
    QObject context;
    const auto held = std::make_shared<int>(0);
    auto fired = clock.schedule(10ms, &context, [held] {});
    auto cancelled = clock.schedule(10ms, &context, [held] {});
    auto orphaned = clock.schedule(10ms, nullptr, [held] {});
    // One reference is the test's own and three are captured by the work. Cancelling drops the
    // count to 3 at once; running the other two, one of them without a context, brings it down to
    // 1.
    EXPECT_EQ(held.use_count(), 4);
    cancelled.cancel();
    EXPECT_EQ(held.use_count(), 3);
    clock.advance(10ms);
    // The handles still exist; what the work captured does not.
    EXPECT_EQ(held.use_count(), 1);
}

TEST(SystemClock, DroppingTheHandleCancelsTheTimer)
{
    SystemClock clock;
    QObject context;
    bool dropped = false;
    bool kept = false;
    {
        // Due at 0 ms, before the timer that ends the loop at 1 ms, so it would have had its turn
        // if dropping the handle had not cancelled it.
        auto handle = clock.schedule(0ms, &context, [&] { dropped = true; });
    }
    QEventLoop loop;
    auto handle = clock.schedule(1ms, &context, [&] {
        kept = true;
        loop.quit();
    });
    QTimer::singleShot(5s, &loop, &QEventLoop::quit); // a guard, should the timer never fire
    loop.exec();
    EXPECT_TRUE(kept);
    EXPECT_FALSE(dropped);
}

TEST(ClockDelay, EndsAfterTheDelayOnCancelOrWhenItsContextGoes)
{
    enum class End { delay, cancel, contextGone };
    for (const End end : {End::delay, End::cancel, End::contextGone}) {
        SCOPED_TRACE(int(end));
        test::FakeClock clock;
        auto context = std::make_unique<QObject>();
        const auto token = CancelToken::create();
        bool ended = false;
        auto task = waitThenMark(clock, 1h, context.get(), token, ended);
        clock.advance(1min);
        ASSERT_FALSE(ended);
        if (end == End::delay) {
            // With the minute already passed this makes 61, beyond the hour asked for. A cancelled
            // token needs no advance: the coroutine has ended when cancel() returns.
            clock.advance(1h);
        } else if (end == End::cancel) {
            token->cancel();
        } else {
            context.reset();
            // Never resumed from inside the context's destructor: on the clock's next turn.
            EXPECT_FALSE(ended);
            clock.advance(0ms);
        }
        EXPECT_TRUE(ended);
        EXPECT_TRUE(task.isReady());
        // In all three cases no timer may stay behind in the clock, also when the hour never
        // passed.
        EXPECT_EQ(clock.pendingCount(), 0);
    }
}
