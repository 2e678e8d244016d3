#pragma once

#include <QColor>
#include <QStringView>

namespace kolvi {

// Colours written as hexadecimal text ("#2563eb"). Never fails: the text is trimmed, every "#" is
// dropped, a hexadecimal number is read from the start (an optional "0x" accepted, reading stops at
// the first non-digit) and its lowest 24 bits are RRGGBB. Nothing readable gives black.
class HexColor {
public:
    static QColor fromHex(QStringView text);
};

} // namespace kolvi
