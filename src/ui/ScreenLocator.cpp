/*
 * Picks a screen by falling from the most specific choice to the next, ending in null only when
 * there are no screens.
 */
#include "ui/ScreenLocator.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace kolvi {

QScreen* ScreenLocator::mainScreen()
{
    if (QWindow* focus = QGuiApplication::focusWindow(); focus && focus->screen())
        return focus->screen();
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return primary;
    const auto screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.first();
}

QScreen* ScreenLocator::screenUnderMouse()
{
    const QPoint mouse = QCursor::pos();
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(mouse))
            return screen;
    }
    // Screens of different sizes can leave gaps in the desktop's rectangle, so a position may lie
    // on none.
    return mainScreen();
}

} // namespace kolvi
