#pragma once

#include "tools/framework/AgentToolRegistry.h"
#include "tools/framework/CalendarCodeHostingTools.h"

namespace kolvi {

// google_calendar_list_events, _create_event and _delete_event: the user's connected calendar.
class CalendarAgentTools {
public:
    static void registerIn(AgentToolRegistry& registry, const std::shared_ptr<CalendarCodeHostingTools>& family);
};

} // namespace kolvi
