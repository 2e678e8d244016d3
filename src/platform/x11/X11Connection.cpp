/*
 * Wraps one Xlib connection and feeds its events to a handler from the Qt event loop. The queue is
 * drained when the socket turns readable and again after trapErrors, whose syncs can take events
 * off the socket. With no handler there is no notifier, and events stay queued.
 */
#include "platform/x11/X11Connection.h"

#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace kolvi {

std::unique_ptr<X11Connection> X11Connection::openWithXTest()
{
    auto connection = std::make_unique<X11Connection>();
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!connection->isOpen() || !XTestQueryExtension(connection->display(), &event, &error, &major, &minor))
        return nullptr;
    return connection;
}

namespace {

int g_trappedError = 0;

int recordError(Display*, XErrorEvent* error)
{
    if (g_trappedError == 0)
        g_trappedError = error->error_code;
    return 0;
}

} // namespace

X11Connection::X11Connection(EventHandler onEvent, QObject* parent)
    : QObject(parent)
    , m_display(XOpenDisplay(nullptr))
    , m_onEvent(std::move(onEvent))
{
    if (!m_display || !m_onEvent)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11Connection::dispatchPending);
}

X11Connection::~X11Connection()
{
    // The notifier watches the descriptor that XCloseDisplay closes, so it has to go first.
    m_notifier.reset();
    if (m_display)
        XCloseDisplay(m_display);
}

unsigned long X11Connection::rootWindow() const
{
    return m_display ? DefaultRootWindow(m_display) : 0;
}

int X11Connection::trapErrors(const std::function<void()>& requests)
{
    // Here requests is not run at all, and the non-zero code keeps that from looking like success.
    if (!m_display)
        return BadImplementation;
    // Errors of earlier requests may still be on their way; this sync lets them reach the previous
    // handler instead of being counted here.
    XSync(m_display, False);
    g_trappedError = 0;
    XErrorHandler previous = XSetErrorHandler(recordError);
    requests();
    // Brings in the errors of requests while recordError is still installed.
    XSync(m_display, False);
    XSetErrorHandler(previous);
    const int error = g_trappedError;
    g_trappedError = 0;
    // XSync may have queued events; the socket notifier would not see them.
    dispatchPending();
    return error;
}

void X11Connection::dispatchPending()
{
    if (!m_display || !m_onEvent)
        return;
    while (m_isDelivering && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        m_onEvent(event);
    }
}

} // namespace kolvi
