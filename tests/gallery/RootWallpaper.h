#pragma once

#include <QImage>

struct _XDisplay;

namespace kolvi::test {

// A desktop picture published on the root window as desktop programs do (the window's background
// and the _XROOTPMAP_ID property a compositor and the program's glass read), for as long as this
// lives.
class RootWallpaper {
public:
    // picture covers the whole root window.
    explicit RootWallpaper(const QImage& picture);
    ~RootWallpaper();
    RootWallpaper(const RootWallpaper&) = delete;
    RootWallpaper& operator=(const RootWallpaper&) = delete;

    // Whether the picture is on the desktop.
    bool isShown() const { return m_pixmap != 0; }
    // Publishes the picture again, for a compositor that started while it was first published and
    // so never heard of it.
    void announce();

    // A light picture for a desktop of size, with a pattern: pale squares of two tints with a fine
    // grid and dots. A hole in a window shows there as the pattern, a label meant for a dark
    // desktop as a pale smudge.
    static QImage light(QSize size);
    // A dark picture for a desktop of size: a night sky of deep blues with soft, faint glows.
    static QImage dark(QSize size);

private:
    _XDisplay* m_display;
    unsigned long m_pixmap = 0;
};

} // namespace kolvi::test
