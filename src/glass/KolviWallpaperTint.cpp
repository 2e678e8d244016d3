#include "glass/KolviWallpaperTint.h"

#include "glass/DesktopWallpaperSource.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

#include <cstring>

namespace kolvi {

KolviWallpaperTint& KolviWallpaperTint::shared()
{
    // Goes with the application, whose event loop delivers the samplings.
    static KolviWallpaperTint* tint = new KolviWallpaperTint(std::make_unique<DesktopWallpaperSource>(), qApp);
    return *tint;
}

KolviWallpaperTint::KolviWallpaperTint(std::unique_ptr<WallpaperSource> source, QObject* parent)
    : QObject(parent)
    , m_source(std::move(source))
{
    connect(&m_sampling, &QFutureWatcher<QList<QColor>>::finished, this, &KolviWallpaperTint::takeSample);
    sampleWallpaperColors();
    connect(m_source.get(), &WallpaperSource::changed, this, &KolviWallpaperTint::sampleWallpaperColors);
}

KolviWallpaperTint::~KolviWallpaperTint()
{
    // A sampling under way finishes on its own; it holds nothing of this object.
    m_sampling.disconnect(this);
}

void KolviWallpaperTint::sampleWallpaperColors()
{
    if (m_sampling.isRunning()) {
        m_sampleAgain = true;
        return;
    }
    m_sampling.setFuture(QtConcurrent::run([read = m_source->reader()] { return renderWallpaperStrip(read()); }));
}

void KolviWallpaperTint::takeSample()
{
    if (m_sampleAgain) {
        m_sampleAgain = false;
        sampleWallpaperColors();
        return;
    }
    const QList<QColor> colors = m_sampling.result();
    if (colors == m_sampledColors)
        return;
    m_sampledColors = colors;
    emit sampledColorsChanged();
}

QList<QColor> KolviWallpaperTint::renderWallpaperStrip(const QImage& image)
{
    if (image.isNull())
        return {};
    // Smooth scaling averages every source pixel into the one it shrinks to; in premultiplied form
    // transparent parts weigh in as dark.
    const QImage strip = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied)
                             .scaled(stripWidth, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (strip.width() != stripWidth || strip.height() != 1)
        return {};
    StripPixels pixels{};
    std::memcpy(pixels.data(), strip.constScanLine(0), pixels.size());
    return colorsFromPixels(pixels);
}

QList<QColor> KolviWallpaperTint::colorsFromPixels(const StripPixels& pixels)
{
    QList<QColor> colors;
    for (int i = 0; i < stripWidth; ++i) {
        const uchar* pixel = pixels.data() + static_cast<std::size_t>(i) * 4;
        colors.append(QColor::fromRgbF(pixel[0] / 255.0f, pixel[1] / 255.0f, pixel[2] / 255.0f, 1));
    }
    return colors;
}

} // namespace kolvi
