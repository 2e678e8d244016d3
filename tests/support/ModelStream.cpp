/*
 * Builds the text of a streamed model reply and turns it into an answer the loopback server can
 * stream. The event builders compose JSON and pass it through sseEvent, which frames it. The block
 * builders join a start event, its deltas and a stop event that share one index. The resulting
 * bytes can be concatenated, cut up by inPieces and handed to eventStream.
 */
#include "support/ModelStream.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace kolvi::test {

namespace {

QByteArray compact(const QJsonObject& object)
{
    // Compact output has no line breaks, so the payload fits on the single data line that sseEvent
    // writes.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray blockStart(int index, const QJsonObject& block)
{
    return sseEvent(compact({{"type", "content_block_start"}, {"index", index}, {"content_block", block}}));
}

QByteArray blockDelta(int index, const QJsonObject& delta)
{
    return sseEvent(compact({{"type", "content_block_delta"}, {"index", index}, {"delta", delta}}));
}

QByteArray blockStop(int index)
{
    return sseEvent(compact({{"type", "content_block_stop"}, {"index", index}}));
}

} // namespace

QByteArray sseEvent(const QByteArray& json)
{
    // The event name is read back from the payload, so the two can't disagree. JSON that doesn't
    // parse, or has no string "type", gives an empty event name.
    const QByteArray type = QJsonDocument::fromJson(json).object().value(QStringLiteral("type")).toString().toUtf8();
    return "event: " + type + "\ndata: " + json + "\n\n";
}

QByteArray messageStartEvent()
{
    return sseEvent(R"({"type":"message_start","message":{"id":"msg","usage":{"input_tokens":10,"output_tokens":1}}})");
}

QByteArray pingEvent()
{
    return sseEvent(R"({"type":"ping"})");
}

QByteArray stopReasonEvent(const QByteArray& reason)
{
    // The reason goes into the JSON unescaped, so it must hold no quotes or backslashes.
    return sseEvent(R"({"type":"message_delta","delta":{"stop_reason":")" + reason + R"("}})");
}

QByteArray messageStopEvent()
{
    return sseEvent(R"({"type":"message_stop"})");
}

QByteArray textBlock(int index, const QString& words, qsizetype pieceSize)
{
    QByteArray events = blockStart(index, {{"type", "text"}, {"text", ""}});
    // With words "hello", a pieceSize of 2 gives the deltas "he", "ll" and "o", and 0 gives
    // "hello" whole. Empty words give no delta, just the start and stop events.
    const qsizetype step = pieceSize > 0 ? pieceSize : qMax<qsizetype>(words.size(), 1);
    for (qsizetype at = 0; at < words.size(); at += step)
        events += blockDelta(index, {{"type", "text_delta"}, {"text", words.mid(at, step)}});
    return events + blockStop(index);
}

QByteArray toolUseBlock(int index, const QByteArray& id, const QByteArray& name, const QList<QByteArray>& inputPieces)
{
    QByteArray events = blockStart(index,
                                   {{"type", "tool_use"},
                                    {"id", QString::fromUtf8(id)},
                                    {"name", QString::fromUtf8(name)},
                                    {"input", QJsonObject()}});
    // Pieces travel as JSON strings, so each may be a fragment that isn't valid JSON by itself.
    // Each is decoded from UTF-8 separately, so a multi-byte character must not be split between
    // two.
    for (const QByteArray& piece : inputPieces)
        events += blockDelta(index, {{"type", "input_json_delta"}, {"partial_json", QString::fromUtf8(piece)}});
    return events + blockStop(index);
}

QList<LoopbackHttpServer::Chunk> inPieces(const QByteArray& bytes, qsizetype size, int delayMs)
{
    QList<LoopbackHttpServer::Chunk> chunks;
    // Cuts fall at byte counts, whatever event or character they land in: 10 bytes at size 4 give
    // 4, 4 and 2. The size must be above 0, or the loop would not advance.
    for (qsizetype at = 0; at < bytes.size(); at += size)
        chunks.append({delayMs, bytes.mid(at, size)});
    return chunks;
}

LoopbackHttpServer::Response eventStream(QList<LoopbackHttpServer::Chunk> chunks)
{
    LoopbackHttpServer::Response response = LoopbackHttpServer::Response::text(200, {}, "text/event-stream");
    response.chunks = std::move(chunks);
    return response;
}

} // namespace kolvi::test
