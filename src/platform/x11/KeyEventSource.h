#pragma once

#include <QObject>

namespace kolvi {

// A listen-only view of the keyboard across the whole session: modifier changes and presses of the
// few keys a caller watches, made while a modifier is held (no caller needs keys typed alone). It
// never takes a key from the application that has focus, and it keeps no record of other keys.
class KeyEventSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Watched in place of a key, it watches every key that isn't a modifier; which of them went down
    // is then never told (keyDown carries no keysym).
    static constexpr quint32 everyKey = 0xffffffffu;

    // False when the session offers no way to listen (no display, no input extension).
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

signals:
    // flags: KeyModifierFlags of the modifiers held after the change.
    void flagsChanged(quint64 flags);
    // A watched key went down; keysym is its unshifted symbol (0 when every key is watched).
    void keyDown(quint32 keysym, quint32 keyCode, quint64 flags, bool isAutoRepeat);
};

} // namespace kolvi
