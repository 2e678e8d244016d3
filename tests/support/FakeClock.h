#pragma once

#include "platform/Clock.h"

#include <QPointer>
#include <vector>

namespace kolvi::test {

// A clock that moves only when the test advances it; due work runs inside advance(), in time order.
class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 14), QTime(9, 0)));

    QDateTime now() const override;
    std::chrono::milliseconds monotonic() const override { return m_elapsed; }
    TimerHandle schedule(std::chrono::milliseconds delay, QObject* context, std::function<void()> fn) override;
    TimerHandle repeat(std::chrono::milliseconds interval, QObject* context, std::function<void()> fn) override;

    void advance(std::chrono::milliseconds by);
    // Number of scheduled tasks still waiting.
    int pendingCount() const;
    // Runs the event loop until at least count tasks wait on the clock: work under way (a reply, a
    // coroutine) has got as far as scheduling its delay. False when that did not happen in time.
    bool waitForPending(int count = 1, std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    struct Entry;
    void dropInactive();
    TimerHandle add(std::chrono::milliseconds delay, std::chrono::milliseconds interval, QObject* context,
                    std::function<void()> fn);

    QDateTime m_start;
    std::chrono::milliseconds m_elapsed{0};
    std::vector<std::shared_ptr<Entry>> m_entries;
    quint64 m_sequence = 0;
};

} // namespace kolvi::test
