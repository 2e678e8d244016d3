/*
 * Feeds written-out stream events to the two turn parsers and checks what they collect. Each JSON
 * payload becomes a StreamEvent and goes to handle() in order, which matters because the agent
 * parser remembers the open block between events: a start opens it, deltas fill it and a stop
 * completes it. Text, usage and console lines arrive through callbacks while events are handled,
 * and result() is read after the last one. The text parser does without blocks and simply adds up
 * text deltas.
 */
#include "llm/AgentTurnStreamParser.h"
#include "llm/TextTurnStreamParser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using kolvi::AgentTurnResult;
using kolvi::AgentTurnStreamParser;

namespace {

// The type is taken from the payload's own "type" field, and the whole object goes along, so index
// and delta stay available to the parser.
kolvi::StreamEvent streamEvent(const QByteArray& payload)
{
    const QJsonObject object = QJsonDocument::fromJson(payload).object();
    return {kolvi::StreamEvent::typeNamed(object.value(QLatin1String("type")).toString()), object};
}

struct ParsedTurn {
    AgentTurnResult result;
    QStringList chunks;
    QStringList usage;
    QStringList console;
};

ParsedTurn parse(const QList<QByteArray>& events)
{
    ParsedTurn run;
    // The callbacks hold references to run, which is declared before the parser and therefore
    // outlives it.
    AgentTurnStreamParser parser(QStringLiteral("claude-opus-5"),
                                 {[&run](const QString& text) { run.chunks.append(text); },
                                  [&run](const QString& line) { run.usage.append(line); },
                                  [&run](const QString& line) { run.console.append(line); }});
    for (const QByteArray& event : events)
        parser.handle(streamEvent(event));
    run.result = parser.result();
    return run;
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The start event carries an empty input; the real one follows in pieces through inputDelta().
QByteArray toolStart(int index, const char* id, const char* name)
{
    return compact(
        {{"type", "content_block_start"},
         {"index", index},
         {"content_block", QJsonObject{{"type", "tool_use"}, {"id", id}, {"name", name}, {"input", QJsonObject()}}}});
}

// The fragment is a piece of text and need not be valid JSON by itself, as an input may be split
// at any character.
QByteArray inputDelta(int index, const char* partialJson)
{
    return compact({{"type", "content_block_delta"},
                    {"index", index},
                    {"delta", QJsonObject{{"type", "input_json_delta"}, {"partial_json", partialJson}}}});
}

// Closes index 0, so tests that use it open their blocks at that index.
const QByteArray stop = R"({"type":"content_block_stop","index":0})";

} // namespace

TEST(AgentTurnStreamParser, ToolInputsParseOrFallBackToAnEmptyObject)
{
    // Three blocks use index 0 one after the other, which works because each is stopped before the
    // next starts. The third input is split inside a word and must be joined to "/home/a" before
    // it is parsed.
    const ParsedTurn run =
        parse({toolStart(0, "toolu_1", "list_files"), stop, toolStart(0, "toolu_2", "run_shell"), inputDelta(0, "[1, "),
               inputDelta(0, "2]"), stop, toolStart(0, "toolu_3", "read_file"), inputDelta(0, "{\"path\":\"/ho"),
               inputDelta(0, "me/a\"}"), stop});
    ASSERT_EQ(run.result.toolCalls.size(), 3);
    EXPECT_EQ(run.result.toolCalls[0].toolUseID, QStringLiteral("toolu_1"));
    EXPECT_TRUE(run.result.toolCalls[0].inputJSON.isEmpty());
    // "[1, 2]" is valid JSON but an array, and a tool input must be an object. The call is kept
    // with an empty input, so the turn does not lose it.
    EXPECT_TRUE(run.result.toolCalls[1].inputJSON.isEmpty());
    EXPECT_EQ(run.result.toolCalls[2].inputJSON, (QJsonObject{{"path", "/home/a"}}));
    // A single line for run_shell: a tool without any input is normal and is not reported.
    EXPECT_EQ(run.console,
              QStringList{QStringLiteral("⚠️ Agent: failed to parse tool input JSON for run_shell: [1, 2]")});
}

TEST(AgentTurnStreamParser, OnlyCompleteBlocksOfTheOpenIndexCount)
{
    struct Case {
        const char* name;
        QList<QByteArray> events;
        QString text;
        int toolCalls;
        // The thinking blocks expected in the result's replayBlocks, complete enough to be sent
        // again.
        QList<QJsonObject> replay;
    };
    const QByteArray thinkingStart =
        R"({"type":"content_block_start","index":0,"content_block":{"type":"thinking","thinking":"","signature":""}})";
    const QByteArray thinkingDelta =
        R"({"type":"content_block_delta","index":0,"delta":{"type":"thinking_delta","thinking":"hmm"}})";
    const QByteArray signatureDelta =
        R"({"type":"content_block_delta","index":0,"delta":{"type":"signature_delta","signature":"c2ln"}})";
    const QByteArray textStart =
        R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})";
    // While a block is open, a delta counts if it names the same index; one with another index or
    // none is ignored. With no block open, a delta without an index still adds its text. Thinking
    // needs its signature to be kept, a tool call needs an identifier, and neither reaches the
    // result before its stop event.
    const Case cases[] = {
        {"text fragments of two blocks run together",
         {textStart, R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"A"}})", stop,
          R"({"type":"content_block_start","index":1,"content_block":{"type":"text","text":""}})",
          R"({"type":"content_block_delta","index":1,"delta":{"type":"text_delta","text":"B"}})",
          R"({"type":"content_block_stop","index":1})"},
         "AB",
         0,
         {}},
        {"a delta for another index changes nothing",
         {textStart, R"({"type":"content_block_delta","index":1,"delta":{"type":"text_delta","text":"X"}})",
          R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"Y"}})", stop},
         "",
         0,
         {}},
        {"a delta without an index applies while no block is open",
         {R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"Z"}})"},
         "Z",
         0,
         {}},
        {"thinking with its signature is kept for replay",
         {thinkingStart, thinkingDelta, signatureDelta, stop},
         "",
         0,
         {QJsonObject{{"type", "thinking"}, {"thinking", "hmm"}, {"signature", "c2ln"}}}},
        {"thinking whose signature never arrives is dropped", {thinkingStart, thinkingDelta, stop}, "", 0, {}},
        {"redacted thinking keeps its data",
         {R"({"type":"content_block_start","index":0,"content_block":{"type":"redacted_thinking","data":"opaque=="}})",
          stop},
         "",
         0,
         {QJsonObject{{"type", "redacted_thinking"}, {"data", "opaque=="}}}},
        {"a tool block without an identifier is dropped",
         {R"({"type":"content_block_start","index":0,"content_block":{"type":"tool_use","name":"x"}})", stop},
         "",
         0,
         {}},
        {"a block never closed contributes nothing", {toolStart(0, "toolu_9", "x"), thinkingDelta}, "", 0, {}},
    };
    for (const Case& c : cases) {
        const ParsedTurn run = parse(c.events);
        // The case name goes into each message, as the loop sets no trace.
        EXPECT_EQ(run.result.text, c.text) << c.name;
        EXPECT_EQ(run.result.toolCalls.size(), c.toolCalls) << c.name;
        EXPECT_EQ(run.result.replayBlocks, c.replay) << c.name;
    }
}

