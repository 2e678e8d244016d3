#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

namespace kolvi {

// Where the typed-request panel goes. Every frame and point is in global screen coordinates
// (origin at the bottom left of the primary screen, y up); an origin is a frame's bottom-left corner.
class TextInputPanelPlacement {
public:
    struct Screen {
        QRectF frame;
        QRectF visibleFrame; // without the desktop's panels and docks
    };

    // The screens as they are now, in the system's order, and the main one.
    static QList<Screen> currentScreens();
    static std::optional<Screen> currentMainScreen();

    // Centred horizontally on the screen under the mouse (else the main one, else the first), with
    // its bottom edge at 62 % of that screen's height; none without screens.
    static std::optional<QPointF> defaultOrigin(const QSizeF& panelSize, const QPointF& mouse,
                                                const QList<Screen>& screens, const std::optional<Screen>& mainScreen);
    // The origin that brings the frame inside the visible frame of the screen it overlaps (else the
    // one under the mouse, else the main one); the frame's own origin when there is no screen. When
    // the panel is larger than that area, its top and right edges win.
    static QPointF pulledOntoScreen(const QRectF& panelFrame, const QPointF& mouse, const QList<Screen>& screens,
                                    const std::optional<Screen>& mainScreen);
};

} // namespace kolvi
