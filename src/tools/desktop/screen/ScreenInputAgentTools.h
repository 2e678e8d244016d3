#pragma once

#include "tools/framework/AgentToolRegistry.h"
#include "tools/framework/ScreenInputTools.h"

namespace kolvi {

// take_screenshot and computer: the screen, the mouse and the keyboard.
class ScreenInputAgentTools {
public:
    static void registerIn(AgentToolRegistry& registry, const std::shared_ptr<ScreenInputTools>& family);
};

} // namespace kolvi
