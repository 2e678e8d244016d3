#include "tools/framework/AgentToolRegistry.h"

#include <algorithm>

namespace kolvi {

namespace {

const QString unknownToolSuffix = QStringLiteral(
    "'. Available tools: bash, read_file, write_file, computer, get_ui, ax_click, ax_type, spotify_play, "
    "google_calendar_list_events, google_calendar_create_event, google_calendar_delete_event, github_list_issues, "
    "github_list_pull_requests, github_create_issue.");

} // namespace

void AgentToolRegistry::add(std::unique_ptr<AgentTool> tool)
{
    Q_ASSERT(!find(tool->name()));
    m_tools.push_back(std::move(tool));
}

AgentTool* AgentToolRegistry::find(const QString& name) const
{
    const auto found = std::find_if(m_tools.begin(), m_tools.end(),
                                    [&name](const std::unique_ptr<AgentTool>& tool) { return tool->name() == name; });
    return found == m_tools.end() ? nullptr : found->get();
}

QJsonArray AgentToolRegistry::definitions(YorbToolMode mode) const
{
    QJsonArray definitions;
    for (const std::unique_ptr<AgentTool>& tool : m_tools) {
        if (tool->modes().in(mode) == AgentToolUse::offered)
            definitions.append(tool->definition());
    }
    return definitions;
}

AgentToolExecutionResult AgentToolRegistry::unknownTool(const QString& toolUseID, const QString& toolName)
{
    return AgentToolExecutionResult::text(toolUseID, QStringLiteral("Unknown tool: '") + toolName + unknownToolSuffix,
                                          true);
}

QString AgentToolRegistry::stepSummary(const QString& toolName, const QJsonObject& input) const
{
    const AgentTool* tool = find(toolName);
    return tool ? tool->stepSummary(input) : toolName;
}

} // namespace kolvi
