#pragma once

#include "platform/Clock.h"
#include "tools/desktop/shell/ShellProcess.h"
#include "tools/framework/AgentToolFamilies.h"
#include "tools/framework/AgentToolRegistry.h"

namespace kolvi {

// The program's tools, registered in the order the model is offered them.
class StandardAgentTools {
public:
    static AgentToolRegistry registry(const AgentToolFamilies& families, Clock& clock,
                                      ShellSettings shellSettings = {});
    // The definitions the mode offers; they depend on no family.
    static QJsonArray definitions(YorbToolMode mode);
};

} // namespace kolvi
