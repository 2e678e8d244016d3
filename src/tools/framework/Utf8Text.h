#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kolvi {

// Strict UTF-8 for the text the tools hand to the model.
class Utf8Text {
public:
    // The text, or nothing when the bytes are not valid UTF-8. An initial byte-order mark is kept.
    static std::optional<QString> decode(const QByteArray& bytes);
    // UTF-8 sequences in bytes (each byte that starts none counts on its own).
    static qint64 characterCount(const QByteArray& bytes);
    // Length of a multi-byte sequence that bytes ends in the middle of, else 0.
    static qsizetype incompleteTail(const QByteArray& bytes);
};

} // namespace kolvi
