#pragma once

#include "platform/Clock.h"
#include "tools/desktop/shell/ShellProcess.h"
#include "tools/framework/AgentToolRegistry.h"

namespace kolvi {

// bash: one command line in the user's shell.
class ShellAgentTool {
public:
    static void registerIn(AgentToolRegistry& registry, Clock& clock, ShellSettings settings);
};

} // namespace kolvi
