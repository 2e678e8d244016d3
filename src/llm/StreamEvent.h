#pragma once

#include "llm/ContentBlockDelta.h"
#include "llm/StreamEventObject.h"

#include <QByteArrayView>
#include <QStringView>

#include <optional>

namespace kolvi {

// One event of a streamed reply, its "type" read once by the reader so that each parser can switch
// on it instead of looking it up and comparing strings again.
struct StreamEvent {
    enum class Type {
        messageStart,
        contentBlockStart,
        contentBlockDelta,
        contentBlockStop,
        messageDelta,
        messageStop,
        error,
        other,
    };

    Type type = Type::other;
    // Parsed only when read: the parsers take their frequent events from delta.
    StreamEventObject object;
    // A content block delta as the reader found it in the event's text; unset when only the
    // parsed object tells (or for an event made from an object alone).
    std::optional<ContentBlockDelta> delta = {};

    // The event written in text (which must live while the event is handled); nullopt when text
    // is not a JSON object with a string "type".
    static std::optional<StreamEvent> read(QByteArrayView text);
    // The same from the document Qt's parser makes of text, which read does for any text that is
    // not a plain object.
    static std::optional<StreamEvent> readParsed(QByteArrayView text);
    // Type::other for a name no parser reads.
    static Type typeNamed(QStringView name);

    // This event's delta, read from its object unless the reader found it already.
    ContentBlockDelta contentBlockDelta() const;
};

} // namespace kolvi
