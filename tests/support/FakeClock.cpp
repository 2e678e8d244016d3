/*
 * Keeps a virtual time, counted in milliseconds from a start date, and runs scheduled work on the
 * thread that calls advance(). One-off and repeating work both become entries in one list, and the
 * handle given out shares the entry, so cancelling through it reaches the list. advance() takes
 * the earliest due entry, sets the time to its due moment and runs it, until nothing is due up to
 * the target. Entries without live work are swept out before each pick.
 */
#include "support/FakeClock.h"

#include <QTest>

#include <algorithm>

namespace kolvi::test {

struct FakeClock::Entry : ScheduledTask {
    std::chrono::milliseconds due{0};
    std::chrono::milliseconds interval{0}; // zero: once
    quint64 sequence = 0;
    QPointer<QObject> context;
    bool hadContext = false;
    std::function<void()> fn;

    // What the work holds (a coroutine's state, say) is let go at once, not when the clock goes.
    void cancel() override { fn = nullptr; }
    // A QPointer is null both when no context was given and when the context was destroyed;
    // hadContext tells the two apart, so work without a context stays active.
    bool isActive() const override { return fn && (!hadContext || context); }
};

FakeClock::FakeClock(QDateTime start) : m_start(std::move(start))
{
}

QDateTime FakeClock::now() const
{
    return m_start.addMSecs(m_elapsed.count());
}

TimerHandle FakeClock::schedule(std::chrono::milliseconds delay, QObject* context, std::function<void()> fn)
{
    return add(delay, std::chrono::milliseconds(0), context, std::move(fn));
}

TimerHandle FakeClock::repeat(std::chrono::milliseconds interval, QObject* context, std::function<void()> fn)
{
    return add(interval, interval, context, std::move(fn));
}

TimerHandle FakeClock::add(std::chrono::milliseconds delay, std::chrono::milliseconds interval, QObject* context,
                           std::function<void()> fn)
{
    auto entry = std::make_shared<Entry>();
    // A negative delay counts as zero: the work is due at the present moment and runs in the next
    // advance(), even advance(0), not inside this call.
    entry->due = m_elapsed + std::max(delay, std::chrono::milliseconds(0));
    entry->interval = interval;
    entry->sequence = m_sequence++;
    entry->context = context;
    entry->hadContext = context != nullptr;
    entry->fn = std::move(fn);
    m_entries.push_back(entry);
    return TimerHandle(entry);
}

void FakeClock::advance(std::chrono::milliseconds by)
{
    const auto target = m_elapsed + by;
    for (;;) {
        dropInactive();
        auto next = std::min_element(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) {
            return a->due != b->due ? a->due < b->due : a->sequence < b->sequence;
        });
        if (next == m_entries.end() || (*next)->due > target)
            break;
        // A shared copy keeps the entry alive while its work runs: that work may schedule more,
        // which can reallocate the list and leave the iterator dangling.
        auto entry = *next;
        m_elapsed = entry->due;
        // The running work may cancel itself or drop its handle: it runs from a copy of its own.
        std::function<void()> fn;
        // With an interval of 100 ms, advance(250) runs the work at 100 and 200 and leaves it due
        // at 300. The fresh sequence number puts it behind work already waiting for the same
        // moment.
        if (entry->interval.count() > 0) {
            entry->due += entry->interval;
            entry->sequence = m_sequence++;
            fn = entry->fn;
        } else {
            fn = std::move(entry->fn);
            entry->fn = nullptr;
        }
        fn();
    }
    m_elapsed = target;
    dropInactive();
}

void FakeClock::dropInactive()
{
    std::erase_if(m_entries, [](const auto& e) {
        if (e->isActive())
            return false;
        e->fn = nullptr; // its context is gone
        return true;
    });
}

bool FakeClock::waitForPending(int count, std::chrono::milliseconds limit)
{
    return QTest::qWaitFor([&] { return pendingCount() >= count; }, int(limit.count()));
}

int FakeClock::pendingCount() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return e->isActive(); }));
}

} // namespace kolvi::test
