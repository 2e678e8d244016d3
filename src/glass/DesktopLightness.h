#pragma once

#include <QImage>
#include <QRect>

namespace kolvi {

// How light the desktop is where, for the glass over it: a picture of it shrunk to blocks a few
// points across, each the tone of its average colour (the grey of the same luminance, 0 black to 1
// white). Where the picture's place on the desktop is not known, its lightest block stands for
// every place; where there is no picture to read, the desktop may be any colour, white too.
class DesktopLightness {
public:
    // How many points of the picture, each way, make one block.
    static constexpr int block = 8;

    DesktopLightness() = default;
    // picture lies over area of the desktop (the toolkit's global coordinates); an empty area for a
    // picture the desktop lays over its screens as it sees fit.
    DesktopLightness(const QImage& picture, const QRect& area);

    // The tone of the lightest block of the picture behind area; 1 where any of area lies where no
    // picture is known to.
    qreal lightestIn(const QRect& area) const;

    // How light area is with cover laid over this desktop: cover pictures area (at any number of
    // pixels a point), premultiplied, transparent where the desktop shows through it. Under a
    // block of cover that is partly transparent, the lightest of this desktop there counts.
    DesktopLightness covered(const QImage& cover, const QRect& area) const;

    bool operator==(const DesktopLightness& other) const = default;

private:
    // The part of the desktop that cells of the tones stand for.
    QRect areaOf(const QRect& cells) const;

    QImage m_tones;
    QRect m_area;
};

} // namespace kolvi
