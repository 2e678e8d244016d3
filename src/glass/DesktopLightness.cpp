/*
 * Reduces a picture to a small grid of grey tones and finds the lightest cell behind a rectangle.
 * The constructor makes the grid from a picture; covered() makes another by laying a cover over
 * the tones of this one, and its result answers through lightestIn() in the same way. Whatever
 * isn't known counts as white.
 */
#include "glass/DesktopLightness.h"

#include <algorithm>
#include <cmath>

namespace kolvi {

namespace {

// Undoes the sRGB curve, since the luminance weights in tone() hold only for linear light.
double linear(int component)
{
    const double value = component / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// The grey of the colour's luminance, 0 to 255.
int tone(QRgb colour)
{
    const double luminance =
        0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
    // Applies the sRGB curve again: pure green has luminance 0.7152 and becomes grey 220, not 182.
    const double grey = luminance <= 0.0031308 ? luminance * 12.92 : 1.055 * std::pow(luminance, 1 / 2.4) - 0.055;
    return std::clamp(int(std::lround(grey * 255)), 0, 255);
}

} // namespace

DesktopLightness::DesktopLightness(const QImage& picture, const QRect& area) : m_area(area)
{
    if (picture.isNull())
        return;
    // Rounded up, so a width of 20 gives 3 blocks and even the smallest picture gives one.
    const QSize blocks((picture.width() + block - 1) / block, (picture.height() + block - 1) / block);
    // Smooth shrinking averages each block; a picture's transparency is not the desktop's.
    const QImage shrunk =
        picture.convertToFormat(QImage::Format_RGB32).scaled(blocks, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_tones = QImage(shrunk.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < shrunk.height(); ++y) {
        const auto* colours = reinterpret_cast<const QRgb*>(shrunk.constScanLine(y));
        uchar* tones = m_tones.scanLine(y);
        for (int x = 0; x < shrunk.width(); ++x)
            tones[x] = uchar(tone(colours[x]));
    }
}

DesktopLightness DesktopLightness::covered(const QImage& cover, const QRect& area) const
{
    DesktopLightness lightness;
    // The default object has no tones, so it reads as 1 everywhere.
    if (area.isEmpty())
        return lightness;
    const QSize blocks((area.width() + block - 1) / block, (area.height() + block - 1) / block);
    // Stays fully transparent for a null cover, which lets the desktop's tones through unchanged.
    QImage shrunk(blocks, QImage::Format_ARGB32_Premultiplied);
    shrunk.fill(Qt::transparent);
    if (!cover.isNull())
        shrunk = cover.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                     .scaled(blocks, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Area and grid size must both be set before the loop, because areaOf() works from them.
    lightness.m_area = area;
    lightness.m_tones = QImage(blocks, QImage::Format_Grayscale8);
    for (int y = 0; y < blocks.height(); ++y) {
        const auto* colours = reinterpret_cast<const QRgb*>(shrunk.constScanLine(y));
        uchar* tones = lightness.m_tones.scanLine(y);
        for (int x = 0; x < blocks.width(); ++x) {
            const QRgb over = colours[x];
            // What the cover lets through of the desktop, as the grey of its tone there.
            const double through = (255 - qAlpha(over)) * lightestIn(lightness.areaOf(QRect(x, y, 1, 1)));
            // Components are premultiplied, so the desktop's share is simply added. Black at alpha
            // 128 over white gives 0 + 127 = 127; the cap catches sums that pass 255.
            const auto shown = [&](int component) { return std::min(255, int(std::lround(component + through))); };
            tones[x] = uchar(tone(qRgb(shown(qRed(over)), shown(qGreen(over)), shown(qBlue(over)))));
        }
    }
    return lightness;
}

qreal DesktopLightness::lightestIn(const QRect& area) const
{
    if (m_tones.isNull())
        return 1;
    QRect cells = m_tones.rect();
    // With an empty m_area the cells stay the whole grid, so the overall lightest counts.
    if (!m_area.isEmpty()) {
        if (!m_area.contains(area))
            return 1;
        const qreal across = m_tones.width() / qreal(m_area.width());
        const qreal down = m_tones.height() / qreal(m_area.height());
        const QPoint from = area.topLeft() - m_area.topLeft();
        // QRect's bottom right is inclusive; adding 1 gives the outer edge for rounding up. With
        // 10 cells over 80 points, points 10 to 25 give 1.25 and 3.25, so cells 1 to 3: each cell
        // touched counts.
        const QPoint to = area.bottomRight() - m_area.topLeft() + QPoint(1, 1);
        cells = QRect(QPoint(int(std::floor(from.x() * across)), int(std::floor(from.y() * down))),
                      QPoint(int(std::ceil(to.x() * across)) - 1, int(std::ceil(to.y() * down)) - 1))
            & m_tones.rect();
    }
    int lightest = 0;
    for (int y = cells.top(); y <= cells.bottom(); ++y) {
        const uchar* tones = m_tones.constScanLine(y);
        lightest = std::max(lightest, int(*std::max_element(tones + cells.left(), tones + cells.right() + 1)));
    }
    return lightest / 255.0;
}

// Rounds outwards, so neighbours can share points: with 3 cells over 20 points, the first covers 0
// to 6 and the second 6 to 13.
QRect DesktopLightness::areaOf(const QRect& cells) const
{
    const qreal across = m_area.width() / qreal(m_tones.width());
    const qreal down = m_area.height() / qreal(m_tones.height());
    return QRect(m_area.topLeft() + QPoint(int(std::floor(cells.left() * across)), int(std::floor(cells.top() * down))),
                 m_area.topLeft()
                     + QPoint(int(std::ceil((cells.right() + 1) * across)) - 1,
                              int(std::ceil((cells.bottom() + 1) * down)) - 1));
}

} // namespace kolvi
