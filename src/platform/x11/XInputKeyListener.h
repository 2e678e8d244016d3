#pragma once

#include "platform/x11/KeyEventSource.h"
#include "platform/x11/X11ModifierMap.h"

#include <QSet>

#include <memory>

struct _XDisplay;
union _XEvent;

namespace kolvi {

class X11Connection;

// Listens to XInput2 raw key events on the root window: it sees every key of the session without
// taking it from the focused window. It keeps only which modifier keys are held (per input device,
// so a synthetic press and release of a key the user holds leaves it held) and whether Caps Lock is
// on, and reports presses of the watched keys; no other key is ever reported or kept. The server is
// asked for the keyboard state once, at start; after that the keys seen tell it.
class XInputKeyListener : public KeyEventSource {
    Q_OBJECT
public:
    explicit XInputKeyListener(QSet<quint32> watchedKeysyms, QObject* parent = nullptr);
    ~XInputKeyListener() override;

    bool start() override;
    void stop() override;
    bool isRunning() const override { return m_connection != nullptr; }

    quint64 currentFlags() const;

    // Whether display offers raw events from every client (XInput 2.1 or later); the extension's
    // opcode goes to opcode when given.
    static bool supportsRawEvents(_XDisplay* display, int* opcode = nullptr);
    // The same question about the session's display, safe from any thread: it asks on a connection
    // of its own through xcb, never through the extension tables Xlib shares between connections,
    // which the listener's own connection uses on the main thread.
    static bool displaySupportsRawEvents();

private:
    void handleEvent(_XEvent& event);
    void handleRawKey(int sourceDevice, quint32 keyCode, bool isPress);
    void seedKeyboardState(_XDisplay* display);

    QSet<quint32> m_watchedKeysyms;
    std::unique_ptr<X11Connection> m_connection;
    int m_inputOpcode = 0;
    X11ModifierMap m_modifiers;
    bool m_isCapsLockOn = false;
    // (device << 8 | key code) of every modifier key held, and of watched keys held (to tell
    // auto-repeat from a new press).
    QSet<quint64> m_heldKeys;
};

} // namespace kolvi
