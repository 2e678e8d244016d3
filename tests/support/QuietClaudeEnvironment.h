#pragma once

#include "llm/ClaudeAPIEnvironment.h"

namespace kolvi::test {

// A model client's world for a test that never reaches the model: the given clock, no key of the user's,
// and no log or console lines.
inline ClaudeAPIEnvironment quietClaudeEnvironment(Clock& clock)
{
    return {[]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }, &clock, [](const QString&) {},
            [](const QString&) {}, nullptr};
}

} // namespace kolvi::test
