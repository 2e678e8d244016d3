/*
 * Checks how a conversation turn is written to JSON and read back. Turns go through toJson and
 * fromJson and are compared whole, while hand-written records test what fromJson alone accepts.
 */
#include "llm/ConversationTurn.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using kolvi::ConversationTurn;

namespace {

QJsonObject parse(const char* json)
{
    // Text that does not parse gives an empty object, not an error, so a case meant to be rejected
    // must still be valid JSON.
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(ConversationTurn, RoundTripsThroughJsonWithAndWithoutImage)
{
    const ConversationTurn plain{QStringLiteral("what's this?"), QStringLiteral("a chart"), std::nullopt};
    const QJsonObject plainJson = plain.toJson();
    // QJsonObject returns its keys sorted; without an image there is no attachedImageData key, not
    // even a null one.
    EXPECT_EQ(plainJson.keys(), (QStringList{QStringLiteral("assistantResponse"), QStringLiteral("userTranscript")}));
    EXPECT_EQ(ConversationTurn::fromJson(plainJson), plain);

    // The length is given because the ninth byte is zero: read as a C string, the data would end
    // after 8 of its 11 bytes.
    const QByteArray png("\x89PNG\r\n\x1a\n\x00\x01\xff", 11);
    const ConversationTurn withImage{QStringLiteral("scan"), QStringLiteral("a receipt"), png};
    const QJsonObject imageJson = withImage.toJson();
    EXPECT_EQ(imageJson.value(QStringLiteral("attachedImageData")).toString(), QString::fromLatin1(png.toBase64()));
    // Through the serialized text too, as the task history file holds it.
    const QJsonObject reread = QJsonDocument::fromJson(QJsonDocument(imageJson).toJson()).object();
    EXPECT_EQ(ConversationTurn::fromJson(reread), withImage);
}

TEST(ConversationTurn, ReadingAcceptsOnlyWellFormedRecords)
{
    struct Case {
        const char* json;
        std::optional<ConversationTurn> expected;
    };
    // A null image reads as no image and unknown keys are ignored, but a bad image rejects the
    // whole record instead of being dropped.
    const Case cases[] = {
        {R"({"userTranscript":"a","assistantResponse":"b","attachedImageData":null})",
         ConversationTurn{"a", "b", std::nullopt}},
        {R"({"userTranscript":"a","assistantResponse":"b","extra":1})", ConversationTurn{"a", "b", std::nullopt}},
        {R"({"userTranscript":"a","assistantResponse":"b","attachedImageData":""})",
         ConversationTurn{"a", "b", QByteArray()}},
        {R"({"userTranscript":"a"})", std::nullopt},
        {R"({"userTranscript":"a","assistantResponse":7})", std::nullopt},
        {R"({"userTranscript":"a","assistantResponse":"b","attachedImageData":"not base64!"})", std::nullopt},
        {R"({"userTranscript":"a","assistantResponse":"b","attachedImageData":42})", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConversationTurn::fromJson(parse(c.json)), c.expected) << c.json;
}

TEST(ConversationTurn, AnEmptyImageIsNotTheSameAsNoImage)
{
    const ConversationTurn none{QStringLiteral("a"), QStringLiteral("b"), std::nullopt};
    const ConversationTurn empty{QStringLiteral("a"), QStringLiteral("b"), QByteArray()};
    EXPECT_NE(none, empty);
    // A missing key would also read as an empty string; the round trip below tells the two apart.
    EXPECT_EQ(empty.toJson().value(QStringLiteral("attachedImageData")).toString(), QString());
    EXPECT_EQ(ConversationTurn::fromJson(empty.toJson()), empty);
}
