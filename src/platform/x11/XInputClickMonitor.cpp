/*
 * Calls a handler whenever the chosen kind of pointer event happens anywhere in the session.
 * start() opens a connection and selects raw events on the root window; each event then passes
 * through handleEvent(), which unpacks it, lets isWatchedEvent() compare it with m_event and calls
 * the handler. One kind is watched at a time, and stop() ends delivery.
 */
#include "platform/x11/XInputClickMonitor.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/XInputRawKeys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace kolvi {

namespace {

constexpr int leftButton = 1;
constexpr int rightButton = 3;

} // namespace

XInputClickMonitor::XInputClickMonitor() = default;

// Defined here because the header only declares X11Connection, and destroying the unique_ptr needs
// the full type.
XInputClickMonitor::~XInputClickMonitor() = default;

bool XInputClickMonitor::start(Event event, std::function<void()> onEvent)
{
    // Whatever was watched before ends first, so a failed start leaves nothing being watched.
    stop();
    auto connection = std::make_unique<X11Connection>([this](XEvent& xEvent) { handleEvent(xEvent); });
    Display* display = connection->display();
    if (!XInputRawKeys::supportsRawEvents(display, &m_inputOpcode))
        return false;
    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    // The server can't select by button: both button kinds ask for all presses, and
    // isWatchedEvent() sorts them out.
    XISetMask(mask, event == Event::pointerMoved ? XI_RawMotion : XI_RawButtonPress);
    XIEventMask eventMask{XIAllMasterDevices, int(sizeof(mask)), mask};
    const unsigned long root = connection->rootWindow();
    if (connection->trapErrors([&] { XISelectEvents(display, root, &eventMask, 1); }) != 0)
        return false;
    m_event = event;
    m_onEvent = std::move(onEvent);
    // Stored only once the selection has succeeded; on the failures above the local pointer closes
    // the connection.
    m_connection = std::move(connection);
    return true;
}

void XInputClickMonitor::stop()
{
    m_onEvent = nullptr;
    if (!m_connection)
        return;
    // stop() may run inside the handler, that is inside this connection's dispatch.
    m_connection->stopDelivering();
    m_connection.release()->deleteLater();
}

bool XInputClickMonitor::isWatchedEvent(int type, int button) const
{
    switch (m_event) {
    case Event::leftButtonDown:
        return type == XI_RawButtonPress && button == leftButton;
    case Event::rightButtonDown:
        return type == XI_RawButtonPress && button == rightButton;
    case Event::pointerMoved:
        // Motion has no button, so the argument is ignored.
        return type == XI_RawMotion;
    }
    return false;
}

void XInputClickMonitor::handleEvent(XEvent& event)
{
    XGenericEventCookie* cookie = &event.xcookie;
    Display* display = event.xany.display;
    // XGetEventData() stands last because it allocates: it runs only for events of the input
    // extension, and each success is matched by the XFreeEventData() below.
    if (cookie->type != GenericEvent || cookie->extension != m_inputOpcode || !XGetEventData(display, cookie))
        return;
    // For a button press, detail is the button number; it has to be read before the data is freed.
    const bool isWatched = isWatchedEvent(cookie->evtype, static_cast<const XIRawEvent*>(cookie->data)->detail);
    XFreeEventData(display, cookie);
    if (isWatched && m_onEvent)
        m_onEvent();
}

} // namespace kolvi
