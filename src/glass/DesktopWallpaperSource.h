#pragma once

#include "glass/WallpaperSource.h"

namespace kolvi {

class DesktopPictureSetting;
class X11RootPixmap;

// The desktop picture: the pixmap published on the root window, over every screen, else the
// picture named in the desktop's settings, else the plain colours they name instead.
class DesktopWallpaperSource : public WallpaperSource {
    Q_OBJECT
public:
    explicit DesktopWallpaperSource(QObject* parent = nullptr);

    Reader reader() const override;

private:
    X11RootPixmap* m_rootPixmap;
    DesktopPictureSetting* m_setting;
};

} // namespace kolvi
