#pragma once

#include <QCoroTask>

#include <optional>

namespace kolvi::test {

// Runs task to its end and returns its value; unlike QCoro::waitFor, also for results without a
// default value.
template <typename T> T finish(QCoro::Task<T> task)
{
    std::optional<T> result;
    QCoro::waitFor([&]() -> QCoro::Task<void> { result.emplace(co_await std::move(task)); }());
    return *result;
}

} // namespace kolvi::test
