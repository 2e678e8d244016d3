#include "tools/StandardAgentTools.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <limits>

using namespace kolvi;

namespace {

constexpr AgentToolUse offered = AgentToolUse::offered;
constexpr AgentToolUse answered = AgentToolUse::answered;
constexpr AgentToolUse refused = AgentToolUse::refused;

struct ToolRule {
    QString name;
    AgentToolUse agentTask;
    AgentToolUse guidedWalkthrough;
};

// Every program tool in registration order, with how it stands in each mode.
const std::vector<ToolRule> rules{
    {"bash", offered, refused},
    {"read_file", offered, answered},
    {"write_file", offered, refused},
    {"take_screenshot", answered, offered},
    {"computer", offered, refused},
    {"get_ui", offered, offered},
    {"ax_click", offered, refused},
    {"ax_type", offered, refused},
    {"request_user_step", offered, offered},
    {"web_search", offered, answered},
    {"spotify_play", offered, refused},
    {"google_calendar_list_events", offered, answered},
    {"google_calendar_create_event", offered, refused},
    {"google_calendar_delete_event", offered, refused},
    {"github_list_issues", offered, answered},
    {"github_list_pull_requests", offered, answered},
    {"github_create_issue", offered, refused},
};

QStringList names(const QJsonArray& definitions)
{
    QStringList result;
    for (const QJsonValue& definition : definitions)
        result.append(definition[QStringLiteral("name")].toString());
    return result;
}

} // namespace

TEST(StandardAgentTools, EveryToolHasADefinitionASummaryAndAModeRule)
{
    const AgentToolRegistry registry = StandardAgentTools::registry();
    QStringList registered;
    for (const auto& tool : registry.tools())
        registered.append(tool->name());
    QStringList expected;
    for (const ToolRule& rule : rules)
        expected.append(rule.name);
    ASSERT_EQ(registered, expected);

    const QJsonObject wrongTypes{{"command", 1},        {"path", true}, {"action", 2},
                                 {"app", QJsonArray()}, {"name", 3},    {"label", 4},
                                 {"query", 5},          {"summary", 6}, {"repo", 7}};
    for (const ToolRule& rule : rules) {
        const AgentTool* tool = registry.find(rule.name);
        const QJsonObject definition = tool->definition();
        EXPECT_EQ(definition[QStringLiteral("name")].toString(), rule.name);
        EXPECT_FALSE(definition[QStringLiteral("description")].toString().isEmpty()) << rule.name.toStdString();
        EXPECT_TRUE(definition[QStringLiteral("input_schema")].isObject()) << rule.name.toStdString();
        EXPECT_EQ(tool->modes().agentTask, rule.agentTask) << rule.name.toStdString();
        EXPECT_EQ(tool->modes().guidedWalkthrough, rule.guidedWalkthrough) << rule.name.toStdString();
        for (const YorbToolMode mode : {YorbToolMode::agentTask, YorbToolMode::guidedWalkthrough})
            EXPECT_EQ(names(registry.definitions(mode)).contains(rule.name), tool->modes().in(mode) == offered)
                << rule.name.toStdString();
        // A command line is its own summary, so an empty one has none.
        if (rule.name != "bash") {
            EXPECT_FALSE(tool->stepSummary({}).isEmpty()) << rule.name.toStdString();
        }
        EXPECT_EQ(tool->stepSummary(wrongTypes), tool->stepSummary({})) << rule.name.toStdString();
    }
}

TEST(StandardAgentTools, StepSummaries)
{
    const AgentToolRegistry registry = StandardAgentTools::registry();
    const double infinity = std::numeric_limits<double>::infinity();
    const std::vector<std::tuple<QString, QJsonObject, QString>> cases{
        {"computer", {{"action", "left_click"}, {"x", 10.9}, {"y", 20.2}}, "left click at (10, 20)"},
        {"computer", {{"action", "double_click"}, {"x", -3.7}, {"y", 1e30}}, "double click at (-3, 1e+30)"},
        {"computer", {{"action", "right_click"}, {"x", infinity}, {"y", 2}}, "right click at (inf, 2)"},
        {"computer", {{"action", "left_click"}, {"y", 2}}, "left_click"},
        {"computer", {{"action", "zoom"}}, "zoom"},
        {"computer", {}, "unknown"},
        {"computer", {{"action", "type"}, {"text", QString(50, 'a')}}, "type \"" + QString(40, 'a') + "\""},
        {"computer", {{"action", "key"}}, "press unknown"},
        {"read_file", {{"path", 42}}, "unknown path"},
        {"write_file", {{"path", "/tmp/x"}}, "→ /tmp/x"},
        {"bash", {{"command", QString(200, 'x')}}, QString(80, 'x')},
        {"bash", {}, ""},
        {"get_ui", {{"filter", "Save"}}, "read UI of frontmost app — filter: Save"},
        {"ax_click", {}, "click \"element\""},
        {"spotify_play", {{"query", "jazz"}}, "play \"jazz\" on Spotify"},
        {"github_create_issue", {}, "open an issue in GitHub"},
        {"web_search", {{"query", "x"}}, "web_search"},
        {"no_such_tool", {{"query", "x"}}, "no_such_tool"},
    };
    for (const auto& [tool, input, summary] : cases)
        EXPECT_EQ(registry.stepSummary(tool, input), summary) << tool.toStdString();
}
