#include "platform/x11/XInputKeyListener.h"

#include "platform/x11/KeyModifierFlags.h"
#include "platform/x11/X11Connection.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace kolvi {

namespace {

quint64 heldKey(int device, quint32 keyCode)
{
    return (quint64(quint32(device)) << 8) | (keyCode & 0xFF);
}

// Stands for the device of a key that was down before listening started (device ids start at 2).
constexpr int unknownDevice = 0;

quint32 keyCodeOf(quint64 held)
{
    return quint32(held & 0xFF);
}

} // namespace

XInputKeyListener::XInputKeyListener(QSet<quint32> watchedKeysyms, QObject* parent)
    : KeyEventSource(parent)
    , m_watchedKeysyms(std::move(watchedKeysyms))
{
}

XInputKeyListener::~XInputKeyListener() = default;

bool XInputKeyListener::supportsRawEvents(Display* display, int* opcode)
{
    int extension = 0;
    int event = 0;
    int error = 0;
    if (!display || !XQueryExtension(display, "XInputExtension", &extension, &event, &error))
        return false;
    // Raw events reach every client regardless of grabs from version 2.1 on.
    int major = 2;
    int minor = 1;
    if (XIQueryVersion(display, &major, &minor) != Success)
        return false;
    if (opcode)
        *opcode = extension;
    return true;
}

bool XInputKeyListener::displaySupportsRawEvents()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool supported = false;
    if (!xcb_connection_has_error(connection)) {
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_input_id);
        if (extension && extension->present) {
            xcb_input_xi_query_version_cookie_t asked = xcb_input_xi_query_version(connection, 2, 1);
            xcb_input_xi_query_version_reply_t* version = xcb_input_xi_query_version_reply(connection, asked, nullptr);
            supported = version
                        && (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1));
            std::free(version);
        }
    }
    xcb_disconnect(connection);
    return supported;
}

bool XInputKeyListener::start()
{
    if (m_connection)
        return true;
    // The connection is ours (a child): its handler can never outlive the listener.
    auto connection = std::make_unique<X11Connection>([this](XEvent& event) { handleEvent(event); }, this);
    Display* display = connection->display();
    if (!supportsRawEvents(display, &m_inputOpcode))
        return false;

    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(mask, XI_RawKeyPress);
    XISetMask(mask, XI_RawKeyRelease);
    XIEventMask eventMask{XIAllMasterDevices, int(sizeof(mask)), mask};
    const unsigned long root = connection->rootWindow();
    if (connection->trapErrors([&] { XISelectEvents(display, root, &eventMask, 1); }) != 0)
        return false;
    m_modifiers = X11ModifierMap(display);
    m_heldKeys.clear();
    seedKeyboardState(display);
    m_connection = std::move(connection);
    return true;
}

void XInputKeyListener::seedKeyboardState(Display* display)
{
    // Modifiers already down when listening starts: which device holds them is unknown until
    // their release arrives.
    char keys[32] = {};
    XQueryKeymap(display, keys);
    for (quint32 code = 0; code < 256; ++code) {
        if ((keys[code / 8] & (1 << (code % 8))) && m_modifiers.isModifierKey(code))
            m_heldKeys.insert(heldKey(unknownDevice, code));
    }
    XkbStateRec state{};
    m_isCapsLockOn = XkbGetState(display, XkbUseCoreKbd, &state) == Success && (state.locked_mods & LockMask);
}

void XInputKeyListener::stop()
{
    if (m_connection) {
        // stop() may run inside a slot of one of our signals, that is inside this connection's
        // event dispatch: the dispatch ends there, and the connection goes once it has returned.
        m_connection->stopDelivering();
        m_connection.release()->deleteLater();
    }
    m_heldKeys.clear();
}

quint64 XInputKeyListener::currentFlags() const
{
    quint64 flags = m_isCapsLockOn ? KeyModifierFlags::capsLock : 0;
    for (quint64 held : m_heldKeys)
        flags |= m_modifiers.flagForKeyCode(keyCodeOf(held));
    return flags;
}

void XInputKeyListener::handleEvent(XEvent& event)
{
    Display* display = event.xany.display;
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        m_modifiers = X11ModifierMap(display);
        return;
    }
    XGenericEventCookie* cookie = &event.xcookie;
    if (cookie->type != GenericEvent || cookie->extension != m_inputOpcode || !XGetEventData(display, cookie))
        return;
    if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease) {
        const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
        handleRawKey(raw->sourceid, quint32(raw->detail), cookie->evtype == XI_RawKeyPress);
    }
    XFreeEventData(display, cookie);
}

void XInputKeyListener::handleRawKey(int sourceDevice, quint32 keyCode, bool isPress)
{
    const quint64 key = heldKey(sourceDevice, keyCode);
    if (m_heldKeys.remove(heldKey(unknownDevice, keyCode)))
        m_heldKeys.insert(key); // its device is known now
    const bool wasHeld = m_heldKeys.contains(key);
    if (m_modifiers.isModifierKey(keyCode)) {
        if (isPress == wasHeld)
            return; // auto-repeat of a held modifier, or a duplicate release
        if (isPress)
            m_heldKeys.insert(key);
        else
            m_heldKeys.remove(key);
        if (isPress && m_modifiers.isLockKey(keyCode))
            m_isCapsLockOn = !m_isCapsLockOn;
        emit flagsChanged(currentFlags());
        return;
    }
    const bool watchesEveryKey = m_watchedKeysyms.contains(KeyEventSource::everyKey);
    const quint32 keysym =
        watchesEveryKey ? 0 : quint32(XkbKeycodeToKeysym(m_connection->display(), KeyCode(keyCode), 0, 0));
    if (!watchesEveryKey && !m_watchedKeysyms.contains(keysym))
        return;
    if (!isPress) {
        m_heldKeys.remove(key);
        return;
    }
    m_heldKeys.insert(key);
    emit keyDown(keysym, keyCode, currentFlags(), wasHeld);
}

} // namespace kolvi
