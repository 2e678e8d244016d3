#include "llm/ClaudeAPIEnvironment.h"

#include "app/core/UserAPIKeys.h"
#include "app/core/YorbDebugLog.h"
#include "platform/Console.h"

namespace kolvi {

ClaudeAPIEnvironment ClaudeAPIEnvironment::standard()
{
    return {
        [] { return UserAPIKeys::shared().read(kAnthropicAccount); },
        &Clock::system(),
        [](const QString& line) { YorbDebugLog::shared().log(YorbDebugLog::Category::turn, line); },
        Console::print,
        NetworkReachability::system(),
    };
}

} // namespace kolvi
