#include "panel/PanelPages.h"

#include "panel/pages/agents/PanelAgentsContent.h"
#include "panel/pages/agenttask/PanelAgentTaskContent.h"
#include "panel/pages/capabilities/PanelCapabilitiesContent.h"
#include "panel/pages/connections/PanelConnectionsContent.h"
#include "panel/pages/home/PanelHomeContent.h"
#include "panel/pages/meetings/PanelMeetingsContent.h"
#include "panel/pages/memory/PanelMemoryContent.h"
#include "panel/pages/settings/PanelSettingsContent.h"
#include "panel/pages/skills/PanelSkillsContent.h"

#include <algorithm>
#include <iterator>

namespace kolvi {

namespace {

using Make = PanelPage* (*)(const PanelContext&);

template <typename Page> PanelPage* make(const PanelContext& context)
{
    return new Page(context);
}

struct Route {
    PanelPageId page;
    const char* title;
    Make make;
};

const Route routes[] = {
    {PanelPageId::home, "Home", &make<PanelHomeContent>},
    {PanelPageId::memory, "Memory", &make<PanelMemoryContent>},
    {PanelPageId::connections, "Connections", &make<PanelConnectionsContent>},
    {PanelPageId::settings, "Settings", &make<PanelSettingsContent>},
    {PanelPageId::agents, "Agents", &make<PanelAgentsContent>},
    {PanelPageId::skills, "Skills", &make<PanelSkillsContent>},
    {PanelPageId::agentTask, "Agent task", &make<PanelAgentTaskContent>},
    {PanelPageId::capabilities, "What can Kolvi do?", &make<PanelCapabilitiesContent>},
    {PanelPageId::meetings, "Meetings", &make<PanelMeetingsContent>},
};

const Route& route(PanelPageId page)
{
    return *std::find_if(std::begin(routes), std::end(routes), [page](const Route& r) { return r.page == page; });
}

} // namespace

PanelPage* PanelPages::make(PanelPageId page, const PanelContext& context)
{
    const Route& found = route(page);
    return found.make(context);
}

QString PanelPages::title(PanelPageId page)
{
    return QString::fromUtf8(route(page).title);
}

} // namespace kolvi
