/*
 * Wires the client's environment to the real key store, log, console and network state.
 */
#include "llm/ClaudeAPIEnvironment.h"

#include "core/UserAPIKeys.h"
#include "core/YorbDebugLog.h"
#include "platform/Console.h"

namespace kolvi {

ClaudeAPIEnvironment ClaudeAPIEnvironment::standard(UserAPIKeys& keys, YorbDebugLog& log, Clock& clock)
{
    // Values follow the struct's field order; keys, log and clock must outlive the result.
    return {
        [&keys] { return keys.read(kAnthropicAccount); },
        &clock,
        [&log](const QString& line) { log.log(YorbDebugLog::Category::turn, line); },
        Console::print,
        NetworkReachability::system(),
    };
}

} // namespace kolvi
