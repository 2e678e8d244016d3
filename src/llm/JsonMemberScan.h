#pragma once

#include <QByteArrayView>
#include <QString>

#include <initializer_list>
#include <optional>

namespace kolvi {

// Reads the members of a JSON object straight from its text, without building a document, which
// costs several times more than the reading. It reads only what is written plainly; whatever else
// (a key written with an escape, say) it leaves to Qt's parser.
class JsonMemberScan {
public:
    // True when text is one JSON object that Qt's parser surely accepts and reads as written: no
    // "\u" escapes, control characters, noncharacters or malformed UTF-8 in its strings, numbers
    // only plain integers of up to 15 digits, nesting at most 16 deep. False leaves the decision
    // to the parser.
    static bool isPlainObject(QByteArrayView text);

    struct Member {
        QByteArrayView key;
        // Receives the member's value as written (a string with its quotes); stays as it was when
        // the object has no such key.
        QByteArrayView* value;
    };

    // Fills the members found in a plain object's text; a key that occurs twice yields its last
    // value, as in the parsed object. False when a key is written with an escape.
    static bool find(QByteArrayView object, std::initializer_list<Member> members);

    static bool isString(QByteArrayView value) { return value.startsWith('"'); }
    static bool isObject(QByteArrayView value) { return value.startsWith('{'); }
    // A string value whose text needs no unescaping; its characters are then unquoted(value).
    static bool isPlainString(QByteArrayView value);
    static QByteArrayView unquoted(QByteArrayView value) { return value.sliced(1, value.size() - 2); }
    // A string value of a plain object, its escapes undone.
    static QString string(QByteArrayView value);
    // A number value of a plain object (a whole number, see isPlainObject); nullopt for other values.
    static std::optional<qint64> integer(QByteArrayView value);
};

} // namespace kolvi
