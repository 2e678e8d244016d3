#pragma once

#include "agent/AgentToolCatalogue.h"

namespace kolvi {

class AgentToolExecuting;
class AgentTurnSending;
class NotificationHub;
class YorbDebugLog;

// What the agent loop talks to. None of them is owned here; each outlives the manager that uses it.
struct AgentLoopServices {
    AgentTurnSending* model = nullptr;
    // Without one, a turn fails with a clear error before anything is sent.
    AgentToolExecuting* toolExecutor = nullptr;
    AgentToolCatalogue tools;
    YorbDebugLog* log = nullptr; // none: the loop writes no log lines
    NotificationHub* notifications = nullptr; // none: the loop opens no panel
};

} // namespace kolvi
