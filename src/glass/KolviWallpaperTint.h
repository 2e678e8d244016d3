#pragma once

#include "glass/DesktopLightness.h"
#include "glass/WallpaperSource.h"

#include <QColor>
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QObject>

#include <array>
#include <memory>

namespace kolvi {

// Five colours of the main screen's desktop picture, from its left edge to its right, for the
// panel's glass to pick up, and how light the picture is where, for the glass to keep its texts
// readable over it; sampled again whenever the source says the picture or the workspace changed.
// The image work runs on a worker thread; the newest sampling wins.
class KolviWallpaperTint : public QObject {
    Q_OBJECT
    // Empty, or exactly five opaque colours.
    Q_PROPERTY(QList<QColor> sampledColors READ sampledColors NOTIFY sampledColorsChanged)
    Q_PROPERTY(DesktopLightness lightness READ lightness NOTIFY lightnessChanged)
public:
    static constexpr int stripWidth = 5;
    using StripPixels = std::array<uchar, static_cast<std::size_t>(stripWidth) * 4>;

    // The desktop's tint, sampling the main screen's picture from first use to the end of the run.
    static KolviWallpaperTint& shared();

    // Samples at once, then on every change the source reports.
    explicit KolviWallpaperTint(std::unique_ptr<WallpaperSource> source, QObject* parent = nullptr);
    ~KolviWallpaperTint() override;

    QList<QColor> sampledColors() const { return m_sampledColors; }
    DesktopLightness lightness() const { return m_lightness; }
    // Whether a sampling is under way, or done with its result not yet taken.
    bool isSampling() const { return m_sampling.isRunning() || m_resultPending; }

    // Reads the picture again and replaces sampledColors and the lightness when done (with an
    // empty list and no lightness when it can't be read).
    void sampleWallpaperColors();

    // The part of picture that lies under the main screen, at mainScreen (the toolkit's global
    // coordinates); the whole of a picture whose place is not known, or that misses the screen.
    static QImage mainScreenPart(const WallpaperSource::Picture& picture, const QRect& mainScreen);

    // The picture shrunk to 5 × 1 premultiplied pixels, each averaging a fifth of its width over
    // its full height; empty for a null picture.
    static QList<QColor> renderWallpaperStrip(const QImage& image);
    // One opaque colour per pixel, from its red, green and blue bytes; the alpha byte is ignored, so
    // transparent areas come out dark.
    static QList<QColor> colorsFromPixels(const StripPixels& pixels);

signals:
    void sampledColorsChanged();
    void lightnessChanged();

private:
    struct Sample {
        QList<QColor> colors;
        DesktopLightness lightness;
    };

    void takeSample();

    std::unique_ptr<WallpaperSource> m_source;
    QList<QColor> m_sampledColors;
    DesktopLightness m_lightness;
    // The sampling under way.
    QFutureWatcher<Sample> m_sampling;
    // A change came while sampling: that sample may already be stale.
    bool m_sampleAgain = false;
    // The sampling's result is on its way to takeSample, which the event loop has yet to run.
    bool m_resultPending = false;
};

} // namespace kolvi
