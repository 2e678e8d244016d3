#pragma once

#include "agent/AgentToolCatalogue.h"

#include <functional>

namespace kolvi {

class AgentToolExecuting;
class AgentTurnSending;
class YorbDebugLog;

// What the agent loop talks to. None of them is owned here; each outlives the manager that uses it.
struct AgentLoopServices {
    AgentTurnSending* model = nullptr;
    // Without one, a turn fails with a clear error before anything is sent.
    AgentToolExecuting* toolExecutor = nullptr;
    AgentToolCatalogue tools;
    YorbDebugLog* log = nullptr; // none: the loop writes no log lines
    // Opens the panel, where a confirmation waits; none: the loop opens no panel.
    std::function<void()> showPanel;
};

} // namespace kolvi
