/*
 * Checks the JSON bodies built for the different kinds of request, without any network. Streamed
 * turns, text and agent, are compared for their images, history and cache markers. The two short
 * requests, acknowledgment and meeting summary, are compared for their smaller set of keys.
 * Expected values are mostly written as JSON text and compared as whole values, so an extra or
 * missing member fails a test as surely as a wrong one.
 */
#include "llm/ClaudeRequestBodies.h"
#include "llm/ClaudePrompts.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using kolvi::ClaudeRequestBodies;
using kolvi::ConversationTurn;
using kolvi::LabeledImage;

namespace {

// The brackets make any value, even a bare string or number, a valid document, and first() takes
// it out again. Text that is not valid JSON gives an undefined value instead of an error, so a
// typo shows up as a failed comparison.
QJsonValue json(const char* text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    return document.array().first();
}

// A text block without a cache marker, so comparing against it also proves that no marker was
// added.
QJsonObject text(const QString& value)
{
    return {{"type", "text"}, {"text", value}};
}

const QJsonObject ephemeral{{"type", "ephemeral"}};

} // namespace

TEST(ClaudeRequestBodies, ImageMediaTypeComesFromThePngSignature)
{
    struct Case {
        QByteArray bytes;
        const char* mediaType;
    };
    // All four signature bytes are needed: the three-byte row is one short and falls back to JPEG.
    // So does everything else, as the GIF row shows.
    const Case cases[] = {
        {QByteArray("\x89PNG\r\n", 6), "image/png"},
        {QByteArray("\xff\xd8\xff\xe0", 4), "image/jpeg"},
        {QByteArray("\x89PN", 3), "image/jpeg"},
        {QByteArray("GIF89a"), "image/jpeg"},
    };
    for (const Case& c : cases) {
        const QJsonObject block = ClaudeRequestBodies::imageBlock(c.bytes);
        const QJsonObject source = block.value("source").toObject();
        EXPECT_EQ(block.value("type").toString(), QStringLiteral("image"));
        EXPECT_EQ(source.value("type").toString(), QStringLiteral("base64"));
        EXPECT_EQ(source.value("media_type").toString(), QLatin1String(c.mediaType)) << c.bytes.toHex().constData();
        EXPECT_EQ(source.value("data").toString(), QString::fromLatin1(c.bytes.toBase64()));
    }
}

TEST(ClaudeRequestBodies, TextTurnCarriesHistoryImagesAndOneCachedSystemBlock)
{
    const QByteArray jpeg("\xff\xd8screen", 8);
    // Only the first turn has a scan, so the two show both forms that a past question can take.
    const QList<ConversationTurn> history{{"first question", "first answer", QByteArray("\x89PNGscan", 8)},
                                          {"second question", "second answer", std::nullopt}};
    const QJsonObject body = ClaudeRequestBodies::textTurn("claude-sonnet-5", {{jpeg, "screen 1"}, {jpeg, "screen 2"}},
                                                           "be brief", history, "what now?");

    // QJsonObject returns its keys sorted, so the list is alphabetical whatever order the builder
    // used. Comparing all of them also catches a key that should not be there.
    EXPECT_EQ(body.keys(), (QStringList{"max_tokens", "messages", "model", "stream", "system"}));
    EXPECT_EQ(body.value("model").toString(), QStringLiteral("claude-sonnet-5"));
    EXPECT_EQ(body.value("max_tokens").toInt(), 8192);
    EXPECT_EQ(body.value("stream"), QJsonValue(true));
    EXPECT_EQ(body.value("system"),
              json(R"([{"type":"text","text":"be brief","cache_control":{"type":"ephemeral"}}])"));

    const QJsonArray messages = body.value("messages").toArray();
    // Two past turns give two messages each and the new question gives the fifth.
    ASSERT_EQ(messages.size(), 5);
    const QJsonArray scanned = messages[0].toObject().value("content").toArray();
    // The scan comes before its label and the question. A past question with an image needs a list
    // of blocks, while one without stays a plain string, as the third message shows.
    EXPECT_EQ(scanned,
              (QJsonArray{ClaudeRequestBodies::imageBlock(QByteArray("\x89PNGscan", 8)),
                          text(QStringLiteral("📱 Phone scan image")), text("first question")}));
    EXPECT_EQ(messages[1].toObject(), (QJsonObject{{"role", "assistant"}, {"content", "first answer"}}));
    EXPECT_EQ(messages[2].toObject(), (QJsonObject{{"role", "user"}, {"content", "second question"}}));
    // Each image is directly followed by its own label, which ties the two together, and the
    // question comes last.
    EXPECT_EQ(messages[4].toObject().value("content").toArray(),
              (QJsonArray{ClaudeRequestBodies::imageBlock(jpeg), text("screen 1"),
                          ClaudeRequestBodies::imageBlock(jpeg), text("screen 2"), text("what now?")}));
    // In a text turn only the system block is marked for the cache, so no message may contain the
    // marker.
    EXPECT_FALSE(QJsonDocument(messages).toJson().contains("cache_control"));

    // With neither images nor history the content is still a list, holding just the question.
    const QJsonObject bare = ClaudeRequestBodies::textTurn("m", {}, "s", {}, "only words");
    EXPECT_EQ(bare.value("messages"), json(R"([{"role":"user","content":[{"type":"text","text":"only words"}]}])"));
}

