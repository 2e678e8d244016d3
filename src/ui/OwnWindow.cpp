#include "ui/OwnWindow.h"

#include "platform/x11/X11WindowShape.h"
#include "platform/x11/X11WindowWorkspaces.h"
#include "ui/CoveredArea.h"

#include <QEvent>

namespace kolvi {

OwnWindow::OwnWindow(Qt::WindowFlags flags, QWidget* parent) : QWidget(parent, flags | Qt::Window)
{
}

OwnWindow::~OwnWindow()
{
    if (m_coversOthers)
        CoveredArea::shared().setFrame(this, {});
}

void OwnWindow::setGivesWayToCovers()
{
    if (m_givesWay)
        return;
    m_givesWay = true;
    connect(&CoveredArea::shared(), &CoveredArea::regionChanged, this, &OwnWindow::giveWay);
    giveWay();
}

bool OwnWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        // Sent before the window is mapped, each time it is shown.
        if (m_onEveryWorkspace)
            X11WindowWorkspaces::showOnEveryWorkspace(windowHandle());
        [[fallthrough]];
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        reportCover();
        if (m_givesWay)
            giveWay();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void OwnWindow::reportCover()
{
    if (m_coversOthers)
        CoveredArea::shared().setFrame(this, isVisible() ? geometry() : QRect());
}

void OwnWindow::giveWay()
{
    const QRegion covered = CoveredArea::shared().region().translated(-geometry().topLeft()) & rect();
    // Through the shape's hold: a window giving way while the screen is grabbed must stay out of
    // the grab, and take the cut-out it was given meanwhile once it is over.
    X11WindowShape::setWidgetMask(this, covered.isEmpty() ? QRegion() : QRegion(rect()) - covered);
}

OwnWindow* OwnWindow::clickThroughPanel(const QString& objectName)
{
    auto* panel =
        new OwnWindow(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput
                      | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    panel->setObjectName(objectName);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel->setOnEveryWorkspace();
    return panel;
}

} // namespace kolvi
