#pragma once

class QScreen;

namespace kolvi {

// Which screen "main" and "under the mouse" mean for placing windows.
class ScreenLocator {
public:
    // The screen of the focused window, else the primary screen; null without screens.
    static QScreen* mainScreen();
    // The first screen whose geometry holds the mouse, else the main screen, else the first one.
    static QScreen* screenUnderMouse();
};

} // namespace kolvi
