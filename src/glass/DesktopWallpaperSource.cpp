#include "glass/DesktopWallpaperSource.h"

#include "platform/x11/DesktopPictureSetting.h"
#include "platform/x11/X11RootPixmap.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace kolvi {

namespace {

// A desktop of plain colours, shaded from the first to the last the way they run, fine enough that
// its lightest end reads as nearly that colour; null for none that can be read.
QImage plainPicture(const DesktopColours& plain)
{
    constexpr int steps = 256;
    const qsizetype count = plain.colours.size();
    if (count == 0)
        return {};
    const QSize size = count == 1 ? QSize(1, 1) : plain.shading == Qt::Horizontal ? QSize(steps, 1) : QSize(1, steps);
    QLinearGradient shading(QPointF(0, 0), QPointF(size.width(), size.height()) - QPointF(1, 1));
    for (qsizetype i = 0; i < count; ++i) {
        const QColor colour = QColor::fromString(plain.colours[i]);
        if (!colour.isValid())
            return {};
        shading.setColorAt(count == 1 ? 0 : qreal(i) / qreal(count - 1), colour);
    }
    QImage picture(size, QImage::Format_RGB32);
    QPainter(&picture).fillRect(picture.rect(), shading);
    return picture;
}

} // namespace

DesktopWallpaperSource::DesktopWallpaperSource(QObject* parent)
    : WallpaperSource(parent)
    , m_rootPixmap(new X11RootPixmap(this))
    , m_setting(new DesktopPictureSetting(DesktopSettingsLibrary::shared(), this))
{
    connect(m_rootPixmap, &X11RootPixmap::pictureChanged, this, &WallpaperSource::changed);
    connect(m_rootPixmap, &X11RootPixmap::workspaceChanged, this, &WallpaperSource::changed);
    connect(m_setting, &DesktopPictureSetting::changed, this, &WallpaperSource::changed);
}

WallpaperSource::Reader DesktopWallpaperSource::reader() const
{
    const bool onX11 = QGuiApplication::platformName() == QLatin1String("xcb");
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1;
    return [onX11, ratio, picturePath = m_setting->picturePath(), colours = m_setting->plainColours()]() -> Picture {
        if (onX11) {
            // The whole root window, in its pixels from its top left corner.
            if (QImage published = X11RootPixmap::read(QRect()); !published.isNull()) {
                const QSize size = (QSizeF(published.size()) / ratio).toSize();
                return {published, QRect(QPoint(0, 0), size)};
            }
        }
        if (picturePath.isEmpty())
            return {plainPicture(colours), QRect()};
        QImageReader file(picturePath);
        file.setAutoTransform(true);
        return {file.read(), QRect()};
    };
}

} // namespace kolvi
