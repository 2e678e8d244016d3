/*
 * Builds in memory the body of one server-sent event stream, the same bytes for the same
 * arguments, so runs over it can be compared. Two small lambdas do the writing: one frames a JSON
 * object as an event, the other wraps a delta for a given content block and passes it on. Blocks
 * follow one another without overlapping: reasoning at index 0, text at index 1, then one block
 * for each tool call, between the message's start and stop events.
 */
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

// A long agent turn as the chat route streams it: reasoning, many small text fragments and tool
// calls whose input arrives in pieces, each event preceded by its event-name line.
inline QByteArray recordedAgentStream(int textFragments = 40'000, int toolCalls = 60)
{
    QByteArray stream;
    // The event name is taken from the object's own type, so the two can't disagree. Compact JSON
    // has no line breaks, which keeps the payload on a single data line, and the empty line ends
    // the event.
    const auto event = [&stream](const QJsonObject& object) {
        stream += "event: " + object.value("type").toString().toUtf8()
            + "\ndata: " + QJsonDocument(object).toJson(QJsonDocument::Compact) + "\n\n";
    };
    const auto delta = [&event](int index, const QJsonObject& delta) {
        event({{"type", "content_block_delta"}, {"index", index}, {"delta", delta}});
    };
    event({{"type", "message_start"},
           {"message",
            QJsonObject{{"id", "msg_bench"},
                        {"usage",
                         QJsonObject{{"input_tokens", 52'000},
                                     {"cache_read_input_tokens", 48'000},
                                     {"cache_creation_input_tokens", 1'200},
                                     {"output_tokens", 1}}}}}});
    event({{"type", "content_block_start"},
           {"index", 0},
           {"content_block", QJsonObject{{"type", "thinking"}, {"thinking", ""}}}});
    for (int i = 0; i < 500; ++i)
        delta(0, {{"type", "thinking_delta"}, {"thinking", "weighing the next step carefully "}});
    delta(0, {{"type", "signature_delta"}, {"signature", QString(400, QLatin1Char('S'))}});
    event({{"type", "content_block_stop"}, {"index", 0}});
    event({{"type", "content_block_start"},
           {"index", 1},
           {"content_block", QJsonObject{{"type", "text"}, {"text", ""}}}});
    // Every seventh fragment, from i = 0, carries curly quotes, which take three bytes each in
    // UTF-8, so the text isn't plain ASCII.
    for (int i = 0; i < textFragments; ++i)
        delta(1, {{"type", "text_delta"}, {"text", (i % 7 == 0) ? "ich “quoted” " : "some words "}});
    event({{"type", "content_block_stop"}, {"index", 1}});
    for (int call = 0; call < toolCalls; ++call) {
        // Indexes 0 and 1 are taken by reasoning and text, so 60 calls use 2 to 61.
        const int index = 2 + call;
        event({{"type", "content_block_start"},
               {"index", index},
               {"content_block",
                QJsonObject{{"type", "tool_use"}, {"id", QString("toolu_%1").arg(call)}, {"name", "write_file"}}}});
        // No piece is valid JSON alone: this one opens the content string and the last closes it,
        // 42 deltas in all. The pieces between hold a backslash and an n, not a raw line break,
        // which would be invalid inside the joined JSON string.
        delta(index,
              {{"type", "input_json_delta"}, {"partial_json", "{\"path\": \"/home/user/notes.txt\", \"content\": \""}});
        for (int piece = 0; piece < 40; ++piece)
            delta(index, {{"type", "input_json_delta"}, {"partial_json", "line of text\\n"}});
        delta(index, {{"type", "input_json_delta"}, {"partial_json", "\"}"}});
        event({{"type", "content_block_stop"}, {"index", index}});
    }
    event({{"type", "message_delta"}, {"delta", QJsonObject{{"stop_reason", "tool_use"}}}});
    event({{"type", "message_stop"}});
    return stream;
}
