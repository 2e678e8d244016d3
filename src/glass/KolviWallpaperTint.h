#pragma once

#include <QColor>
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QObject>

#include <array>
#include <memory>

namespace kolvi {

class WallpaperSource;

// Five colours of the desktop picture, from its left edge to its right, for the panel's glass to
// pick up; sampled again whenever the source says the picture or the workspace changed. The image
// work runs on a worker thread; the newest sampling wins.
class KolviWallpaperTint : public QObject {
    Q_OBJECT
    // Empty, or exactly five opaque colours.
    Q_PROPERTY(QList<QColor> sampledColors READ sampledColors NOTIFY sampledColorsChanged)
public:
    static constexpr int stripWidth = 5;
    using StripPixels = std::array<uchar, static_cast<std::size_t>(stripWidth) * 4>;

    // The desktop's tint, sampling the main screen's picture from first use to the end of the run.
    static KolviWallpaperTint& shared();

    // Samples at once, then on every change the source reports.
    explicit KolviWallpaperTint(std::unique_ptr<WallpaperSource> source, QObject* parent = nullptr);
    ~KolviWallpaperTint() override;

    QList<QColor> sampledColors() const { return m_sampledColors; }
    bool isSampling() const { return m_sampling.isRunning(); }

    // Reads the picture again and replaces sampledColors when done (with an empty list when it
    // can't be read).
    void sampleWallpaperColors();

    // The picture shrunk to 5 × 1 premultiplied pixels, each averaging a fifth of its width over
    // its full height; empty for a null picture.
    static QList<QColor> renderWallpaperStrip(const QImage& image);
    // One opaque colour per pixel, from its red, green and blue bytes; the alpha byte is ignored, so
    // transparent areas come out dark.
    static QList<QColor> colorsFromPixels(const StripPixels& pixels);

signals:
    void sampledColorsChanged();

private:
    void takeSample();

    std::unique_ptr<WallpaperSource> m_source;
    QList<QColor> m_sampledColors;
    // The sampling under way.
    QFutureWatcher<QList<QColor>> m_sampling;
    // A change came while sampling: that sample may already be stale.
    bool m_sampleAgain = false;
};

} // namespace kolvi
