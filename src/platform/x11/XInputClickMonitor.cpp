#include "platform/x11/XInputClickMonitor.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/XInputKeyListener.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace kolvi {

namespace {

constexpr int leftButton = 1;

} // namespace

XInputClickMonitor::XInputClickMonitor() = default;

XInputClickMonitor::~XInputClickMonitor() = default;

bool XInputClickMonitor::start(std::function<void()> onPress)
{
    stop();
    auto connection = std::make_unique<X11Connection>([this](XEvent& event) { handleEvent(event); });
    Display* display = connection->display();
    if (!XInputKeyListener::supportsRawEvents(display, &m_inputOpcode))
        return false;
    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(mask, XI_RawButtonPress);
    XIEventMask eventMask{XIAllMasterDevices, int(sizeof(mask)), mask};
    const unsigned long root = connection->rootWindow();
    if (connection->trapErrors([&] { XISelectEvents(display, root, &eventMask, 1); }) != 0)
        return false;
    m_onPress = std::move(onPress);
    m_connection = std::move(connection);
    return true;
}

void XInputClickMonitor::stop()
{
    m_onPress = nullptr;
    if (!m_connection)
        return;
    // stop() may run inside the press handler, that is inside this connection's dispatch.
    m_connection->stopDelivering();
    m_connection.release()->deleteLater();
}

void XInputClickMonitor::handleEvent(XEvent& event)
{
    XGenericEventCookie* cookie = &event.xcookie;
    Display* display = event.xany.display;
    if (cookie->type != GenericEvent || cookie->extension != m_inputOpcode || !XGetEventData(display, cookie))
        return;
    const bool isLeftPress = cookie->evtype == XI_RawButtonPress
                             && static_cast<const XIRawEvent*>(cookie->data)->detail == leftButton;
    XFreeEventData(display, cookie);
    if (isLeftPress && m_onPress)
        m_onPress();
}

} // namespace kolvi
