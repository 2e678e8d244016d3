/*
 * Builds a new registry on each call by letting every tool group add itself in turn, and returns
 * it by value. The definitions come from the same registrations, made with default families and
 * the system clock, so a tool added to the registry reaches both paths.
 */
#include "tools/StandardAgentTools.h"

#include "tools/desktop/files/FileAgentTools.h"
#include "tools/desktop/screen/AccessibilityAgentTools.h"
#include "tools/desktop/screen/ScreenInputAgentTools.h"
#include "tools/desktop/screen/UserStepAgentTool.h"
#include "tools/desktop/shell/ShellAgentTool.h"
#include "tools/services/CalendarAgentTools.h"
#include "tools/services/CodeHostingAgentTools.h"
#include "tools/services/WebMusicAgentTools.h"

namespace kolvi {

AgentToolRegistry StandardAgentTools::registry(const AgentToolFamilies& families, Clock& clock,
                                               ShellSettings shellSettings)
{
    AgentToolRegistry registry;
    // The settings are moved from here, so they must not be used further down.
    ShellAgentTool::registerIn(registry, clock, std::move(shellSettings));
    FileAgentTools::registerIn(registry);
    ScreenInputAgentTools::registerIn(registry, families.screenInput);
    AccessibilityAgentTools::registerIn(registry, families.accessibility);
    UserStepAgentTool::registerIn(registry);
    WebMusicAgentTools::registerIn(registry, families.webMusic);
    // Calendar and code hosting share one family member, so whatever is set there serves both
    // groups.
    CalendarAgentTools::registerIn(registry, families.calendarCodeHosting);
    CodeHostingAgentTools::registerIn(registry, families.calendarCodeHosting);
    return registry;
}

QJsonArray StandardAgentTools::definitions(YorbToolMode mode)
{
    // A definition is fixed text: no tool reads the clock before it is called.
    return registry({}, Clock::system()).definitions(mode);
}

} // namespace kolvi
