/*
 * Turns the desktop picture into five colours and a lightness reading without holding up the main
 * thread. The source gives a reader on the main thread; a worker runs it, crops the picture to the
 * main screen for the colours, and measures lightness over the whole picture. The watcher's
 * finished signal then brings the result to takeSample through the event loop. One sampling is
 * followed at a time: a request during a running one only sets a flag, and takeSample drops that
 * result and starts over.
 */
#include "glass/KolviWallpaperTint.h"

#include "glass/DesktopWallpaperSource.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QtConcurrent/QtConcurrentRun>

#include <cstring>

namespace kolvi {

// Call it only while the application object exists: that object becomes the parent, and the static
// pointer is not renewed once the parent has deleted the tint.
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
    connect(&m_sampling, &QFutureWatcher<Sample>::finished, this, &KolviWallpaperTint::takeSample);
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
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect mainScreen = screen ? screen->geometry() : QRect();
    m_resultPending = true;
    // The lambda takes copies of the reader and the screen rectangle and no pointer to this, so it
    // may outlive the object. The screen is asked for beforehand because QScreen belongs to the
    // main thread.
    m_sampling.setFuture(QtConcurrent::run([read = m_source->reader(), mainScreen] {
        const WallpaperSource::Picture picture = read();
        return Sample{renderWallpaperStrip(mainScreenPart(picture, mainScreen)),
                      DesktopLightness(picture.image, picture.area)};
    }));
}

QImage KolviWallpaperTint::mainScreenPart(const WallpaperSource::Picture& picture, const QRect& mainScreen)
{
    if (picture.image.isNull() || picture.area.isEmpty())
        return picture.image;
    // Pixels per point, taken from the width and used for the height too. An image 7680 wide over
    // an area 3840 wide gives 2, so a 1920-wide screen at x 1920 starts at pixel 3840.
    const qreal scale = picture.image.width() / qreal(picture.area.width());
    const QRectF inPicture(QPointF(mainScreen.topLeft() - picture.area.topLeft()) * scale,
                           QSizeF(mainScreen.size()) * scale);
    // Rounding outwards can reach a pixel past the image, so the overlap with it is taken; no
    // overlap leaves the whole picture.
    const QRect part = inPicture.toAlignedRect() & picture.image.rect();
    return part.isEmpty() ? picture.image : picture.image.copy(part);
}

void KolviWallpaperTint::takeSample()
{
    m_resultPending = false;
    if (m_sampleAgain) {
        m_sampleAgain = false;
        sampleWallpaperColors();
        return;
    }
    const Sample sample = m_sampling.result();
    // Listeners to this first signal still see the previous colours, which are replaced only
    // afterwards.
    if (sample.lightness != m_lightness) {
        m_lightness = sample.lightness;
        emit lightnessChanged();
    }
    if (sample.colors != m_sampledColors) {
        m_sampledColors = sample.colors;
        emit sampledColorsChanged();
    }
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
    // The copy below takes exactly 20 bytes, five pixels of four, so a failed scaling must stop
    // here.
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
        // This format keeps its bytes in red, green, blue, alpha order on every machine.
        colors.append(QColor::fromRgbF(pixel[0] / 255.0f, pixel[1] / 255.0f, pixel[2] / 255.0f, 1));
    }
    return colors;
}

} // namespace kolvi
