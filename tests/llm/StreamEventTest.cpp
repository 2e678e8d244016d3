/*
 * Holds two ways of reading a stream event against each other: StreamEvent::read, and readParsed
 * as the reference. A table of well-formed, odd and broken texts goes through both, and the
 * results must agree in whether there is an event, its type, its delta and its JSON object. Two
 * further tests check that plain text fills the delta directly and that a copied event does not
 * depend on the text it came from.
 */
#include "llm/StreamEvent.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

using kolvi::ContentBlockDelta;
using kolvi::StreamEvent;

namespace kolvi {

// GoogleTest finds this by argument-dependent lookup, so it has to be in the namespace of
// ContentBlockDelta. Without it a failed comparison would not show the fields in readable form.
void PrintTo(const ContentBlockDelta& delta, std::ostream* out)
{
    *out << "{index " << (delta.index ? std::to_string(*delta.index) : "none") << ", kind " << int(delta.kind)
         << ", fragment " << (delta.fragment ? '"' + delta.fragment->toStdString() + '"' : "none") << "}";
}

} // namespace kolvi

namespace {

// Reading an event from its text must come to what Qt's parser makes of the same text, down to
// the delta each parser takes from it and the object a handler may read.
void expectReadAsParsed(const char* name, const QByteArray& text)
{
    const std::optional<StreamEvent> read = StreamEvent::read(text);
    const std::optional<StreamEvent> parsed = StreamEvent::readParsed(text);
    // A failed ASSERT returns from this helper only, so the calling loop still goes on to the
    // remaining cases.
    ASSERT_EQ(read.has_value(), parsed.has_value()) << name;
    // Both refused the text, which counts as agreement; there is nothing more to compare.
    if (!read)
        return;
    EXPECT_EQ(read->type, parsed->type) << name;
    EXPECT_EQ(read->contentBlockDelta(), parsed->contentBlockDelta()) << name;
    // Compares the whole object, so a difference in members outside the delta is found too.
    EXPECT_EQ(read->object.json(), parsed->object.json()) << name;
}

} // namespace

