#include "platform/x11/XInputRawKeys.h"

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

XInputRawKeys::XInputRawKeys() = default;

XInputRawKeys::~XInputRawKeys() = default;

std::shared_ptr<XInputRawKeys> XInputRawKeys::shared()
{
    static std::weak_ptr<XInputRawKeys> current;
    if (std::shared_ptr<XInputRawKeys> keys = current.lock())
        return keys;
    // The last listener may let go from inside one of our signals, that is inside this
    // connection's event dispatch: the dispatch ends there, and the object goes once it has returned.
    std::shared_ptr<XInputRawKeys> keys(new XInputRawKeys, [](XInputRawKeys* released) {
        if (released->m_connection)
            released->m_connection->stopDelivering();
        released->disconnect();
        released->deleteLater();
    });
    if (!keys->open())
        return nullptr;
    current = keys;
    return keys;
}

bool XInputRawKeys::supportsRawEvents(Display* display, int* opcode)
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

bool XInputRawKeys::displaySupportsRawEvents()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool supported = false;
    if (!xcb_connection_has_error(connection)) {
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_input_id);
        if (extension && extension->present) {
            xcb_input_xi_query_version_cookie_t asked = xcb_input_xi_query_version(connection, 2, 1);
            xcb_input_xi_query_version_reply_t* version = xcb_input_xi_query_version_reply(connection, asked, nullptr);
            supported =
                version && (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1));
            std::free(version);
        }
    }
    xcb_disconnect(connection);
    return supported;
}

bool XInputRawKeys::open()
{
    auto connection = std::make_unique<X11Connection>([this](XEvent& event) { handleEvent(event); });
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
    seedKeyboardState(display);
    m_connection = std::move(connection);
    return true;
}

void XInputRawKeys::seedKeyboardState(Display* display)
{
    // Modifiers already down when listening starts: which device holds them is unknown until
    // their release arrives.
    char keys[32] = {};
    XQueryKeymap(display, keys);
    for (quint32 code = 0; code < 256; ++code) {
        if ((keys[code / 8] & (1 << (code % 8))) && m_modifiers.isModifierKey(code))
            m_heldModifiers.insert(heldKey(unknownDevice, code));
    }
    XkbStateRec state{};
    m_isCapsLockOn = XkbGetState(display, XkbUseCoreKbd, &state) == Success && (state.locked_mods & LockMask);
}

quint64 XInputRawKeys::currentFlags() const
{
    quint64 flags = m_isCapsLockOn ? KeyModifierFlags::capsLock : 0;
    for (quint64 held : m_heldModifiers)
        flags |= m_modifiers.flagForKeyCode(keyCodeOf(held));
    return flags;
}

quint32 XInputRawKeys::keysymOf(quint32 keyCode) const
{
    return quint32(XkbKeycodeToKeysym(m_connection->display(), KeyCode(keyCode), 0, 0));
}

void XInputRawKeys::handleEvent(XEvent& event)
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

void XInputRawKeys::handleRawKey(int sourceDevice, quint32 keyCode, bool isPress)
{
    if (!m_modifiers.isModifierKey(keyCode)) {
        emit keyChanged(sourceDevice, keyCode, isPress);
        return;
    }
    const quint64 key = heldKey(sourceDevice, keyCode);
    if (m_heldModifiers.remove(heldKey(unknownDevice, keyCode)))
        m_heldModifiers.insert(key); // its device is known now
    if (isPress == m_heldModifiers.contains(key))
        return; // auto-repeat of a held modifier, or a duplicate release
    if (isPress)
        m_heldModifiers.insert(key);
    else
        m_heldModifiers.remove(key);
    if (isPress && m_modifiers.isLockKey(keyCode))
        m_isCapsLockOn = !m_isCapsLockOn;
    emit flagsChanged(currentFlags());
}

} // namespace kolvi
