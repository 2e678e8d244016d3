#pragma once

#include "platform/x11/X11ModifierMap.h"

#include <QObject>
#include <QSet>

#include <memory>

struct _XDisplay;
union _XEvent;

namespace kolvi {

class X11Connection;

// The session's keys on one X connection of our own, shared by every key listener of the program,
// seen without taking them from the focused window. It keeps only which modifier keys are held (per
// input device, so a synthetic press and release of a key the user holds leaves it held) and
// whether Caps Lock is on. Other keys matter to no listener unless a modifier is held, and typing
// must not wake the program: they are listened to (XInput2 raw key events) only while a modifier
// key is held and handed on as they come; of them only those found down as the listening begins
// are kept, until it ends, so that a press is told once. The modifier keys themselves are told by
// each keyboard's XKB state changes, and by the raw events too while those are asked for. The
// server is asked for the keyboard state when the connection opens and when a modifier goes down
// while none was held; after that the keys seen tell it.
class XInputRawKeys : public QObject {
    Q_OBJECT
public:
    // Stands for the device of a key that was down before it could be seen (device ids start at 2).
    static constexpr int unknownDevice = 0;

    ~XInputRawKeys() override;

    // One key on one device, as a set of held keys keeps it.
    static quint64 deviceKey(int device, quint32 keyCode);

    // The connection every running listener shares, opened by the first to ask and closed once
    // the last lets go of it; null when the session offers no raw keys (no display, no XInput 2.1).
    static std::shared_ptr<XInputRawKeys> shared();

    quint64 currentFlags() const;
    // The unshifted symbol of a key code in the current keymap.
    quint32 keysymOf(quint32 keyCode) const;

    // Whether display offers raw events from every client (XInput 2.1 or later); the extension's
    // opcode goes to opcode when given.
    static bool supportsRawEvents(_XDisplay* display, int* opcode = nullptr);
    // The same question about the session's display, safe from any thread: it asks on a connection
    // of its own through xcb, never through the extension tables Xlib shares between connections,
    // which the listeners' connection uses on the main thread.
    static bool displaySupportsRawEvents();

signals:
    // flags: KeyModifierFlags of the modifiers held after the change.
    void flagsChanged(quint64 flags);
    // A key that is no modifier went down or up on the input device sourceDevice while a modifier
    // was held. A key already down when a modifier went down is told as a press from
    // unknownDevice.
    void keyChanged(int sourceDevice, quint32 keyCode, bool isPress);
    // No modifier is held any more: other keys go unseen until one is, so what a listener knew of
    // them is out of date from here.
    void otherKeysUnwatched();

private:
    XInputRawKeys();
    bool open();
    bool watchModifierChanges(_XDisplay* display);
    void watchKeyboards(const QList<int>& deviceIds);
    void handleEvent(_XEvent& event);
    void handleInputEvent(_XEvent& event);
    void handleModifierStateChange(_XEvent& event);
    void handleRawKey(int sourceDevice, quint32 keyCode, bool isPress, unsigned long serial);
    bool wasFoundDown(quint32 keyCode, bool isPress, unsigned long serial) const;
    void handleModifierKey(int sourceDevice, quint32 keyCode, bool isPress);
    void updateOtherKeysWatch();
    void reportOtherKeysHeld();
    void seedKeyboardState(_XDisplay* display);

    std::unique_ptr<X11Connection> m_connection;
    int m_inputOpcode = 0;
    int m_xkbEventType = 0;
    // Whether the raw key events are asked for, as they are while a modifier key is held.
    bool m_isWatchingOtherKeys = false;
    X11ModifierMap m_modifiers;
    bool m_isCapsLockOn = false;
    // deviceKey() of every modifier key held.
    QSet<quint64> m_heldModifiers;
    // The other keys the server had down when asked as the watch of them began, and the serial of
    // that request.
    QSet<quint32> m_keysFoundDown;
    unsigned long m_keymapSerial = 0;
};

} // namespace kolvi
