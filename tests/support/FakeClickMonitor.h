#pragma once

#include "platform/x11/GlobalClickMonitor.h"

#include <functional>
#include <memory>
#include <optional>

namespace kolvi::test {

// What a fake monitor was asked for; the test delivers events through handler.
struct MonitorRecord {
    bool refuses = false;
    int starts = 0;
    std::optional<GlobalClickMonitor::Event> event;
    std::function<void()> handler;
};

class FakeClickMonitor : public GlobalClickMonitor {
public:
    explicit FakeClickMonitor(MonitorRecord& record) : m_record(record) { }
    // Keeps the record as long as the monitor lives, for a record that nothing else may hold.
    explicit FakeClickMonitor(std::shared_ptr<MonitorRecord> record) : m_owner(record), m_record(*record) { }
    bool start(Event event, std::function<void()> onEvent) override
    {
        ++m_record.starts;
        if (m_record.refuses)
            return false;
        m_record.event = event;
        m_record.handler = std::move(onEvent);
        return true;
    }
    void stop() override
    {
        m_record.event.reset();
        m_record.handler = nullptr;
    }

private:
    std::shared_ptr<MonitorRecord> m_owner;
    MonitorRecord& m_record;
};

} // namespace kolvi::test