TEST(AgentTurnStreamParser, StopReasonAndUsage)
{
    // Without a stop reason the result falls back to "end_turn", and a message start without usage
    // reports no usage line, not even one with zeros.
    const ParsedTurn silent = parse({R"({"type":"message_start","message":{"id":"m"}})"});
    EXPECT_EQ(silent.result.stopReason, QStringLiteral("end_turn"));
    EXPECT_TRUE(silent.usage.isEmpty());

    // The output count is a text and not a number, so it is shown as 0, as is the count missing
    // from the event. The null stop reason in the last event must not erase the "tool_use" that
    // came before it.
    const ParsedTurn run = parse(
        {R"({"type":"message_start","message":{"usage":{"input_tokens":12,"cache_read_input_tokens":3000,"output_tokens":"x"}}})",
         R"({"type":"message_delta","delta":{"stop_reason":"tool_use"}})",
         R"({"type":"message_delta","delta":{"stop_reason":null}})"});
    EXPECT_EQ(run.result.stopReason, QStringLiteral("tool_use"));
    EXPECT_EQ(run.usage, QStringList{QStringLiteral("usage claude-opus-5: in=12 cached=3000 wrote=0 out=0")});
}

TEST(TextTurnStreamParser, AppendsTextDeltasOnly)
{
    QStringList chunks;
    kolvi::TextTurnStreamParser parser([&chunks](const QString& text) { chunks.append(text); });
    // The indexes differ and no block was started, yet both text deltas count. The tool input
    // fragment and the text inside a block start are left out.
    for (const char* event :
         {R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Hel"}})",
          R"({"type":"content_block_delta","index":3,"delta":{"type":"input_json_delta","partial_json":"{"}})",
          R"({"type":"content_block_delta","index":5,"delta":{"type":"text_delta","text":"lo"}})",
          R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":"ignored"}})"})
        parser.handle(streamEvent(event));
    // Each call passes the whole text so far and not the new fragment, so a receiver replaces what
    // it shows instead of appending.
    EXPECT_EQ(chunks, (QStringList{"Hel", "Hello"}));
    EXPECT_EQ(parser.text(), QStringLiteral("Hello"));
}
