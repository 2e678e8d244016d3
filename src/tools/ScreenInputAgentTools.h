#pragma once

#include "tools/AgentToolRegistry.h"
#include "tools/ScreenInputTools.h"

namespace kolvi {

// take_screenshot and computer: the screen, the mouse and the keyboard.
class ScreenInputAgentTools {
public:
    static void registerIn(AgentToolRegistry& registry, const std::shared_ptr<ScreenInputTools>& family);
};

} // namespace kolvi
