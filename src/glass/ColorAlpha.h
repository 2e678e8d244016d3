#pragma once

#include <QColor>

#include <algorithm>

namespace kolvi {

// color at the given opacity in place of its own, held to 0…1.
inline QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

} // namespace kolvi
