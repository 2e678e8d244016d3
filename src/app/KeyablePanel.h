#pragma once

#include "ui/OwnWindow.h"

namespace kolvi {

// The floating panel window: frameless, above ordinary windows, transparent around what its
// content draws, and able to take keyboard focus so its fields receive typing.
class KeyablePanel : public OwnWindow {
    Q_OBJECT
public:
    // inTaskbar: listed in the taskbar like an ordinary window, else a tool window beside the tray.
    explicit KeyablePanel(bool inTaskbar, QWidget* parent = nullptr);

    bool isInTaskbar() const;
    // Takes the window into the taskbar or out of it; a shown panel stays shown and keeps the keyboard.
    void setInTaskbar(bool inTaskbar);

    // Shows, raises and gives it the keyboard.
    void makeKeyAndOrderFront();
};

} // namespace kolvi
