#pragma once

#include <QRegion>

class QWidget;
class QWindow;

namespace kolvi {

// Limits what of a window the X server shows (its bounding shape) to a region, in the window's
// device-independent coordinates; an empty region shows nothing. A window without a compositing
// manager behind it has no transparency of its own, so this is what lets the desktop show through.
// Does nothing off X11.
//
// A window can be held out of sight (an empty shape) while the screen is grabbed: every shape or
// mask the program sets meanwhile is kept aside and put in place when the hold ends, so a window
// that repaints, resizes or reshapes itself during the grab still shows nothing.
class X11WindowShape {
public:
    static void setBoundingRegion(QWindow* window, const QRegion& region);
    // How the program's windows set their widget mask; an empty region clears it.
    static void setWidgetMask(QWidget* window, const QRegion& region);

    // Gives the window an empty shape until release(); false when the session can't shape windows.
    static bool holdEmpty(QWindow* window);
    // Puts back the shape the window had, or the one it was given while held.
    static void release(QWindow* window);
};

} // namespace kolvi
