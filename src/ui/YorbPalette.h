#pragma once

#include <QColor>

namespace kolvi {

// The fixed colours the views share. Each is made once, on first use.
class YorbPalette {
public:
    static const QColor& white();
    static const QColor& skyBlue();
    static const QColor& blue();
    static const QColor& royalBlue();
    static const QColor& accent(); // royalBlue: primary buttons and their glow
    static const QColor& accentLight(); // blue: secondary actions
    static const QColor& coral();
    static const QColor& mint();
    static const QColor& amber();
    static const QColor& brightBlue();
    static const QColor& violet();
    static const QColor& pink();
    // The desktop's standard orange: something waits for the user's answer.
    static const QColor& orange();
};

} // namespace kolvi
