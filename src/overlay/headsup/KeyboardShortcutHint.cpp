/*
 * Holds a fixed table of key chords, built on the first call and handed out by constant reference.
 * Key sets light the on-screen keyboard, while the texts serve for showing and speaking.
 */
#include "overlay/headsup/KeyboardShortcutHint.h"

namespace kolvi {

const QList<KeyboardShortcutHint>& keyboardShortcutHints()
{
    // Entries are filled by position in the struct's field order, so two swapped strings would
    // still compile. The key set must use the keyIDs of keyboardRows(), where "option" is the key
    // labelled Alt. The last entry has no keys to light and no spoken line.
    static const QList<KeyboardShortcutHint> hints{
        {{QStringLiteral("control"), QStringLiteral("option")},
         QStringLiteral("Hold Ctrl+Alt  —  talk to Kolvi"),
         QStringLiteral("To talk to me, hold control and alt — anywhere, anytime — and just speak."),
         QStringLiteral("Ctrl+Alt"),
         QStringLiteral("Talk to Kolvi"),
         QStringLiteral("Hold anywhere and speak. Release when you're done.")},
        {{QStringLiteral("shift"), QStringLiteral("control")},
         QStringLiteral("Hold Ctrl+Shift  —  dictate into a field"),
         QStringLiteral("To dictate into a text field, hold shift and control, then say what you want typed."),
         QStringLiteral("Ctrl+Shift"),
         QStringLiteral("Dictate into a field"),
         QStringLiteral("Types what you say into the focused text field instead of answering.")},
        {{QStringLiteral("option")},
         QStringLiteral("Hold Alt  —  focus on part of the screen"),
         QStringLiteral("And to point me at just part of your screen, hold alt and draw a box around it."),
         QStringLiteral("Alt"),
         QStringLiteral("Focus on part of the screen"),
         QStringLiteral("Hold and draw a circle. The next question looks only at what you circled.")},
        {{},
         QStringLiteral("Super+Ctrl+T  —  type to Kolvi"),
         std::nullopt,
         QStringLiteral("Super+Ctrl+T"),
         QStringLiteral("Type to Kolvi"),
         QStringLiteral("Opens a text field so you can ask without speaking.")},
    };
    return hints;
}

} // namespace kolvi
