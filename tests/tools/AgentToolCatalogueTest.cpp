#include "tools/StandardAgentTools.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace kolvi;

namespace {

// KOLVI_UPDATE_GOLDEN=1 rewrites the files from the catalogue, for a deliberate change of a text.
void expectGolden(const QJsonArray& tools, const QString& fileName)
{
    const QString path = QStringLiteral(KOLVI_SOURCE_DIR "/tests/tools/golden/") + fileName;
    const QByteArray actual = QJsonDocument(tools).toJson(QJsonDocument::Indented);
    QFile file(path);
    if (qEnvironmentVariableIsSet("KOLVI_UPDATE_GOLDEN")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(actual);
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(QString::fromUtf8(file.readAll()).toStdString(), QString::fromUtf8(actual).toStdString());
}

QStringList names(const QJsonArray& tools)
{
    QStringList result;
    for (const QJsonValue& tool : tools)
        result.append(tool[QStringLiteral("name")].toString());
    return result;
}

} // namespace

TEST(AgentToolCatalogue, AgentTaskToolsMatchTheGoldenFile)
{
    const QJsonArray tools = StandardAgentTools::definitions(YorbToolMode::agentTask);
    EXPECT_EQ(names(tools),
              QStringList({"bash", "read_file", "write_file", "computer", "get_ui", "ax_click", "ax_type",
                           "request_user_step", "web_search", "spotify_play", "google_calendar_list_events",
                           "google_calendar_create_event", "google_calendar_delete_event", "github_list_issues",
                           "github_list_pull_requests", "github_create_issue"}));
    expectGolden(tools, QStringLiteral("agentTask-tools.json"));
}

TEST(AgentToolCatalogue, GuidedWalkthroughToolsMatchTheGoldenFile)
{
    const QJsonArray tools = StandardAgentTools::definitions(YorbToolMode::guidedWalkthrough);
    EXPECT_EQ(names(tools), QStringList({"take_screenshot", "get_ui", "request_user_step"}));
    expectGolden(tools, QStringLiteral("guidedWalkthrough-tools.json"));
}

TEST(AgentToolCatalogue, OnlyTheScreenshotSchemaLacksRequired)
{
    QJsonArray all = StandardAgentTools::definitions(YorbToolMode::agentTask);
    all.append(StandardAgentTools::registry().find(QStringLiteral("take_screenshot"))->definition());
    for (const QJsonValue& tool : all) {
        const QJsonObject schema = tool[QStringLiteral("input_schema")].toObject();
        EXPECT_EQ(tool.toObject().keys(), QStringList({"description", "input_schema", "name"}));
        EXPECT_EQ(schema[QStringLiteral("type")].toString(), QStringLiteral("object"));
        const bool isScreenshot = tool[QStringLiteral("name")] == QStringLiteral("take_screenshot");
        EXPECT_EQ(schema.contains(QStringLiteral("required")), !isScreenshot)
            << tool[QStringLiteral("name")].toString().toStdString();
    }
}
