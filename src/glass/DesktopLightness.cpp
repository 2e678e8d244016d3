#include "glass/DesktopLightness.h"

#include <algorithm>
#include <cmath>

namespace kolvi {

namespace {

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
    const double grey = luminance <= 0.0031308 ? luminance * 12.92 : 1.055 * std::pow(luminance, 1 / 2.4) - 0.055;
    return std::clamp(int(std::lround(grey * 255)), 0, 255);
}

} // namespace

DesktopLightness::DesktopLightness(const QImage& picture, const QRect& area) : m_area(area)
{
    if (picture.isNull())
        return;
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

qreal DesktopLightness::lightestIn(const QRect& area) const
{
    if (m_tones.isNull())
        return 1;
    QRect cells = m_tones.rect();
    if (!m_area.isEmpty()) {
        const QRect behind = area & m_area;
        if (behind.isEmpty())
            return 1;
        const qreal across = m_tones.width() / qreal(m_area.width());
        const qreal down = m_tones.height() / qreal(m_area.height());
        const QPoint from = behind.topLeft() - m_area.topLeft();
        const QPoint to = behind.bottomRight() - m_area.topLeft() + QPoint(1, 1);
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

} // namespace kolvi
