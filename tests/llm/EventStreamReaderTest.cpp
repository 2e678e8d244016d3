/*
 * Checks how a streamed reply body, arriving in arbitrary pieces, becomes typed events or a
 * failure. The read helper feeds the pieces to a reader, ends the body and returns the event types
 * seen along with the failure, if there is one. The tests cover line handling, error events and
 * bodies that stop early, and the line splitter is also driven by itself.
 */
#include "llm/EventStreamReader.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace ClaudeAPIError = kolvi::ClaudeAPIError;
using kolvi::EventStreamReader;
using kolvi::LineSplitter;

namespace {

struct Reading {
    QStringList types;
    std::optional<kolvi::Error> failure;
};

// Feeds the pieces in order, then ends the body.
Reading read(const QList<QByteArray>& pieces)
{
    // Declared before the reader, whose callback holds a reference to it, so that it is destroyed
    // after the reader.
    Reading reading;
    EventStreamReader reader([&reading](const kolvi::StreamEvent& event) {
        reading.types.append(event.object.value(QStringLiteral("type")).toString());
    });
    for (const QByteArray& piece : pieces)
        reader.feed(piece);
    // Must come before failure() is asked: only the end of the body shows that no end marker is
    // coming, and it lets a last line without a terminator count.
    reader.finish();
    reading.failure = reader.failure();
    return reading;
}

} // namespace

TEST(EventStreamReader, FollowsTheLineRules)
{
    struct Case {
        const char* name;
        QList<QByteArray> pieces;
        QStringList expected;
    };
    // In the split case a CR ending one piece and an LF starting the next are one terminator,
    // while the CR before "data: [DO" ends its line alone. The payload with two spaces after the
    // colon is still read, since JSON allows leading whitespace.
    const Case cases[] = {
        {"event names, comments and blank lines are skipped",
         {"event: ping\n: keep-alive\n\ndata: {\"type\":\"ping\"}\n\ndata: [DONE]\n"},
         {"ping"}},
        {"[DONE] ends reading even when more lines follow",
         {"data: {\"type\":\"a\"}\ndata: [DONE]\ndata: {\"type\":\"b\"}\n"},
         {"a"}},
        {"data: without the space is ignored, also for [DONE]",
         {"data:{\"type\":\"a\"}\ndata:[DONE]\ndata: {\"type\":\"b\"}\ndata: [DONE]\n"},
         {"b"}},
        {"payloads that are not a typed JSON object are skipped and reading goes on",
         {"data: {not json\ndata: [1,2]\ndata: \"text\"\ndata: {\"type\":3}\ndata: {\"no\":\"type\"}\n"
          "data:  {\"type\":\"spaced\"}\ndata: {\"type\":\"ok\"}\ndata: [DONE]\n"},
         {"spaced", "ok"}},
        {"lines and CRLF pairs split across pieces",
         {"da", "ta: {\"type\":", "\"a\"}\r", "\ndata: {\"type\":\"b\"}\r", "data: [DO", "NE]"},
         {"a", "b"}},
        {"message_stop completes the reply: what follows is not read",
         {"data: {\"type\":\"message_stop\"}\ndata: {\"type\":\"b\"}\n"},
         {"message_stop"}},
        {"a last line without a terminator still counts", {"data: {\"type\":\"message_stop\"}"}, {"message_stop"}},
        {"a line separator inside a JSON string does not split the line",
         {"data: {\"type\":\"a\",\"text\":\"x\xe2\x80\xa8y\"}\ndata: [DONE]\n"},
         {"a"}},
    };
    for (const Case& c : cases) {
        const Reading reading = read(c.pieces);
        EXPECT_EQ(reading.types, c.expected) << c.name;
        // The streamed message is evaluated only when the check fails, so the failure is
        // dereferenced only when there is one.
        EXPECT_FALSE(reading.failure) << c.name << ": " << reading.failure->description.toStdString();
    }
}

TEST(EventStreamReader, AnErrorEventFailsWithItsMessage)
{
    const Reading reading =
        read({"data: {\"type\":\"a\"}\n"
              "event: error\n"
              "data: {\"type\":\"error\",\"error\":{\"type\":\"overloaded_error\",\"message\":\"Overloaded\"}}\n"
              "data: {\"type\":\"b\"}\ndata: [DONE]\n"});
    // The error event itself is not handed to the callback, and "b" after it is not read.
    EXPECT_EQ(reading.types, QStringList{"a"});
    ASSERT_TRUE(reading.failure);
    EXPECT_EQ(reading.failure->domain, QStringLiteral("ClaudeAPI"));
    EXPECT_EQ(reading.failure->code, ClaudeAPIError::streamErrorEvent);
    EXPECT_EQ(reading.failure->description, QStringLiteral("Stream error: Overloaded"));

    // There is no "event: error" line here, so the type inside the payload is enough to fail. The
    // 5000-character message must come out shortened.
    const Reading longMessage =
        read({"data: {\"type\":\"error\",\"error\":{\"message\":\"" + QByteArray(5000, 'x') + "\"}}\n"});
    ASSERT_TRUE(longMessage.failure);
    EXPECT_LT(longMessage.failure->description.size(), 400);
}

TEST(EventStreamReader, ABodyCutOffBeforeItsEndFails)
{
    const Reading cut = read({"data: {\"type\":\"message_start\"}\ndata: {\"type\":\"content_block_delta\"}\n"});
    ASSERT_TRUE(cut.failure);
    EXPECT_EQ(cut.failure->code, ClaudeAPIError::streamCut);
    // Events that arrived before the cut are still delivered.
    EXPECT_EQ(cut.types, (QStringList{"message_start", "content_block_delta"}));

    EXPECT_FALSE(read({"data: {\"type\":\"message_stop\"}\n"}).failure);
    EXPECT_FALSE(read({"data: [DONE]\n"}).failure);
    EXPECT_TRUE(read({}).failure);
}

TEST(LineSplitter, YieldsEmptyLinesBetweenTerminatorsButNoneAfterTheLast)
{
    LineSplitter splitter;
    QList<QByteArray> lines;
    const auto collect = [&lines](QByteArrayView line) {
        lines.append(line.toByteArray());
        return true;
    };
    // "a", the empty line and "b" come from the first piece; the LF that follows only completes
    // the CR, so it adds no empty line, and finish has nothing left to yield.
    splitter.feed("a\n\nb\r", collect);
    splitter.feed("\n", collect);
    splitter.finish(collect);
    EXPECT_EQ(lines, (QList<QByteArray>{"a", "", "b"}));
}
