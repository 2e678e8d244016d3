/*
 * Works out where the panel goes. The two current... functions ask the desktop, and both build
 * their entries through one helper that converts frame and work area with the same
 * GlobalCoordinates, so the two rectangles can be compared. The placement functions use only their
 * arguments: each falls through a list of candidate screens until one fits, then computes an
 * origin on it.
 */
#include "overlay/panels/TextInputPanelPlacement.h"

#include "platform/geometry/GlobalCoordinates.h"
#include "ui/FloatingPlacement.h"
#include "ui/ScreenLocator.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace kolvi {

namespace {

TextInputPanelPlacement::Screen placementScreen(const QScreen* screen, const GlobalCoordinates& coordinates)
{
    return {coordinates.frameOf(screen), coordinates.fromQt(QRectF(FloatingPlacement::of(screen).workArea))};
}

std::optional<TextInputPanelPlacement::Screen> firstHolding(const QList<TextInputPanelPlacement::Screen>& screens,
                                                            const QPointF& point)
{
    for (const auto& screen : screens) {
        if (GlobalCoordinates::contains(screen.frame, point))
            return screen;
    }
    return std::nullopt;
}

} // namespace

QList<TextInputPanelPlacement::Screen> TextInputPanelPlacement::currentScreens()
{
    const GlobalCoordinates coordinates = GlobalCoordinates::current();
    QList<Screen> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(placementScreen(screen, coordinates));
    return screens;
}

std::optional<TextInputPanelPlacement::Screen> TextInputPanelPlacement::currentMainScreen()
{
    const QScreen* screen = ScreenLocator::mainScreen();
    if (!screen)
        return std::nullopt;
    return placementScreen(screen, GlobalCoordinates::current());
}

std::optional<QPointF> TextInputPanelPlacement::defaultOrigin(const QSizeF& panelSize, const QPointF& mouse,
                                                              const QList<Screen>& screens,
                                                              const std::optional<Screen>& mainScreen)
{
    std::optional<Screen> screen = firstHolding(screens, mouse);
    if (!screen)
        screen = mainScreen;
    // Reached when the mouse is on no listed screen and there is no main one.
    if (!screen && !screens.isEmpty())
        screen = screens.first();
    if (!screen)
        return std::nullopt;
    const QRectF frame = screen->frame;
    // The panel's height plays no part: on a frame at 0, 0 of 1920 by 1080, a panel 400 wide gets
    // x = 760 and y = 669.6.
    return QPointF(frame.x() + (frame.width() - panelSize.width()) * 0.5, frame.y() + frame.height() * 0.62);
}

QPointF TextInputPanelPlacement::pulledOntoScreen(const QRectF& panelFrame, const QPointF& mouse,
                                                  const QList<Screen>& screens, const std::optional<Screen>& mainScreen)
{
    std::optional<Screen> screen;
    for (const auto& candidate : screens) {
        // The first overlapping screen in list order wins, even if a later one holds more of the
        // panel.
        if (candidate.frame.intersects(panelFrame)) {
            screen = candidate;
            break;
        }
    }
    if (!screen)
        screen = firstHolding(screens, mouse);
    if (!screen)
        screen = mainScreen;
    if (!screen)
        return panelFrame.topLeft();
    const QRectF visible = screen->visibleFrame;
    // The upper bound is applied last, so it wins when the two conflict: an area from 0 to 1000
    // and a panel 1200 wide give x = -200, with the right edge at 1000.
    const qreal x = std::min(std::max(panelFrame.x(), visible.x()), visible.x() + visible.width() - panelFrame.width());
    const qreal y =
        std::min(std::max(panelFrame.y(), visible.y()), visible.y() + visible.height() - panelFrame.height());
    return {x, y};
}

} // namespace kolvi
