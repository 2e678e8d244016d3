/*
 * Checks what the registered tools have in common and the one-line summaries of their calls. The
 * first test walks through the whole registry, so a newly registered tool is covered without a
 * change here. The second holds chosen inputs, among them missing, cut and out-of-range values, to
 * their exact summary text.
 */
#include "tools/StandardAgentTools.h"

#include "support/FakeClock.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <limits>

using namespace kolvi;

namespace {

QStringList names(const QJsonArray& definitions)
{
    QStringList result;
    for (const QJsonValue& definition : definitions)
        result.append(definition[QStringLiteral("name")].toString());
    return result;
}

} // namespace

TEST(StandardAgentTools, EveryToolHasADefinitionASummaryAndACatalogueThatFollowsItsModes)
{
    test::FakeClock clock;
    const AgentToolRegistry registry = StandardAgentTools::registry({}, clock);
    // An empty registry would let the loop below pass without having checked anything.
    ASSERT_FALSE(registry.tools().empty());
    // Each value has a type other than string. Such input must be summed up just like an empty
    // one, so a model's malformed call still gets a sensible line.
    const QJsonObject wrongTypes{{"command", 1},        {"path", true}, {"action", 2},
                                 {"app", QJsonArray()}, {"name", 3},    {"label", 4},
                                 {"query", 5},          {"summary", 6}, {"repo", 7}};
    for (const auto& tool : registry.tools()) {
        const std::string name = tool->name().toStdString();
        const QJsonObject definition = tool->definition();
        EXPECT_EQ(definition[QStringLiteral("name")].toString(), tool->name());
        // Compares the pointers, so two tools with the same name fail here: a lookup can return
        // only one of them.
        EXPECT_EQ(registry.find(tool->name()), tool.get()) << name;
        EXPECT_FALSE(definition[QStringLiteral("description")].toString().isEmpty()) << name;
        EXPECT_TRUE(definition[QStringLiteral("input_schema")].isObject()) << name;
        // A mode lists a tool exactly when it is offered there; one that is merely answered or
        // refused must be absent.
        for (const YorbToolMode mode : {YorbToolMode::agentTask, YorbToolMode::guidedWalkthrough})
            EXPECT_EQ(names(registry.definitions(mode)).contains(tool->name()),
                      tool->modes().in(mode) == AgentToolUse::offered)
                << name;
        // A command line is its own summary, so an empty one has none.
        if (tool->name() != "bash") {
            EXPECT_FALSE(tool->stepSummary({}).isEmpty()) << name;
        }
        EXPECT_EQ(tool->stepSummary(wrongTypes), tool->stepSummary({})) << name;
    }
}

TEST(StandardAgentTools, StepSummaries)
{
    test::FakeClock clock;
    const AgentToolRegistry registry = StandardAgentTools::registry({}, clock);
    const double infinity = std::numeric_limits<double>::infinity();
    // Coordinates lose their fraction towards zero, 10.9 becoming 10 and -3.7 becoming -3, while
    // 1e30 and infinity are written as they are instead of being forced into an integer. Without x
    // a click falls back to the bare action name. Typed text is cut after 40 characters and a
    // command after 80. An unknown tool is summed up by its own name.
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
