#include "overlay/panels/YorbLassoPanel.h"

#include "platform/x11/X11WindowShape.h"

#include <QScreen>
#include <QWindow>

namespace kolvi {

YorbLassoPanel::YorbLassoPanel(bool composited, QWidget* parent)
    : OwnWindow(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
                    | Qt::NoDropShadowWindowHint,
                parent)
    , m_composited(composited)
{
    setObjectName(QStringLiteral("RegionFocusLasso"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
}

void YorbLassoPanel::showOnScreen(QScreen* screen)
{
    winId(); // the native window exists before it is shaped or placed
    windowHandle()->setScreen(screen);
    setGeometry(screen->geometry());
    if (!m_composited)
        applyShape(QRegion()); // nothing drawn yet: nothing of the window may show
    show();
    raise();
    activateWindow();
}

void YorbLassoPanel::applyShape(const QRegion& region)
{
    if (!m_composited)
        X11WindowShape::setBoundingRegion(windowHandle(), region);
}

} // namespace kolvi
