#pragma once

#include "platform/x11/HotKeySource.h"

#include <memory>

union _XEvent;

namespace kolvi {

class X11Connection;

// A passive key grab on the root window, on a connection of its own (on the listener's connection
// the raw release of the grabbed key would be lost). Grabs every Caps Lock / Num Lock variant so
// the lock state never matters. Registration status: 0, or the X error of the grab (10 = BadAccess:
// another program holds the combination); handler status: 0, or -1 without a display.
class XGrabHotKey : public HotKeySource {
    Q_OBJECT
public:
    explicit XGrabHotKey(QObject* parent = nullptr);
    ~XGrabHotKey() override;

    Registration registerHotKey(quint32 keysym, quint64 modifiers) override;
    void unregisterHotKey() override;
    bool isRegistered() const override { return m_keyCode != 0; }

private:
    void handleEvent(_XEvent& event);
    void ungrabAll();

    std::unique_ptr<X11Connection> m_connection;
    quint64 m_generation = 0;
    quint32 m_keyCode = 0;
    unsigned int m_modifierMask = 0;
    unsigned int m_numLockMask = 0;
    bool m_isDown = false;
};

} // namespace kolvi
