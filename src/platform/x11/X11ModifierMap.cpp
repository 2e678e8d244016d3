/*
 * Reads the server's modifier table once, in the constructor, and turns it into lookups between
 * key codes, flags and X masks. Each of the eight rows is scanned first for the flag it stands
 * for, then again to record its keys. With no display or no table, the lookups stay empty.
 */
#include "platform/x11/X11ModifierMap.h"

#include "platform/x11/KeyModifierFlags.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace kolvi {

namespace {

// The flag a keysym stands for when its key sits on one of Mod1..Mod5.
quint64 flagForModKeysym(KeySym keysym)
{
    switch (keysym) {
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
        return KeyModifierFlags::option;
    case XK_Super_L:
    case XK_Super_R:
        return KeyModifierFlags::super;
    default:
        return 0;
    }
}

} // namespace

X11ModifierMap::X11ModifierMap(Display* display)
{
    if (!display)
        return;
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map)
        return;
    for (int row = 0; row < 8; ++row) {
        // The table is one flat array with max_keypermod slots a row, unused ones being 0: with 4
        // slots, row 3 starts at index 12.
        const KeyCode* codes = map->modifiermap + row * map->max_keypermod;
        quint64 flag = 0;
        bool hasNumLock = false;
        if (row == ShiftMapIndex)
            flag = KeyModifierFlags::shift;
        else if (row == ControlMapIndex)
            flag = KeyModifierFlags::control;
        // Mod1 to Mod5 have no fixed meaning, so the first key with a known keysym decides. Alt_L
        // on row 3 makes that row option, with mask 1 << 3 = 8.
        for (int i = 0; i < map->max_keypermod && row >= Mod1MapIndex; ++i) {
            if (codes[i] == 0)
                continue;
            const KeySym keysym = XkbKeycodeToKeysym(display, codes[i], 0, 0);
            hasNumLock = hasNumLock || keysym == XK_Num_Lock;
            if (!flag)
                flag = flagForModKeysym(keysym);
        }
        if (hasNumLock)
            m_numLockMask = 1u << row;
        for (int i = 0; i < map->max_keypermod; ++i) {
            if (codes[i] == 0)
                continue;
            m_modifierKeyCodes.insert(codes[i], true);
            if (row == LockMapIndex)
                m_lockKeyCodes.insert(codes[i], true);
            // The Lock row ends here: its keys count as modifier and lock keys but get no flag.
            if (!flag)
                continue;
            m_flagByKeyCode.insert(codes[i], flag);
            if (!m_keyCodeByFlag.contains(flag))
                m_keyCodeByFlag.insert(flag, codes[i]);
        }
        if (flag && !m_xMaskByFlag.contains(flag))
            m_xMaskByFlag.insert(flag, 1u << row);
    }
    XFreeModifiermap(map);
}

unsigned int X11ModifierMap::xMaskFor(quint64 flags) const
{
    unsigned int mask = 0;
    for (auto it = m_xMaskByFlag.cbegin(); it != m_xMaskByFlag.cend(); ++it) {
        // Shift and control together give 1 | 4 = 5; flags without a row add nothing.
        if (flags & it.key())
            mask |= it.value();
    }
    return mask;
}

} // namespace kolvi
