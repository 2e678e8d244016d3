#pragma once

#include <QObject>

#include <chrono>

namespace kolvi {

// The chord rules, free of any key source: which modifier sets form the push-to-talk chord
// (Ctrl+Alt), the dictation chord (Ctrl+Shift) and the text-input chord (Super+Ctrl+T), and the
// transition a change of modifiers causes.
class PoclaPushToTalkShortcut {
    Q_GADGET
public:
    enum class ShortcutTransition { none, pressed, released };
    Q_ENUM(ShortcutTransition)

    // Shift, control, option, command and function; caps lock and the low device bits are ignored.
    static constexpr quint64 chordMask = 0x9E0000;
    static constexpr quint64 pushToTalkValue = 0xC0000;
    static constexpr quint64 dictationValue = 0x60000;
    // Shift, control, option and command (function and caps lock ignored).
    static constexpr quint64 textInputMask = 0x1E0000;
    static constexpr quint64 textInputValue = 0x140000;
    // X keysym of "t": the T key's unshifted symbol.
    static constexpr quint32 textInputKeysym = 0x74;
    static constexpr std::chrono::milliseconds textInputDebounce{400};

    // The change of a chord's state when the held modifiers become flags.
    static ShortcutTransition pushToTalkTransition(quint64 flags, bool wasPressed);
    static ShortcutTransition dictationTransition(quint64 flags, bool wasPressed);
    static bool isTextInputChord(quint32 keysym, quint64 flags);

private:
    static ShortcutTransition transition(bool isHeld, bool wasPressed);
};

} // namespace kolvi
