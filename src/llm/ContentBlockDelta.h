#pragma once

#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kolvi {

// What a "content_block_delta" event adds: the block index it applies to and a fragment of text,
// reasoning, signature or tool input. Most events of a reply are these.
struct ContentBlockDelta {
    enum class Kind { text, inputJSON, thinking, signature, other };

    // Set when the "index" is a number holding a whole value.
    std::optional<qint64> index;
    Kind kind = Kind::other;
    // The kind's fragment ("text", "partial_json", "thinking" or "signature") when it is a string.
    std::optional<QString> fragment;

    static ContentBlockDelta fromObject(const QJsonObject& event);
    // From the "index" and "delta" members as written in an event's plain text (see
    // JsonMemberScan; empty when absent); nullopt when only the parsed object tells (a key or kind
    // written with escapes).
    static std::optional<ContentBlockDelta> fromText(QByteArrayView index, QByteArrayView delta);

    bool operator==(const ContentBlockDelta&) const = default;
};

} // namespace kolvi
