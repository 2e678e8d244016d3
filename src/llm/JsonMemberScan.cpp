/*
 * Reads members out of JSON text without building a document. isPlainObject checks the whole text
 * strictly; find, string and integer then do little checking of their own and count on text that
 * has passed it. find returns views into the caller's bytes, with the quotes of strings still on,
 * so those bytes must outlive the views. Text outside the plain forms is not necessarily bad JSON;
 * it is merely left to a full parser.
 */
#include "llm/JsonMemberScan.h"

#include <algorithm>
#include <cstring>

namespace kolvi {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

const char* skipSpace(const char* at, const char* end)
{
    while (at != end && isSpace(*at))
        ++at;
    return at;
}

// at is an opening quote; returns its closing quote, or end. The strings of an event are short,
// where a plain loop beats memchr's call.
const char* closingQuote(const char* at, const char* end)
{
    for (++at; at != end; ++at) {
        if (*at == '"')
            return at;
        // Skips the character after a backslash, so an escaped quote does not end the string. A
        // backslash as the last byte counts as unterminated.
        if (*at == '\\' && ++at == end)
            break;
    }
    return end;
}

// at is the first character of a value; returns the position after it, or end.
const char* valueEnd(const char* at, const char* end)
{
    // Reads *at without a bounds check, so callers must make sure that at is not end.
    if (*at == '"') {
        const char* quote = closingQuote(at, end);
        return quote == end ? end : quote + 1;
    }
    if (*at != '{' && *at != '[') {
        while (at != end && *at != ',' && *at != '}' && *at != ']' && !isSpace(*at))
            ++at;
        return at;
    }
    // Both bracket kinds share one depth count, and strings are jumped over so that brackets
    // inside them do not count. For {"a":[1,"]"]} the depth goes 1, 2, 1, 0, and the position
    // after the last brace is returned.
    for (int depth = 0; at != end; ++at) {
        if (*at == '"') {
            at = closingQuote(at, end);
            if (at == end)
                return end;
        } else if (*at == '{' || *at == '[') {
            ++depth;
        } else if ((*at == '}' || *at == ']') && --depth == 0) {
            return at + 1;
        }
    }
    return end;
}

// Checks JSON text in one pass, accepting only the plain forms described in the header.
class PlainJsonCheck {
public:
    PlainJsonCheck(const char* at, const char* end) : m_at(at), m_end(end) { }

    bool isOneObject()
    {
        skip();
        if (!at('{') || !object())
            return false;
        // Only space may follow the object; a second value or stray text fails the check.
        skip();
        return m_at == m_end;
    }

private:
    // Limits the recursion from value() through container() and back: 16 nested containers pass,
    // the 17th fails.
    static constexpr int kDeepest = 16;

    bool at(char c) const { return m_at != m_end && *m_at == c; }
    void skip() { m_at = skipSpace(m_at, m_end); }

    bool value()
    {
        if (m_at == m_end)
            return false;
        switch (*m_at) {
        case '{':
            return object();
        case '[':
            return array();
        case '"':
            return string();
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return number();
        }
    }

    bool object() { return container<true>('}'); }
    bool array() { return container<false>(']'); }

    // An object's members (keyed) or an array's values, up to close. A template rather than a
    // choice made at run time: this is the reader's innermost loop.
    template <bool keyed> bool container(char close)
    {
        // The depth is not restored on failure, which is fine because the first failure ends the
        // whole check.
        if (++m_depth > kDeepest)
            return false;
        ++m_at;
        skip();
        // An immediate close is accepted only here, before the first item. After a comma the loop
        // demands another item, so [1,] fails.
        if (at(close))
            return leave();
        for (;;) {
            if (!(keyed ? member() : value()))
                return false;
            skip();
            if (at(close))
                return leave();
            if (!at(','))
                return false;
            ++m_at;
            skip();
        }
    }

    bool leave()
    {
        ++m_at;
        --m_depth;
        return true;
    }

    bool member()
    {
        if (!at('"') || !string())
            return false;
        skip();
        if (!at(':'))
            return false;
        ++m_at;
        skip();
        return value();
    }

    bool literal(const char* word)
    {
        // What follows the word is not looked at here: in "truex" the word matches, and
        // container() then fails on the x.
        const size_t length = std::strlen(word);
        if (size_t(m_end - m_at) < length || std::memcmp(m_at, word, length) != 0)
            return false;
        m_at += length;
        return true;
    }

    bool number()
    {
        if (at('-'))
            ++m_at;
        const char* const digits = m_at;
        while (m_at != m_end && *m_at >= '0' && *m_at <= '9')
            ++m_at;
        // Up to 15 digits stay below 2^53, so a double holds them exactly and integer() cannot
        // overflow a qint64. A leading zero as in 01 is refused, while a single 0 passes.
        const auto count = m_at - digits;
        // Fractions, exponents and long numbers are left to the parser, which knows their limits.
        if (count == 0 || count > 15 || (count > 1 && *digits == '0'))
            return false;
        return m_at == m_end || (*m_at != '.' && *m_at != 'e' && *m_at != 'E');
    }

