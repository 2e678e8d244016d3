#include "ui/HexColor.h"

#include <QString>
#include <limits>

namespace kolvi {

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Reads a hexadecimal unsigned 64-bit number like a text scanner: leading white space skipped, an
// optional 0x prefix, saturating at the largest value on overflow, 0 when there are no digits.
quint64 scanHex(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const bool prefixed = i + 2 < text.size() && text.at(i) == QLatin1Char('0')
        && (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X')) && hexDigit(text.at(i + 2)) >= 0;
    if (prefixed)
        i += 2;
    quint64 value = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const int digit = hexDigit(text.at(i));
        if (digit < 0)
            break;
        if (value > (std::numeric_limits<quint64>::max() >> 4))
            overflow = true;
        else
            value = value * 16 + quint64(digit);
    }
    return overflow ? std::numeric_limits<quint64>::max() : value;
}

} // namespace

QColor HexColor::fromHex(QStringView text)
{
    QString cleaned = text.toString().trimmed();
    cleaned.remove(QLatin1Char('#'));
    const quint64 value = scanHex(cleaned);
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

} // namespace kolvi
