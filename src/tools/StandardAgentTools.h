#pragma once

#include "platform/Clock.h"
#include "tools/AgentToolFamilies.h"
#include "tools/AgentToolRegistry.h"
#include "tools/ShellProcess.h"

namespace kolvi {

// The program's tools, registered in the order the model is offered them.
class StandardAgentTools {
public:
    static AgentToolRegistry registry(const AgentToolFamilies& families = {}, Clock& clock = Clock::system(),
                                      ShellSettings shellSettings = {});
    // The definitions the mode offers; they depend on no family.
    static QJsonArray definitions(YorbToolMode mode);
};

} // namespace kolvi
