#include "support/FakeClock.h"

#include <algorithm>

namespace kolvi::test {

struct FakeClock::Entry : ScheduledTask {
    std::chrono::milliseconds due{0};
    std::chrono::milliseconds interval{0}; // zero: once
    quint64 sequence = 0;
    QPointer<QObject> context;
    bool hadContext = false;
    std::function<void()> fn;
    bool active = true;

    void cancel() override { active = false; }
    bool isActive() const override { return active && (!hadContext || context); }
};

FakeClock::FakeClock(QDateTime start) : m_start(std::move(start)) {}

QDateTime FakeClock::now() const
{
    return m_start.addMSecs(m_elapsed.count());
}

ScheduledTaskPtr FakeClock::schedule(std::chrono::milliseconds delay, QObject* context, std::function<void()> fn)
{
    return add(delay, std::chrono::milliseconds(0), context, std::move(fn));
}

ScheduledTaskPtr FakeClock::repeat(std::chrono::milliseconds interval, QObject* context, std::function<void()> fn)
{
    return add(interval, interval, context, std::move(fn));
}

ScheduledTaskPtr FakeClock::add(std::chrono::milliseconds delay, std::chrono::milliseconds interval, QObject* context,
                                std::function<void()> fn)
{
    auto entry = std::make_shared<Entry>();
    entry->due = m_elapsed + std::max(delay, std::chrono::milliseconds(0));
    entry->interval = interval;
    entry->sequence = m_sequence++;
    entry->context = context;
    entry->hadContext = context != nullptr;
    entry->fn = std::move(fn);
    m_entries.push_back(entry);
    return entry;
}

void FakeClock::advance(std::chrono::milliseconds by)
{
    const auto target = m_elapsed + by;
    for (;;) {
        std::erase_if(m_entries, [](const auto& e) { return !e->isActive(); });
        auto next = std::min_element(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) {
            return a->due != b->due ? a->due < b->due : a->sequence < b->sequence;
        });
        if (next == m_entries.end() || (*next)->due > target)
            break;
        auto entry = *next;
        m_elapsed = entry->due;
        if (entry->interval.count() > 0) {
            entry->due += entry->interval;
            entry->sequence = m_sequence++;
        } else {
            entry->active = false;
        }
        entry->fn();
    }
    m_elapsed = target;
}

int FakeClock::pendingCount() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return e->isActive(); }));
}

} // namespace kolvi::test
