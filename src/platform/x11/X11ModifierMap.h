#pragma once

#include <QHash>
#include <QtGlobal>

struct _XDisplay;

namespace kolvi {

// Which keys of the current keymap are modifiers, and which KeyModifierFlags bit and X modifier
// mask each stands for (Alt → option, Super → command). Read again after a keymap change.
class X11ModifierMap {
public:
    X11ModifierMap() = default;
    explicit X11ModifierMap(_XDisplay* display);

    // The flag bit a key code stands for; 0 when it is no modifier (Caps Lock counts as none:
    // its lock state, not the key, is the flag).
    quint64 flagForKeyCode(quint32 keyCode) const { return m_flagByKeyCode.value(keyCode, 0); }
    bool isModifierKey(quint32 keyCode) const { return m_modifierKeyCodes.contains(keyCode); }
    // A key on the Lock modifier (Caps Lock): each press flips the lock.
    bool isLockKey(quint32 keyCode) const { return m_lockKeyCodes.contains(keyCode); }
    // The X modifier mask for a set of flags, and a key code that produces each single flag.
    unsigned int xMaskFor(quint64 flags) const;
    quint32 keyCodeFor(quint64 flag) const { return m_keyCodeByFlag.value(flag, 0); }
    unsigned int numLockMask() const { return m_numLockMask; }

private:
    QHash<quint32, quint64> m_flagByKeyCode;
    QHash<quint32, bool> m_modifierKeyCodes;
    QHash<quint32, bool> m_lockKeyCodes;
    QHash<quint64, unsigned int> m_xMaskByFlag;
    QHash<quint64, quint32> m_keyCodeByFlag;
    unsigned int m_numLockMask = 0;
};

} // namespace kolvi
