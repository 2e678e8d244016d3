#include "app/KeyablePanel.h"

namespace kolvi {

KeyablePanel::KeyablePanel(bool inTaskbar, QWidget* parent)
    : OwnWindow((inTaskbar ? Qt::Window : Qt::Tool) | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                    | Qt::NoDropShadowWindowHint,
                parent)
{
    setObjectName(QStringLiteral("KolviPanel"));
    setWindowTitle(QStringLiteral("Kolvi"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCoversOthers();
}

bool KeyablePanel::isInTaskbar() const
{
    return windowType() == Qt::Window;
}

void KeyablePanel::setInTaskbar(bool inTaskbar)
{
    if (inTaskbar == isInTaskbar())
        return;
    const bool shown = isVisible();
    const bool active = isActiveWindow();
    // X11 takes a window's type only when it is mapped: the new type hides the window, which is
    // then mapped again as it was.
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | (inTaskbar ? Qt::Window : Qt::Tool));
    if (shown)
        show();
    if (active)
        activateWindow();
}

void KeyablePanel::makeKeyAndOrderFront()
{
    show();
    raise();
    activateWindow();
}

} // namespace kolvi
