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
