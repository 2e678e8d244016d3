#pragma once

#include "tools/framework/AgentToolRegistry.h"

namespace kolvi {

// request_user_step: one step of a walkthrough, performed by the user.
class UserStepAgentTool {
public:
    static void registerIn(AgentToolRegistry& registry);
};

} // namespace kolvi
