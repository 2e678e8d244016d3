#include "ui/OwnWindow.h"

#include "platform/x11/X11WindowWorkspaces.h"

#include <QEvent>

namespace kolvi {

OwnWindow::OwnWindow(Qt::WindowFlags flags, QWidget* parent)
    : QWidget(parent, flags | Qt::Window)
{
}

OwnWindow::~OwnWindow() = default;

bool OwnWindow::event(QEvent* event)
{
    // Sent before the window is mapped, each time it is shown.
    if (event->type() == QEvent::Show && m_onEveryWorkspace)
        X11WindowWorkspaces::showOnEveryWorkspace(windowHandle());
    return QWidget::event(event);
}

OwnWindow* OwnWindow::clickThroughPanel(const QString& objectName)
{
    auto* panel = new OwnWindow(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus
                                | Qt::NoDropShadowWindowHint);
    panel->setObjectName(objectName);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel->setOnEveryWorkspace();
    return panel;
}

} // namespace kolvi
