#pragma once

#include "support/LoopbackHttpServer.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kolvi::test {

// Server-sent events of a streamed model reply, in the vendor's wire format: an event-name line, a
// data line and a blank line per event.

// One event with its event-name line, taken from the payload's "type".
QByteArray sseEvent(const QByteArray& json);

QByteArray messageStartEvent();
QByteArray pingEvent();
QByteArray stopReasonEvent(const QByteArray& reason);
QByteArray messageStopEvent();

// A text block at index whose words arrive as deltas of at most pieceSize characters (one delta
// when pieceSize is 0).
QByteArray textBlock(int index, const QString& words, qsizetype pieceSize = 0);
// A tool-use block at index whose input JSON arrives in the given pieces.
QByteArray toolUseBlock(int index, const QByteArray& id, const QByteArray& name, const QList<QByteArray>& inputPieces);

// bytes cut into pieces of size bytes, each sent delayMs after the one before.
QList<LoopbackHttpServer::Chunk> inPieces(const QByteArray& bytes, qsizetype size, int delayMs);
// A 200 "text/event-stream" answer streamed as chunks.
LoopbackHttpServer::Response eventStream(QList<LoopbackHttpServer::Chunk> chunks);

} // namespace kolvi::test
