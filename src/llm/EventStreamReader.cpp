/*
 * Turns the bytes of a streamed reply into events for a handler. feed and finish pass bytes to the
 * line splitter, which calls readLine for each line; m_stopped is the shared switch that ends
 * reading for good. Once reading is over, failure() tells a complete reply from an error event or
 * a cut stream.
 */
#include "llm/EventStreamReader.h"

namespace kolvi {

namespace {
constexpr QByteArrayView kDataPrefix("data: ");
constexpr QByteArrayView kDone("[DONE]");
} // namespace

EventStreamReader::EventStreamReader(EventHandler onEvent) : m_onEvent(std::move(onEvent))
{
}

void EventStreamReader::feed(QByteArrayView bytes)
{
    if (m_stopped)
        return;
    m_lines.feed(bytes, [this](QByteArrayView line) { return readLine(line); });
}

void EventStreamReader::finish()
{
    if (m_stopped)
        return;
    m_lines.finish([this](QByteArrayView line) { return readLine(line); });
    m_stopped = true;
}

std::optional<Error> EventStreamReader::failure() const
{
    if (m_error)
        return m_error;
    // stop() sets neither flag, so a reader cancelled before the reply was complete reports a cut
    // stream too.
    if (!m_sawDone && !m_sawMessageStop)
        return ClaudeAPIError::client(ClaudeAPIError::streamCut,
                                      QStringLiteral("The reply stream ended before it was complete"));
    return std::nullopt;
}

// Returns false once reading must stop.
bool EventStreamReader::readLine(QByteArrayView line)
{
    if (m_stopped)
        return false;
    if (!line.startsWith(kDataPrefix))
        return true;
    const QByteArrayView payload = line.sliced(kDataPrefix.size());
    if (payload == kDone) {
        m_sawDone = true;
        m_stopped = true;
        return false;
    }
    std::optional<StreamEvent> read = StreamEvent::read(payload);
    if (!read)
        return true;
    const StreamEvent& streamEvent = *read;
    if (streamEvent.type == StreamEvent::Type::error) {
        fail(streamEvent.object);
        return false;
    }
    // The handler may call stop() but must not destroy the reader, whose members are used after it
    // returns.
    m_onEvent(streamEvent);
    if (streamEvent.type == StreamEvent::Type::messageStop) {
        m_sawMessageStop = true;
        m_stopped = true;
    }
    // Reads the flag again because the handler may have stopped the reader meanwhile.
    return !m_stopped;
}

void EventStreamReader::fail(const QJsonObject& event)
{
    const QJsonObject error = event.value(QLatin1String("error")).toObject();
    QString message = error.value(QLatin1String("message")).toString();
    // Falls back from the message to the error's type, then to a fixed text.
    if (message.isEmpty())
        message = error.value(QLatin1String("type")).toString(QStringLiteral("unknown error"));
    m_error =
        ClaudeAPIError::withServerText(ClaudeAPIError::streamErrorEvent, QStringLiteral("Stream error: "), message);
    m_stopped = true;
}

} // namespace kolvi
