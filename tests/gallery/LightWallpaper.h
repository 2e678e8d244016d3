#pragma once

#include <QImage>

struct _XDisplay;

namespace kolvi::test {

// A light desktop picture with a pattern, published on the root window as desktop programs do (the
// window's background and the _XROOTPMAP_ID property a compositor and the program's glass read), for
// as long as this lives. A hole in a window shows there as the pattern, a label meant for a dark
// desktop as a pale smudge.
class LightWallpaper {
public:
    LightWallpaper();
    ~LightWallpaper();
    LightWallpaper(const LightWallpaper&) = delete;
    LightWallpaper& operator=(const LightWallpaper&) = delete;

    // Whether the picture is on the desktop.
    bool isShown() const { return m_pixmap != 0; }
    // Publishes the picture again, for a compositor that started while it was first published and
    // so never heard of it.
    void announce();

    // The picture for a desktop of size: pale squares of two tints with a fine grid and dots.
    static QImage picture(QSize size);

private:
    _XDisplay* m_display;
    unsigned long m_pixmap = 0;
};

} // namespace kolvi::test
