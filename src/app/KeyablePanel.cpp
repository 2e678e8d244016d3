#include "app/KeyablePanel.h"

#include <QEvent>

namespace kolvi {

KeyablePanel::KeyablePanel(bool inTaskbar, QWidget* parent)
    : OwnWindow((inTaskbar ? Qt::Window : Qt::Tool) | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                    | Qt::NoDropShadowWindowHint,
                parent)
{
    setObjectName(QStringLiteral("KolviPanel"));
    setWindowTitle(QStringLiteral("Kolvi"));
    setAttribute(Qt::WA_TranslucentBackground);
}

void KeyablePanel::makeKeyAndOrderFront()
{
    show();
    raise();
    activateWindow();
}

void KeyablePanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        emit deactivated();
}

} // namespace kolvi
