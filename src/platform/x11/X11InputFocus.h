#pragma once

#include <QtGlobal>

#include <memory>

namespace kolvi {

class X11Connection;

// Which window of the display has the keyboard, and handing it back to a window later: a panel
// that takes the keyboard returns it to the window the user was typing in. Does nothing off X11.
class X11InputFocus {
public:
    X11InputFocus();
    virtual ~X11InputFocus();

    // The active window when a window manager publishes one, else the window with X input focus;
    // 0 when none.
    virtual quint64 focusedWindow();
    // Whether that window is one of this program's, as the display says at the moment: Qt learns
    // that the keyboard went to another program only 0.4 s later.
    bool programHasKeyboard();
    // Asks the window manager to activate window, or focuses it directly where none runs. A window
    // that has gone meanwhile is left alone.
    virtual void focusWindow(quint64 window);

private:
    X11Connection* connection();

    std::unique_ptr<X11Connection> m_connection;
};

} // namespace kolvi
