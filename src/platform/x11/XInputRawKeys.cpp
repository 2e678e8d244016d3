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

// The key codes the server has down now.
QList<quint32> keysDown(Display* display)
{
    char keymap[32] = {};
    XQueryKeymap(display, keymap);
    QList<quint32> down;
    for (quint32 code = 0; code < 256; ++code) {
        if (keymap[code / 8] & (1 << (code % 8)))
            down.append(code);
    }
    return down;
}

quint32 keyCodeOf(quint64 held)
{
    return quint32(held & 0xFF);
}

} // namespace

XInputRawKeys::XInputRawKeys() = default;

XInputRawKeys::~XInputRawKeys() = default;

quint64 XInputRawKeys::deviceKey(int device, quint32 keyCode)
{
    return (quint64(quint32(device)) << 8) | (keyCode & 0xFF);
}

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
    m_connection = std::make_unique<X11Connection>([this](XEvent& event) { handleEvent(event); });
    Display* display = m_connection->display();
    if (!supportsRawEvents(display, &m_inputOpcode) || !watchModifierChanges(display)) {
        m_connection.reset();
        return false;
    }
    m_modifiers = X11ModifierMap(display);
    seedKeyboardState(display);
    updateOtherKeysWatch();
    // Events read with the replies wait in Xlib's queue, where the socket notifier can't see them.
    m_connection->dispatchPending();
    return true;
}

bool XInputRawKeys::watchModifierChanges(Display* display)
{
    int opcode = 0;
    int error = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &m_xkbEventType, &error, &major, &minor))
        return false;
    // Keyboards plugged in later are watched as they come.
    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(mask, XI_HierarchyChanged);
    XIEventMask eventMask{XIAllDevices, int(sizeof(mask)), mask};
    if (m_connection->trapErrors([&] { XISelectEvents(display, m_connection->rootWindow(), &eventMask, 1); }) != 0)
        return false;
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    if (!devices)
        return false;
    QList<int> keyboards;
    for (int i = 0; i < count; ++i) {
        if (devices[i].use == XISlaveKeyboard)
            keyboards.append(devices[i].deviceid);
    }
    XIFreeDeviceInfo(devices);
    watchKeyboards(keyboards);
    return true;
}

void XInputRawKeys::watchKeyboards(const QList<int>& deviceIds)
{
    // Each keyboard's own state, not the merged one of the core keyboard, so that a change names
    // the device that made it; and only its held modifiers, which only its own keys change (a lock
    // is passed on to every keyboard, naming the key that set it on another). A keyboard
    // unplugged meanwhile refuses, and is no longer needed.
    m_connection->trapErrors([&] {
        for (int device : deviceIds) {
            XkbSelectEventDetails(m_connection->display(), unsigned(device), XkbStateNotify, XkbModifierBaseMask,
                                  XkbModifierBaseMask);
        }
    });
}

void XInputRawKeys::seedKeyboardState(Display* display)
{
    // Modifiers already down when listening starts: which device holds them is unknown until
    // their release arrives.
    for (quint32 code : keysDown(display)) {
        if (m_modifiers.isModifierKey(code))
            m_heldModifiers.insert(deviceKey(unknownDevice, code));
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
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        m_modifiers = X11ModifierMap(event.xany.display);
    } else if (event.type == m_xkbEventType) {
        handleModifierStateChange(event);
    } else if (event.xcookie.type == GenericEvent && event.xcookie.extension == m_inputOpcode) {
        handleInputEvent(event);
    }
}

void XInputRawKeys::handleInputEvent(XEvent& event)
{
    Display* display = event.xany.display;
    XGenericEventCookie* cookie = &event.xcookie;
    if (!XGetEventData(display, cookie))
        return;
    QList<int> addedKeyboards;
    if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease) {
        const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
        handleRawKey(raw->sourceid, quint32(raw->detail), cookie->evtype == XI_RawKeyPress, raw->serial);
    } else if (cookie->evtype == XI_HierarchyChanged) {
        const auto* hierarchy = static_cast<const XIHierarchyEvent*>(cookie->data);
        for (int i = 0; i < hierarchy->num_info; ++i) {
            const XIHierarchyInfo& device = hierarchy->info[i];
            if (device.use == XISlaveKeyboard && (device.flags & (XISlaveAdded | XISlaveAttached | XIDeviceEnabled)))
                addedKeyboards.append(device.deviceid);
        }
    }
    XFreeEventData(display, cookie);
    if (!addedKeyboards.isEmpty())
        watchKeyboards(addedKeyboards);
}

void XInputRawKeys::handleModifierStateChange(XEvent& event)
{
    const XkbStateNotifyEvent& change = reinterpret_cast<const XkbEvent&>(event).state;
    if (change.xkb_type != XkbStateNotify || (change.event_type != KeyPress && change.event_type != KeyRelease))
        return;
    // While the raw key events are asked for, the server sends a key's raw event just before the
    // state change it makes: the second telling finds the key already where it says, and is
    // ignored.
    if (m_modifiers.isModifierKey(quint32(change.keycode)))
        handleModifierKey(change.device, quint32(change.keycode), change.event_type == KeyPress);
}

void XInputRawKeys::handleRawKey(int sourceDevice, quint32 keyCode, bool isPress, unsigned long serial)
{
    if (m_modifiers.isModifierKey(keyCode))
        handleModifierKey(sourceDevice, keyCode, isPress);
    else if (!m_heldModifiers.isEmpty() && !wasFoundDown(keyCode, isPress, serial))
        emit keyChanged(sourceDevice, keyCode, isPress);
}

bool XInputRawKeys::wasFoundDown(quint32 keyCode, bool isPress, unsigned long serial) const
{
    // A press the server made before it answered the keymap request is the one the answer shows.
    return isPress && serial < m_keymapSerial && m_keysFoundDown.contains(keyCode);
}

void XInputRawKeys::handleModifierKey(int sourceDevice, quint32 keyCode, bool isPress)
{
    const quint64 key = deviceKey(sourceDevice, keyCode);
    if (m_heldModifiers.remove(deviceKey(unknownDevice, keyCode)))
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
    updateOtherKeysWatch();
}

void XInputRawKeys::updateOtherKeysWatch()
{
    const bool watch = !m_heldModifiers.isEmpty();
    if (watch == m_isWatchingOtherKeys)
        return;
    m_isWatchingOtherKeys = watch;
    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    if (watch) {
        XISetMask(mask, XI_RawKeyPress);
        XISetMask(mask, XI_RawKeyRelease);
    }
    XIEventMask eventMask{XIAllMasterDevices, int(sizeof(mask)), mask};
    Display* display = m_connection->display();
    XISelectEvents(display, m_connection->rootWindow(), &eventMask, 1);
    XFlush(display);
    if (watch) {
        reportOtherKeysHeld();
    } else {
        m_keysFoundDown.clear();
        emit otherKeysUnwatched();
    }
}

void XInputRawKeys::reportOtherKeysHeld()
{
    // A key pressed just after the modifier, before the server had our request, sent no raw event.
    // One pressed while the server took the request may have sent one too, read with the answer.
    Display* display = m_connection->display();
    m_keymapSerial = NextRequest(display);
    m_keysFoundDown.clear();
    for (quint32 code : keysDown(display)) {
        if (!m_modifiers.isModifierKey(code))
            m_keysFoundDown.insert(code);
    }
    for (quint32 code : std::as_const(m_keysFoundDown))
        emit keyChanged(unknownDevice, code, true);
}

} // namespace kolvi
