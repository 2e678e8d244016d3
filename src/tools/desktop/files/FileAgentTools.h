#pragma once

#include "tools/framework/AgentToolRegistry.h"

namespace kolvi {

// read_file and write_file: the user's text files.
class FileAgentTools {
public:
    static void registerIn(AgentToolRegistry& registry);
};

} // namespace kolvi
