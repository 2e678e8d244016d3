#include "glass/DesktopWallpaperSource.h"

#include "platform/x11/DesktopPictureSetting.h"
#include "platform/x11/X11RootPixmap.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>

namespace kolvi {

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
    return [onX11, ratio, picturePath = m_setting->picturePath()]() -> Picture {
        if (onX11) {
            // The whole root window, in its pixels from its top left corner.
            if (QImage published = X11RootPixmap::read(QRect()); !published.isNull()) {
                const QSize size = (QSizeF(published.size()) / ratio).toSize();
                return {published, QRect(QPoint(0, 0), size)};
            }
        }
        if (picturePath.isEmpty())
            return {};
        QImageReader file(picturePath);
        file.setAutoTransform(true);
        return {file.read(), QRect()};
    };
}

} // namespace kolvi
