#pragma once

#include "platform/Clock.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace kolvi {

// What the language-model client needs of the world around it, replaceable in tests.
struct ClaudeAPIEnvironment {
    // The user's own key for the model vendor; none when nothing is stored.
    std::function<QCoro::Task<std::optional<QString>>()> userKey;
    // Measures a turn's time and ends requests that outlive their overall time limit.
    Clock* clock = nullptr;
    // Lines for the diagnostic log's "turn" category.
    std::function<void(const QString&)> turnLog;
    // Request lines and warnings for standard output.
    std::function<void(const QString&)> console;

    // The keychain's "anthropic" key, the system clock, the shared diagnostic log and standard output.
    static ClaudeAPIEnvironment standard();
};

} // namespace kolvi
