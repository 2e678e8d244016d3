#pragma once

#include "tools/framework/AccessibilityTools.h"
#include "tools/framework/AgentToolRegistry.h"

namespace kolvi {

// get_ui, ax_click and ax_type: applications read and operated through the accessibility bus.
class AccessibilityAgentTools {
public:
    static void registerIn(AgentToolRegistry& registry, const std::shared_ptr<AccessibilityTools>& family);
};

} // namespace kolvi
