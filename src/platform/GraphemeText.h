#pragma once

#include <QString>

namespace kolvi {

// Lengths and cuts of text in user-perceived characters (grapheme clusters), never UTF-16 units.
class GraphemeText {
public:
    static qsizetype count(const QString& text);
    // The first n characters of text.
    static QString left(const QString& text, qsizetype n);
    // text when it has at most limit characters, else its first limit characters and "…".
    static QString truncated(const QString& text, qsizetype limit);
};

} // namespace kolvi
