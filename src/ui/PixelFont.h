#pragma once

#include <QFont>

namespace kolvi {

// The system font at a pixel size, rounded to whole pixels, and a weight.
inline QFont pixelFont(qreal pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    return font;
}

} // namespace kolvi