TEST(ClaudeRequestBodies, AgentTurnMarksTheLastContentBlockForTheCache)
{
    struct Case {
        const char* name;
        const char* messages;
        const char* expected;
    };
    // Only the last block of the last message is marked. In the second row an older marker on that
    // block is replaced, not kept beside the new one. When there is no block that could take the
    // marker, the messages must come out unchanged.
    const Case cases[] = {
        {"string content becomes one marked text block; earlier messages stay",
         R"([{"role":"user","content":"hi"},{"role":"assistant","content":"yo"}])",
         R"([{"role":"user","content":"hi"},{"role":"assistant","content":[{"type":"text","text":"yo","cache_control":{"type":"ephemeral"}}]}])"},
        {"the last block of a list is marked, whatever its type",
         R"([{"role":"user","content":[{"type":"text","text":"a"},{"type":"tool_result","tool_use_id":"t","content":"ok","cache_control":{"type":"old"}}]}])",
         R"([{"role":"user","content":[{"type":"text","text":"a"},{"type":"tool_result","tool_use_id":"t","content":"ok","cache_control":{"type":"ephemeral"}}]}])"},
        {"empty string", R"([{"role":"user","content":""}])", R"([{"role":"user","content":""}])"},
        {"empty list", R"([{"role":"user","content":[]}])", R"([{"role":"user","content":[]}])"},
        {"a member that is not an object", R"([{"role":"user","content":[{"type":"text","text":"a"},"b"]}])",
         R"([{"role":"user","content":[{"type":"text","text":"a"},"b"]}])"},
        {"no content", R"([{"role":"user"}])", R"([{"role":"user"}])"},
        {"no messages", "[]", "[]"},
    };
    // Comparing the whole list of messages also shows that the earlier ones were not touched.
    for (const Case& c : cases) {
        const QJsonArray messages = json(c.messages).toArray();
        const QJsonObject body =
            ClaudeRequestBodies::agentTurn("claude-opus-5", "agent", messages, json("[]").toArray());
        EXPECT_EQ(body.value("messages"), json(c.expected)) << c.name;
    }

    const QJsonArray tools = json(R"([{"name":"run_shell","input_schema":{"type":"object"}}])").toArray();
    const QJsonObject body = ClaudeRequestBodies::agentTurn("claude-opus-5", "agent", {}, tools);
    EXPECT_EQ(body.keys(), (QStringList{"max_tokens", "messages", "model", "stream", "system", "tools"}));
    EXPECT_EQ(body.value("max_tokens").toInt(), 16384);
    // The tools must pass through exactly as given, with no marker added to them.
    EXPECT_EQ(body.value("tools"), tools);
    EXPECT_EQ(body.value("system").toArray().first().toObject().value("cache_control"), ephemeral);
}

TEST(ClaudeRequestBodies, AcknowledgmentSeesTheLastTwoTurnsWithoutImages)
{
    // Five turns with an image each, so both the cut to two turns and the removal of images have
    // something to act on. Turns 4 and 5 give four messages and the new words a fifth, all with
    // plain string content.
    QList<ConversationTurn> history;
    for (int i = 1; i <= 5; ++i)
        history.append({QStringLiteral("q%1").arg(i), QStringLiteral("a%1").arg(i), QByteArray("img")});
    const QJsonObject body = ClaudeRequestBodies::acknowledgment("claude-haiku-4-5-20251001", "and now?", history);
    // There is no stream key, because the reply to a short request is read as a whole. The system
    // prompt is a plain string here, not a marked block.
    EXPECT_EQ(body.keys(), (QStringList{"max_tokens", "messages", "model", "system"}));
    EXPECT_EQ(body.value("max_tokens").toInt(), 64);
    EXPECT_EQ(body.value("system").toString(), kolvi::ClaudePrompts::acknowledgment);
    EXPECT_EQ(body.value("messages"), json(R"([{"role":"user","content":"q4"},{"role":"assistant","content":"a4"},
        {"role":"user","content":"q5"},{"role":"assistant","content":"a5"},{"role":"user","content":"and now?"}])"));

    EXPECT_EQ(ClaudeRequestBodies::acknowledgment("m", "hi", {}).value("messages"),
              json(R"([{"role":"user","content":"hi"}])"));

    const QJsonObject summary = ClaudeRequestBodies::meetingSummary("claude-sonnet-5", "You: hi\nOthers: hello");
    EXPECT_EQ(summary.keys(), (QStringList{"max_tokens", "messages", "model", "system"}));
    EXPECT_EQ(summary.value("max_tokens").toInt(), 1024);
    EXPECT_TRUE(summary.value("system").toString().startsWith("You are summarizing a transcript"));
    // The prompt must not end in a line break, which a text kept over several lines can easily
    // pick up.
    EXPECT_FALSE(summary.value("system").toString().endsWith('\n'));
}
