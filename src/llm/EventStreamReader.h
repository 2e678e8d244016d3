#pragma once

#include "llm/ClaudeAPIError.h"
#include "llm/LineSplitter.h"
#include "llm/StreamEvent.h"

#include <QJsonObject>

#include <functional>
#include <optional>

namespace kolvi {

// Reads the server-sent events of a streamed reply. Only lines that begin with "data: " count;
// "[DONE]" ends the stream; a payload that is not a JSON object with a string "type" is skipped.
// Every other event goes to the handler, except "error", which ends the stream as a failure.
// "message_stop" completes the reply: reading stops after handing it over, whether or not the
// peer closes the body. A body that ends without "[DONE]" and without "message_stop" was cut off.
class EventStreamReader {
public:
    using EventHandler = std::function<void(const StreamEvent& event)>;

    explicit EventStreamReader(EventHandler onEvent);

    // Reads the lines that bytes completes; does nothing once the reader has stopped.
    void feed(QByteArrayView bytes);
    // The body ended: reads a last line without a terminator.
    void finish();
    // Stops reading at once, e.g. when the request was cancelled from inside the handler.
    void stop() { m_stopped = true; }

    // True after "[DONE]", "message_stop", an "error" event or stop(): no further bytes are read.
    bool hasStopped() const { return m_stopped; }
    // After finish() or a stop: the stream's failure, if any.
    std::optional<Error> failure() const;

private:
    bool readLine(QByteArrayView line);
    void fail(const QJsonObject& event);

    EventHandler m_onEvent;
    LineSplitter m_lines;
    bool m_stopped = false;
    bool m_sawDone = false;
    bool m_sawMessageStop = false;
    std::optional<Error> m_error;
};

} // namespace kolvi
