#include "tools/StandardAgentTools.h"

#include "tools/AccessibilityAgentTools.h"
#include "tools/CalendarAgentTools.h"
#include "tools/CodeHostingAgentTools.h"
#include "tools/FileAgentTools.h"
#include "tools/ScreenInputAgentTools.h"
#include "tools/ShellAgentTool.h"
#include "tools/UserStepAgentTool.h"
#include "tools/WebMusicAgentTools.h"

namespace kolvi {

AgentToolRegistry StandardAgentTools::registry(const AgentToolFamilies& families, Clock& clock,
                                               ShellSettings shellSettings)
{
    AgentToolRegistry registry;
    ShellAgentTool::registerIn(registry, clock, std::move(shellSettings));
    FileAgentTools::registerIn(registry);
    ScreenInputAgentTools::registerIn(registry, families.screenInput);
    AccessibilityAgentTools::registerIn(registry, families.accessibility);
    UserStepAgentTool::registerIn(registry);
    WebMusicAgentTools::registerIn(registry, families.webMusic);
    CalendarAgentTools::registerIn(registry, families.calendarCodeHosting);
    CodeHostingAgentTools::registerIn(registry, families.calendarCodeHosting);
    return registry;
}

QJsonArray StandardAgentTools::definitions(YorbToolMode mode)
{
    return registry().definitions(mode);
}

} // namespace kolvi
