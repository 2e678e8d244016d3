#pragma once

#include <QObject>

namespace kolvi {

// One system-wide hot key delivered to this program instead of the focused application.
class HotKeySource : public QObject {
    Q_OBJECT
public:
    // Status codes in decimal; 0 means success.
    struct Registration {
        int registerStatus = 0;
        int handlerStatus = 0;
    };

    using QObject::QObject;

    // keysym of the key, modifiers as KeyModifierFlags. Lock modifiers (Caps, Num) never matter.
    virtual Registration registerHotKey(quint32 keysym, quint64 modifiers) = 0;
    virtual void unregisterHotKey() = 0;
    virtual bool isRegistered() const = 0;

signals:
    // Once per press; holding the keys (auto-repeat) adds none.
    void hotKeyPressed();
};

} // namespace kolvi
