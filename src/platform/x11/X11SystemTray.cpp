/*
 * Tells whether a tray owns the screen's tray selection and signals when one takes it. The
 * constructor interns the two atoms the rest relies on and installs the object as a native event
 * filter; isPresent() asks the server afresh each time, while nativeEventFilter() waits for the
 * tray's announcement. Without an X11 session m_connection stays null, no filter is installed and
 * isPresent() is false.
 */
#include "platform/x11/X11SystemTray.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>

namespace kolvi {

namespace {

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t internAtom(xcb_connection_t* connection, const QByteArray& name)
{
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()),
                              nullptr),
        &std::free);
    // A failed request reads as XCB_ATOM_NONE, which isPresent() takes as no tray.
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

X11SystemTray::X11SystemTray(QObject* parent) : QObject(parent)
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !x11->display())
        return;
    m_connection = x11->connection();
    // Each screen has a tray selection of its own: screen 0 gives _NET_SYSTEM_TRAY_S0.
    m_selection = internAtom(m_connection, "_NET_SYSTEM_TRAY_S" + QByteArray::number(DefaultScreen(x11->display())));
    m_manager = internAtom(m_connection, "MANAGER");
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11SystemTray::~X11SystemTray()
{
    if (m_connection)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11SystemTray::isPresent() const
{
    if (!m_connection || m_selection == XCB_ATOM_NONE)
        return false;
    const Owned<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr),
        &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

bool X11SystemTray::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client; without the mask such a message would not
    // compare equal.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    // Told once Qt has handled the message too: an icon made while Qt's tray code still has it to
    // come would be docked twice.
    if (client->type == m_manager && client->format == 32 && client->data.data32[1] == m_selection)
        QMetaObject::invokeMethod(this, &X11SystemTray::appeared, Qt::QueuedConnection);
    // Returning false in every case leaves the message to Qt, which has its own use for it.
    return false;
}

} // namespace kolvi
