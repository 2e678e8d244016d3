#pragma once

#include "tools/framework/AgentToolRegistry.h"
#include "tools/framework/CalendarCodeHostingTools.h"

namespace kolvi {

// github_list_issues, github_list_pull_requests and github_create_issue: the user's connected
// code-hosting account.
class CodeHostingAgentTools {
public:
    static void registerIn(AgentToolRegistry& registry, const std::shared_ptr<CalendarCodeHostingTools>& family);
};

} // namespace kolvi
