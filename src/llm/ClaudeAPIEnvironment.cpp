#include "llm/ClaudeAPIEnvironment.h"

#include "app/core/UserAPIKeys.h"
#include "app/core/YorbDebugLog.h"

#include <cstdio>

namespace kolvi {

ClaudeAPIEnvironment ClaudeAPIEnvironment::standard()
{
    return {
        [] { return readUserAPIKey(kAnthropicAccount); },
        &Clock::system(),
        [](const QString& line) { YorbDebugLog::shared().log(YorbDebugLog::Category::turn, line); },
        [](const QString& line) {
            std::printf("%s\n", line.toUtf8().constData());
            std::fflush(stdout);
        },
        NetworkReachability::system(),
    };
}

} // namespace kolvi
