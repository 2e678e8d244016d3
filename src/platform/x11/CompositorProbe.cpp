#include "platform/x11/CompositorProbe.h"

#include "platform/x11/X11Connection.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace kolvi {

CompositorProbe& CompositorProbe::shared()
{
    // Goes with the application, whose event loop delivers the selection's changes.
    static CompositorProbe* probe = new CompositorProbe(qApp);
    return *probe;
}

bool CompositorProbe::isCompositing()
{
    return shared().compositing();
}

CompositorProbe::CompositorProbe(QObject* parent) : QObject(parent)
{
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb")) {
        // Other window systems composite by design; the offscreen one shows nothing below a window.
        m_compositing = platform != QLatin1String("offscreen");
        return;
    }
    m_connection = std::make_unique<X11Connection>([this](XEvent& event) {
        if (event.type == m_fixesEventBase + XFixesSelectionNotify)
            readOwner();
    });
    if (m_connection->isOpen())
        watchSelection();
}

CompositorProbe::~CompositorProbe() = default;

void CompositorProbe::watchSelection()
{
    Display* display = m_connection->display();
    int errorBase = 0;
    if (!XFixesQueryExtension(display, &m_fixesEventBase, &errorBase))
        return;
    // A compositing manager owns the selection _NET_WM_CM_S<screen> of the screen it composites.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    m_selection = XInternAtom(display, name.constData(), False);
    // Watched before it is read, so no change falls between the two.
    XFixesSelectSelectionInput(display, DefaultRootWindow(display), m_selection,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask
                                   | XFixesSelectionClientCloseNotifyMask);
    readOwner();
    m_connection->dispatchPending();
}

void CompositorProbe::readOwner()
{
    const bool compositing = XGetSelectionOwner(m_connection->display(), m_selection) != None;
    if (compositing == m_compositing)
        return;
    m_compositing = compositing;
    emit compositingChanged(compositing);
}

} // namespace kolvi
