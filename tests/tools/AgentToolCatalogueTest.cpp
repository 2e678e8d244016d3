/*
 * Holds the tool catalogue to JSON files kept beside the tests, so that a changed text, schema,
 * order or mode shows up as a failure. The definitions of each mode go straight to expectGolden,
 * while the modes are first turned into a table of words by use. A last test checks the shape of
 * the schemas without a file.
 */
#include "tools/StandardAgentTools.h"

#include "support/FakeClock.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace kolvi;

namespace {

// KOLVI_UPDATE_GOLDEN=1 rewrites the files from the catalogue, for a deliberate change of a text.
void expectGolden(const QJsonArray& tools, const QString& fileName)
{
    // The path leads into the source tree, so an update changes the golden files there.
    const QString path = QStringLiteral(KOLVI_SOURCE_DIR "/tests/tools/golden/") + fileName;
    // Qt writes the keys of an object in sorted order, so only the order of the tools in the array
    // matters here, not the order in which their fields were set.
    const QByteArray actual = QJsonDocument(tools).toJson(QJsonDocument::Indented);
    QFile file(path);
    // Being set is enough, whatever the value: KOLVI_UPDATE_GOLDEN=0 rewrites the files too.
    // Nothing is compared in that case.
    if (qEnvironmentVariableIsSet("KOLVI_UPDATE_GOLDEN")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(actual);
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    // Compared as std::string, which GoogleTest can print as readable text with the differing
    // lines.
    EXPECT_EQ(QString::fromUtf8(file.readAll()).toStdString(), QString::fromUtf8(actual).toStdString());
}

QString use(AgentToolUse use)
{
    // Without a default case the compiler can warn when a new enumerator has no word here.
    switch (use) {
    case AgentToolUse::offered:
        return QStringLiteral("offered");
    case AgentToolUse::answered:
        return QStringLiteral("answered");
    case AgentToolUse::refused:
        return QStringLiteral("refused");
    }
    return {};
}

} // namespace

TEST(AgentToolCatalogue, AgentTaskToolsMatchTheGoldenFile)
{
    const QJsonArray tools = StandardAgentTools::definitions(YorbToolMode::agentTask);
    expectGolden(tools, QStringLiteral("agentTask-tools.json"));
}

TEST(AgentToolCatalogue, GuidedWalkthroughToolsMatchTheGoldenFile)
{
    const QJsonArray tools = StandardAgentTools::definitions(YorbToolMode::guidedWalkthrough);
    expectGolden(tools, QStringLiteral("guidedWalkthrough-tools.json"));
}

// Every tool in registration order with how it stands in each mode: offered, only answered, or refused
// while teaching.
TEST(AgentToolCatalogue, ModesOfEveryToolMatchTheGoldenFile)
{
    test::FakeClock clock;
    QJsonArray modes;
    const AgentToolRegistry registry = StandardAgentTools::registry({}, clock);
    for (const auto& tool : registry.tools())
        modes.append(QJsonObject{{"name", tool->name()},
                                 {"agentTask", use(tool->modes().agentTask)},
                                 {"guidedWalkthrough", use(tool->modes().guidedWalkthrough)}});
    expectGolden(modes, QStringLiteral("tool-modes.json"));
}

TEST(AgentToolCatalogue, OnlyTheScreenshotSchemaLacksRequired)
{
    QJsonArray all = StandardAgentTools::definitions(YorbToolMode::agentTask);
    test::FakeClock clock;
    // Added by hand so that the one exception is in the list whether or not the mode offers it.
    all.append(StandardAgentTools::registry({}, clock).find(QStringLiteral("take_screenshot"))->definition());
    for (const QJsonValue& tool : all) {
        const QJsonObject schema = tool[QStringLiteral("input_schema")].toObject();
        // keys() returns the names sorted, hence the alphabetical list; equality also rules out
        // extra keys.
        EXPECT_EQ(tool.toObject().keys(), QStringList({"description", "input_schema", "name"}));
        EXPECT_EQ(schema[QStringLiteral("type")].toString(), QStringLiteral("object"));
        const bool isScreenshot = tool[QStringLiteral("name")] == QStringLiteral("take_screenshot");
        // Checks both directions: the screenshot tool must lack the key and the others must have
        // it.
        EXPECT_EQ(schema.contains(QStringLiteral("required")), !isScreenshot)
            << tool[QStringLiteral("name")].toString().toStdString();
    }
}
