/*
 * Pins down the exact JSON that conversation turns, screenshots and tool calls become before they
 * are sent to the model. The two block helpers spell out the expected content, so whole arrays are
 * compared by equality and an extra key or a changed order of blocks fails. Two more tests cover
 * the mission label read out of a reply and the command text a confirmation shows.
 */
#include "agent/AgentMessages.h"
#include "agent/AgentConfirmationRequest.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

// The lengths are the signature bytes plus the five of "-rest": 8 + 5 = 13 here and 4 + 5 = 9
// below.
const QByteArray png("\x89PNG\r\n\x1a\n-rest", 13);
const QByteArray jpeg("\xff\xd8\xff\xe0-rest", 9);

QJsonObject image(const QByteArray& data, const char* mediaType)
{
    return {
        {"type", "image"},
        {"source",
         QJsonObject{{"type", "base64"}, {"media_type", mediaType}, {"data", QString::fromLatin1(data.toBase64())}}}};
}

QJsonObject text(const QString& value)
{
    return {{"type", "text"}, {"text", value}};
}

TEST(AgentMessagesTest, HistoryAndScreenshotsBecomeFiveMessages)
{
    // A turn without an image keeps its request as a plain string; a turn with one becomes a list
    // of image, caption and request.
    const QList<ConversationTurn> history{{"open the mail", "Opened it.", std::nullopt},
                                          {"what is this?", "A receipt.", png}};
    const QJsonArray messages =
        AgentMessages::buildInitialMessages(history, {{jpeg, "Screen 1 (cursor here)"}}, "tidy up");

    const QJsonArray expected{
        QJsonObject{{"role", "user"}, {"content", "open the mail"}},
        QJsonObject{{"role", "assistant"}, {"content", "Opened it."}},
        QJsonObject{
            {"role", "user"},
            {"content", QJsonArray{image(png, "image/png"), text("📱 Phone scan image"), text("what is this?")}}},
        QJsonObject{{"role", "assistant"}, {"content", "A receipt."}},
        QJsonObject{
            {"role", "user"},
            {"content", QJsonArray{image(jpeg, "image/jpeg"), text("Screen 1 (cursor here)"), text("tidy up")}}},
    };
    EXPECT_EQ(messages, expected);
}

TEST(AgentMessagesTest, AnEmptyHistoryGivesOneListOfOneTextBlock)
{
    EXPECT_EQ(AgentMessages::buildInitialMessages({}, {}, "hi"),
              (QJsonArray{QJsonObject{{"role", "user"}, {"content", QJsonArray{text("hi")}}}}));
    // Three of the signature's bytes are not enough to be taken as PNG, so the type falls back to
    // JPEG.
    EXPECT_EQ(AgentMessages::mediaType("\x89PN"), "image/jpeg") << "too short for the signature";
}

TEST(AgentMessagesTest, TheAssistantMessageReplaysThinkingTextAndCalls)
{
    const QJsonObject thinking{{"type", "thinking"}, {"thinking", "hm"}, {"signature", "sig"}};
    const QList<AgentParsedToolCall> calls{{"toolu_1", "read_file", {{"path", "/a"}}}, {"toolu_2", "bash", {}}};
    const QJsonArray blocks = AgentMessages::buildAssistantMessage({}, calls, {thinking}).value("content").toArray();
    EXPECT_EQ(
        blocks,
        (QJsonArray{
            thinking,
            QJsonObject{
                {"type", "tool_use"}, {"id", "toolu_1"}, {"name", "read_file"}, {"input", QJsonObject{{"path", "/a"}}}},
            QJsonObject{{"type", "tool_use"}, {"id", "toolu_2"}, {"name", "bash"}, {"input", QJsonObject{}}}}));
}

TEST(AgentMessagesTest, MissionLabels)
{
    // Labels are trimmed, a blank or unclosed one counts as none, and the first of several wins.
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {"On it. [MISSION: tidy the desktop ] and more", "tidy the desktop"},
        {"[MISSION:   ]", std::nullopt},
        {"[MISSION: never closed", std::nullopt},
        {"[MISSION: first] [MISSION: second]", "first"},
        {"[MISSION-CONTINUE]", std::nullopt},
    };
    for (const auto& [reply, label] : cases)
        EXPECT_EQ(AgentMessages::extractMission(reply), label) << reply.toStdString();
}

TEST(AgentMessagesTest, TheConfirmationShowsTheWholeCommandWithControlsVisible)
{
    const QString command =
        QStringLiteral("echo ok\nrm -rf ~\t#\x1b[2K") + QChar(0x202E) + QStringLiteral("txt.sh") + QString(300, 'z');
    // Control characters appear as visible symbols and the direction override as its code point,
    // while the 300 trailing letters show that nothing is cut off.
    const QString shown = AgentConfirmationRequest{{}, command, {}, {}}.displayedCommand();
    EXPECT_EQ(shown, QStringLiteral("echo ok␊rm -rf ~␉#␛[2K<U+202E>txt.sh") + QString(300, 'z'));
}

} // namespace