    bool string()
    {
        for (++m_at; m_at != m_end;) {
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (c == '\\') {
                if (m_end - m_at < 2 || !std::strchr("\"\\/bfnrt", m_at[1]) || m_at[1] == '\0')
                    return false;
                m_at += 2;
            } else if (c >= 0x80) {
                if (!utf8Character())
                    return false;
            } else if (c < 0x20) {
                // JSON forbids raw control characters inside strings.
                return false;
            } else {
                ++m_at;
            }
        }
        return false;
    }

    // One well-formed multi-byte UTF-8 character that is no noncharacter.
    bool utf8Character()
    {
        const auto lead = static_cast<unsigned char>(*m_at);
        int length;
        char32_t code;
        char32_t least;
        // least is the smallest code that needs this length; a smaller result is an overlong form.
        // E0 80 80 decodes to 0, below 0x800, and is refused.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, code = lead & 0x1F, least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, code = lead & 0x0F, least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, code = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (m_end - m_at < length)
            return false;
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(m_at[i]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits. For E2 82 AC the code goes 0x2, 0x82, 0x20AC, the
            // euro sign.
            code = (code << 6) | (next & 0x3F);
        }
        const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
        // The mask finds the last two codes of every plane, such as U+FFFE and U+1FFFF.
        const bool noncharacter = (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
        if (code < least || code > 0x10FFFF || surrogate || noncharacter)
            return false;
        m_at += length;
        return true;
    }

    const char* m_at;
    const char* const m_end;
    int m_depth = 0;
};

} // namespace

bool JsonMemberScan::isPlainObject(QByteArrayView text)
{
    return PlainJsonCheck(text.data(), text.data() + text.size()).isOneObject();
}

// Walks the top level of the object once; nested values are skipped whole, so their keys cannot
// match. For {"type":"ping","index":3} the views become "ping" with its quotes and 3. A member
// that is absent keeps its view as it was, and a repeated key leaves the last value. On false,
// some views may already have been set.
bool JsonMemberScan::find(QByteArrayView object, std::initializer_list<Member> members)
{
    const char* const end = object.data() + object.size();
    const char* at = skipSpace(object.data(), end);
    if (at == end || *at != '{')
        return false;
    at = skipSpace(at + 1, end);
    if (at != end && *at == '}')
        return true;
    while (at != end && *at == '"') {
        const char* keyEnd = closingQuote(at, end);
        const QByteArrayView key(at + 1, keyEnd - at - 1);
        at = keyEnd == end ? end : skipSpace(keyEnd + 1, end);
        // Keys are short: plain loops beat the library's calls here and below.
        if (at == end || *at != ':' || std::find(key.begin(), key.end(), '\\') != key.end())
            return false;
        at = skipSpace(at + 1, end);
        if (at == end)
            return false;
        const char* const valueStart = at;
        at = valueEnd(at, end);
        for (const Member& member : members) {
            if (std::equal(key.begin(), key.end(), member.key.begin(), member.key.end()))
                *member.value = QByteArrayView(valueStart, at - valueStart);
        }
        at = skipSpace(at, end);
        if (at == end)
            return false;
        if (*at == '}')
            return true;
        if (*at != ',')
            return false;
        // The loop condition demands a quote after the comma, so a trailing comma ends in false.
        at = skipSpace(at + 1, end);
    }
    return false;
}

bool JsonMemberScan::isPlainString(QByteArrayView value)
{
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    return value.size() >= 2 && isString(value) && value.endsWith('"') && !value.contains('\\');
}

QString JsonMemberScan::string(QByteArrayView value)
{
    const QByteArrayView text = unquoted(value);
    // Without escapes the bytes are already the text, which saves the copy below.
    if (!text.contains('\\'))
        return QString::fromUtf8(text);
    QByteArray unescaped;
    unescaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            unescaped += text[i];
            continue;
        }
        // A plain object's escapes are the one-letter ones, each standing for one ASCII character.
        switch (const char escaped = text[++i]) {
        case 'b':
            unescaped += '\b';
            break;
        case 'f':
            unescaped += '\f';
            break;
        case 'n':
            unescaped += '\n';
            break;
        case 'r':
            unescaped += '\r';
            break;
        case 't':
            unescaped += '\t';
            break;
        default:
            // The remaining escapes, for the quote, the backslash and the slash, stand for
            // themselves.
            unescaped += escaped;
        }
    }
    // Decoding waits until all bytes are in place, so a multi-byte character copied byte by byte
    // above is decoded whole.
    return QString::fromUtf8(unescaped);
}

// Only the first digit is tested, which is enough to turn away an absent value, a string, a
// literal or a container. The other characters are taken as digits and the sum is not checked for
// overflow; both rest on the limits in PlainJsonCheck::number. For -42 the number goes 4, 42 and
// is negated at the end.
std::optional<qint64> JsonMemberScan::integer(QByteArrayView value)
{
    const bool negative = value.startsWith('-');
    const QByteArrayView digits = value.sliced(negative ? 1 : 0);
    if (digits.isEmpty() || digits.front() < '0' || digits.front() > '9')
        return std::nullopt;
    qint64 number = 0;
    for (const char digit : digits)
        number = number * 10 + (digit - '0');
    return negative ? -number : number;
}

} // namespace kolvi
