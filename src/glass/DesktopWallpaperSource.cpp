#include "glass/DesktopWallpaperSource.h"

#include "platform/x11/DesktopPictureSetting.h"
#include "platform/x11/X11RootPixmap.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>

namespace kolvi {

namespace {

// The main screen in root-window pixels.
QRect mainScreenArea()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const qreal ratio = screen->devicePixelRatio();
    const QRect area = screen->geometry();
    return QRect(QPoint(qRound(area.x() * ratio), qRound(area.y() * ratio)),
                 QSize(qRound(area.width() * ratio), qRound(area.height() * ratio)));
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
    return [onX11, area = mainScreenArea(), picturePath = m_setting->picturePath()] {
        if (onX11) {
            if (QImage published = X11RootPixmap::read(area); !published.isNull())
                return published;
        }
        if (picturePath.isEmpty())
            return QImage();
        QImageReader file(picturePath);
        file.setAutoTransform(true);
        return file.read();
    };
}

} // namespace kolvi