TEST(StreamEvent, ReadingTheTextComesToWhatTheParserMakesOfIt)
{
    struct Case {
        const char* name;
        QByteArray text;
    };
    const Case cases[] = {
        {"a text delta", R"({"type":"content_block_delta","index":1,"delta":{"type":"text_delta","text":"Hi"}})"},
        {"spaces everywhere",
         " { \"type\" : \"content_block_delta\" , \"index\" : 0 , \"delta\" : { \"text\" : \"a\" , \"type\" : "
         "\"text_delta\" } } "},
        {"members in another order, nested arrays and literals",
         R"({"delta":{"extra":[1,[true,false,null],{"a":[]}],"type":"thinking_delta","thinking":"t"},"index":-0,"type":"content_block_delta"})"},
        {"the last of two equal keys counts",
         R"({"type":"message_stop","index":1,"type":"content_block_delta","index":2,"delta":{"type":"text_delta","text":"a","text":"b"}})"},
        {"one-letter escapes",
         R"({"type":"content_block_delta","delta":{"type":"input_json_delta","partial_json":"{\"a\\\":\"\/\b\f\n\r\t\\\\\"}"}})"},
        {"escaped unicode",
         R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"\u00e9\ud83d\ude00\ud800x"}})"},
        {"an escaped key", R"({"ty\u0070e":"content_block_delta","delta":{"type":"text_delta","te\u0078t":"k"}})"},
        {"an escaped type name",
         R"({"type":"content_block_d\u0065lta","delta":{"type":"text_\u0064elta","text":"k"}})"},
        {"multi-byte characters",
         "{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":"
         "\"\xc3\xa9\xe2\x80\x9c\xf0\x9f\x98\x80\xef\xbf\xbd\"}}"},
        {"noncharacters",
         "{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"\xef\xbf\xbe\xef\xb7\x90\"}"
         "}"},
        {"an overlong encoding",
         "{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"\xc0\xaf\"}}"},
        {"an encoded surrogate",
         "{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"\xed\xa0\x80\"}}"},
        {"a cut character",
         "{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"\xe2\x80\"}}"},
        {"keys with escaped quotes, empty keys and a delete character",
         "{\"a\\\"b\":1,\"\":2,\"type\":\"message_stop\",\"x\":\"\x7f\"}"},
        {"a raw control character",
         "{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"a\tb\x01\"}}"},
        {"numbers as index",
         R"({"type":"content_block_delta","index":123456789012345,"delta":{"type":"text_delta","text":"n"}})"},
        {"an index of 16 digits",
         R"({"type":"content_block_delta","index":9007199254740993,"delta":{"type":"text_delta","text":"n"}})"},
        {"fractional and exponent indexes",
         R"({"type":"content_block_delta","index":1.0,"delta":{"type":"text_delta","text":"1e0","x":2E1}})"},
        {"an index written as a string",
         R"({"type":"content_block_delta","index":"1","delta":{"type":"text_delta","text":"s"}})"},
        {"a delta that is no object", R"({"type":"content_block_delta","index":1,"delta":"text_delta"})"},
        {"a fragment that is no string", R"({"type":"content_block_delta","delta":{"type":"text_delta","text":5}})"},
        {"an unknown delta kind", R"({"type":"content_block_delta","delta":{"type":"citations_delta","text":"c"}})"},
        {"other event types",
         R"({"type":"message_delta","delta":{"stop_reason":"end_turn"},"usage":{"output_tokens":3}})"},
        {"a type that is no string", R"({"type":3,"delta":{"type":"text_delta","text":"x"}})"},
        {"no type", R"({"delta":{"type":"text_delta","text":"x"}})"},
        {"an empty object", "{}"},
        {"text after the object", R"({"type":"message_stop"} x)"},
        {"two objects", R"({"type":"message_stop"}{})"},
        {"a trailing comma", R"({"type":"message_stop",})"},
        {"a leading zero", R"({"type":"message_stop","index":01})"},
        {"a lone minus", R"({"type":"message_stop","index":-})"},
        {"an unknown escape", R"({"type":"message_stop","x":"\q"})"},
        {"an unterminated string", R"({"type":"message_stop","x":"abc})"},
        {"a byte order mark", "\xef\xbb\xbf{\"type\":\"message_stop\"}"},
        {"an array", R"([{"type":"message_stop"}])"},
        {"deep nesting", "{\"type\":\"message_stop\",\"x\":" + QByteArray(40, '[') + QByteArray(40, ']') + "}"},
        {"a bare word", R"({"type":"message_stop","x":nul})"},
        {"nothing", ""},
    };
    // The name goes along so that a failure tells which text the two readings disagree on.
    for (const Case& c : cases)
        expectReadAsParsed(c.name, c.text);
}

TEST(StreamEvent, PlainTextYieldsItsFragmentsWithoutTheParser)
{
    // In a raw literal the backslashes belong to the JSON, so the reader has to decode \" and \n
    // itself.
    const QByteArray text =
        R"({"type":"content_block_delta","index":7,"delta":{"type":"text_delta","text":"say \"hi\"\n"}})";
    const std::optional<StreamEvent> event = StreamEvent::read(text);
    // Looks at the delta member, not contentBlockDelta(), to show that read has already filled it.
    ASSERT_TRUE(event && event->delta);
    EXPECT_EQ(*event->delta, (ContentBlockDelta{7, ContentBlockDelta::Kind::text, QStringLiteral("say \"hi\"\n")}));
}

TEST(StreamEvent, ACopyOutlivesTheTextItWasReadFrom)
{
    // Not a content block delta, so the stop reason has to be reached through the object.
    QByteArray text = R"({"type":"message_delta","delta":{"stop_reason":"end_turn"}})";
    std::optional<StreamEvent> copy;
    {
        // The event is const, so the assignment below copies it, and the scope ends its life
        // before the copy is used.
        const std::optional<StreamEvent> event = StreamEvent::read(text);
        ASSERT_TRUE(event);
        copy = *event;
    }
    // Overwrites the source before json() is first called; a copy still looking at these bytes
    // would find only x.
    text.fill('x');
    EXPECT_EQ(copy->object.json(),
              (QJsonObject{{"type", "message_delta"}, {"delta", QJsonObject{{"stop_reason", "end_turn"}}}}));
}
