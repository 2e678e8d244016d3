#pragma once

#include "platform/x11/X11ModifierMap.h"

#include <QObject>
#include <QSet>

#include <memory>

struct _XDisplay;
union _XEvent;

namespace kolvi {

class X11Connection;

// The session's XInput2 raw key events on one X connection of our own, shared by every key
// listener of the program: it sees every key of the session without taking it from the focused
// window. It keeps only which modifier keys are held (per input device, so a synthetic press and
// release of a key the user holds leaves it held) and whether Caps Lock is on; other keys are
// handed on as they come and never kept. The server is asked for the keyboard state once, when
// the connection opens; after that the keys seen tell it.
class XInputRawKeys : public QObject {
    Q_OBJECT
public:
    ~XInputRawKeys() override;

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
    // A key that is no modifier went down or up on the input device sourceDevice.
    void keyChanged(int sourceDevice, quint32 keyCode, bool isPress);

private:
    XInputRawKeys();
    bool open();
    void handleEvent(_XEvent& event);
    void handleRawKey(int sourceDevice, quint32 keyCode, bool isPress);
    void seedKeyboardState(_XDisplay* display);

    std::unique_ptr<X11Connection> m_connection;
    int m_inputOpcode = 0;
    X11ModifierMap m_modifiers;
    bool m_isCapsLockOn = false;
    // (device << 8 | key code) of every modifier key held.
    QSet<quint64> m_heldModifiers;
};

} // namespace kolvi
