#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <cstdlib>

namespace kolvi::test {

inline const QColor desktopColour(200, 220, 180);

// An ordinary window covering a screen, standing in for the desktop and counting the clicks that
// reach it through the program's windows.
class DesktopStandIn : public QWidget {
public:
    explicit DesktopStandIn(QScreen* screen) : QWidget(nullptr, Qt::FramelessWindowHint)
    {
        setGeometry(screen->geometry());
        QPalette palette;
        palette.setColor(QPalette::Window, desktopColour);
        setPalette(palette);
        setAutoFillBackground(true);
    }
    int clicks = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
};

// Whether a screenshot shows the stand-in desktop at point (within a little colour noise).
inline bool showsDesktop(const QImage& image, QPoint point)
{
    const QColor colour = image.pixelColor(point);
    return std::abs(colour.red() - desktopColour.red()) < 8 && std::abs(colour.green() - desktopColour.green()) < 8
        && std::abs(colour.blue() - desktopColour.blue()) < 8;
}

} // namespace kolvi::test
