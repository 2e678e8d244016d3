#include "ui/OwnWindow.h"

#include "platform/x11/X11WindowWorkspaces.h"

#include <QEvent>

namespace kolvi {

namespace {

// Touched on the GUI thread only, as every widget is.
QList<OwnWindow*>& registry()
{
    static QList<OwnWindow*> windows;
    return windows;
}

} // namespace

OwnWindow::OwnWindow(Qt::WindowFlags flags, QWidget* parent)
    : QWidget(parent, flags | Qt::Window)
{
    registry().append(this);
}

OwnWindow::~OwnWindow()
{
    registry().removeOne(this);
}

bool OwnWindow::event(QEvent* event)
{
    // Sent before the window is mapped, each time it is shown.
    if (event->type() == QEvent::Show && m_onEveryWorkspace)
        X11WindowWorkspaces::showOnEveryWorkspace(windowHandle());
    return QWidget::event(event);
}

const QList<OwnWindow*>& OwnWindow::all()
{
    return registry();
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
