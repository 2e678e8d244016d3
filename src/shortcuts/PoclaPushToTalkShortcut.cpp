/*
 * Judges chords from modifier flags by masking and exact comparison, keeping no state: the caller
 * passes in whether the chord was pressed before.
 */
#include "shortcuts/PoclaPushToTalkShortcut.h"

namespace kolvi {

PoclaPushToTalkShortcut::ShortcutTransition PoclaPushToTalkShortcut::transition(bool isHeld, bool wasPressed)
{
    if (isHeld == wasPressed)
        return ShortcutTransition::none;
    return isHeld ? ShortcutTransition::pressed : ShortcutTransition::released;
}

PoclaPushToTalkShortcut::ShortcutTransition PoclaPushToTalkShortcut::pushToTalkTransition(quint64 flags,
                                                                                          bool wasPressed)
{
    // Ctrl+Alt gives 0xC0000 and matches; adding Shift gives 0xE0000, which counts as a release.
    return transition((flags & chordMask) == pushToTalkValue, wasPressed);
}

PoclaPushToTalkShortcut::ShortcutTransition PoclaPushToTalkShortcut::dictationTransition(quint64 flags, bool wasPressed)
{
    return transition((flags & chordMask) == dictationValue, wasPressed);
}

bool PoclaPushToTalkShortcut::isTextInputChord(quint32 keysym, quint64 flags)
{
    // With Shift added the masked flags are 0x160000, not 0x140000, so Super+Ctrl+Shift+T is no
    // match.
    return keysym == textInputKeysym && (flags & textInputMask) == textInputValue;
}

} // namespace kolvi
