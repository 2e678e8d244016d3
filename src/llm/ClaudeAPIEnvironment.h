#pragma once

#include "llm/NetworkReachability.h"
#include "platform/Clock.h"
#include "platform/Console.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kolvi {

class UserAPIKeys;
class YorbDebugLog;

// What the language-model client needs of the world around it, replaceable in tests.
struct ClaudeAPIEnvironment {
    // The user's own key for the model vendor; none when nothing is stored.
    std::function<QCoro::Task<std::optional<QString>>()> userKey;
    // Measures a turn's time and ends requests that outlive their overall time limit.
    Clock* clock = nullptr;
    // Lines for the diagnostic log's "turn" category.
    std::function<void(const QString&)> turnLog;
    // Request lines and warnings for standard output.
    Console::Sink console;
    // Requests made while this says offline wait for the network, within their overall time
    // limit; none counts as always online.
    std::shared_ptr<NetworkReachability> reachability;

    // The "anthropic" key of the given keys, the clock, the diagnostic log, standard output and the
    // desktop's view of the network.
    static ClaudeAPIEnvironment standard(UserAPIKeys& keys, YorbDebugLog& log, Clock& clock);
};

} // namespace kolvi
