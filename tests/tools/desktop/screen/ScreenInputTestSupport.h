#pragma once

#include "support/FakeClock.h"
#include "tools/ToolsTestSupport.h"

#include <QCoroTask>
#include <QTest>

#include <chrono>
#include <optional>

namespace kolvi::test {

// Runs an action to its end, letting the fake clock move on whenever the action waits on it and
// the event loop run for the work it awaits off the clock (encoding, the display).
inline AgentToolExecutionResult drive(FakeClock& clock, QCoro::Task<AgentToolExecutionResult> task)
{
    using namespace std::chrono_literals;
    std::optional<AgentToolExecutionResult> result;
    auto runner = [](QCoro::Task<AgentToolExecutionResult> inner,
                     std::optional<AgentToolExecutionResult>& out) -> QCoro::Task<void> {
        out.emplace(co_await std::move(inner));
    }(std::move(task), result);
    (void)QTest::qWaitFor(
        [&] {
            while (!result && clock.pendingCount() > 0)
                clock.advance(10ms);
            return result.has_value();
        },
        10000);
    return result.value_or(AgentToolExecutionResult{{}, QStringLiteral("action never finished"), {}, true});
}

} // namespace kolvi::test
