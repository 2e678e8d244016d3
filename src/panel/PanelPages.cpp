/*
 * Keeps the panel's pages in one constant table and answers each lookup from it. route finds a
 * page's entry; make, title and railPage each use one field of it. railRow turns an entry into the
 * row to draw, letting the entry's own hook change or withhold it according to the present state
 * of the context.
 */
#include "panel/PanelPages.h"

#include "companion/services/CompanionIntegrations.h"
#include "panel/PanelCompanionState.h"
#include "panel/PanelContext.h"
#include "panel/pages/agents/PanelAgentsContent.h"
#include "panel/pages/agenttask/PanelAgentTaskContent.h"
#include "panel/pages/capabilities/PanelCapabilitiesContent.h"
#include "panel/pages/connections/PanelConnectionsContent.h"
#include "panel/pages/home/PanelHomeContent.h"
#include "panel/pages/meetings/PanelMeetingsContent.h"
#include "panel/pages/memory/PanelMemoryContent.h"
#include "panel/pages/settings/PanelSettingsContent.h"
#include "panel/pages/skills/PanelSkillsContent.h"
#include "tools/services/YorbIntegrationsManager.h"

#include <algorithm>

namespace kolvi {

namespace {

using Section = PanelPages::RailSection;
using RailRow = PanelPages::RailRow;

// Gives every page class the same function signature for the table. The page is created without a
// parent, so the caller must take it over.
template <typename Page> PanelPage* make(const PanelContext& context)
{
    return new Page(context);
}

// The meetings row is there only where meetings can be transcribed, and shows one under way.
std::optional<RailRow> meetingsRow(const PanelContext& context, RailRow row)
{
    if (!context.companion.meetingTranscriptionAvailable())
        return std::nullopt;
    if (context.companion.isTranscribingMeeting())
        return RailRow{QStringLiteral("Transcribing…"), QStringLiteral("record.circle")};
    return row;
}

// Without a manager the set of providers is empty, which yields the unconnected title.
std::optional<RailRow> connectionsRow(const PanelContext& context, RailRow row)
{
    const YorbIntegrationsManager* manager = context.integrations.manager();
    row.title = PanelPages::connectionsTitle(manager ? manager->connectedProviders() : QSet<QString>());
    return row;
}

// The introduction brings up its page itself, once it has started.
void startCapabilitiesIntro(const PanelContext& context)
{
    context.companion.startCapabilitiesIntro();
}

// Entries are positional, so nullptr holds the place of unused hooks before a later field. Each
// PanelPageId needs an entry, as route relies on finding one.
const PanelPages::Route table[] = {
    {PanelPageId::home, Section::kolvi, "Home", "house", &make<PanelHomeContent>},
    {PanelPageId::capabilities, Section::kolvi, "What can Kolvi do?", "sparkles", &make<PanelCapabilitiesContent>,
     nullptr, &startCapabilitiesIntro},
    {PanelPageId::agents, Section::kolvi, "Agents", "square.grid.2x2.fill", &make<PanelAgentsContent>},
    {PanelPageId::memory, Section::kolvi, "Memory", "brain", &make<PanelMemoryContent>},
    {PanelPageId::meetings, Section::kolvi, "Meetings", "waveform", &make<PanelMeetingsContent>, &meetingsRow},
    {PanelPageId::connections, Section::account, "Connections", "puzzlepiece.extension.fill",
     &make<PanelConnectionsContent>, &connectionsRow},
    {PanelPageId::settings, Section::account, "Settings", "gearshape", &make<PanelSettingsContent>},
    {PanelPageId::skills, Section::none, "Skills", nullptr, &make<PanelSkillsContent>, nullptr, nullptr,
     PanelPageId::settings},
    {PanelPageId::agentTask, Section::none, "Agent task", nullptr, &make<PanelAgentTaskContent>, nullptr, nullptr,
     PanelPageId::agents},
};

} // namespace

std::span<const PanelPages::Route> PanelPages::routes()
{
    return table;
}

const PanelPages::Route& PanelPages::route(PanelPageId page)
{
    return *std::ranges::find(table, page, &Route::page);
}

// openFromRail plays no part here: capabilities is built like the others.
PanelPage* PanelPages::make(PanelPageId page, const PanelContext& context)
{
    return route(page).make(context);
}

QString PanelPages::title(PanelPageId page)
{
    return QString::fromUtf8(route(page).title);
}

// skills gives settings and agentTask gives agents; memory, with no reachedFrom, gives itself.
PanelPageId PanelPages::railPage(PanelPageId page)
{
    return route(page).reachedFrom.value_or(page);
}

std::optional<PanelPages::RailRow> PanelPages::railRow(const Route& route, const PanelContext& context)
{
    if (route.section == RailSection::none)
        return std::nullopt;
    RailRow row{QString::fromUtf8(route.title), QString::fromUtf8(route.symbol)};
    // For meetings the hook receives "Meetings" with "waveform" and returns none, the transcribing
    // row or that same row; memory has no hook and keeps the table's row.
    return route.railRow ? route.railRow(context, std::move(row)) : std::optional(std::move(row));
}

QString PanelPages::connectionsTitle(const QSet<QString>& connectedProviders)
{
    // Other providers don't count: a set without "google" gives "Connect apps", whatever else it
    // holds.
    return connectedProviders.contains(QStringLiteral("google")) ? QStringLiteral("Connected apps")
                                                                 : QStringLiteral("Connect apps");
}

} // namespace kolvi
