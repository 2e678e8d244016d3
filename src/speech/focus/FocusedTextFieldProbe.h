#pragma once

#include "platform/Console.h"
#include "platform/atspi/FocusedElementFinder.h"
#include "platform/x11/KeystrokePoster.h"
#include "speech/focus/FocusedTextInputInfo.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace kolvi {

// The focused element of the front application as a key press needs it, read in one lookup.
struct FocusedElementSnapshot {
    FocusedTextInputInfo focusedTextInputInfo;
    std::optional<QString> selectedTextOfFocusedElement;

    bool operator==(const FocusedElementSnapshot&) const = default;
};

// Where the keyboard focus of the front application is: whether it is an editable text input, its
// placeholder and label, and the selected text; and the synthetic paste. Keeps no state: every read
// looks afresh, on the accessibility thread, while the GUI thread goes on.
//
// The selection is never copied with a synthetic Ctrl+C (that would interrupt a program in a focused
// terminal): it is read over accessibility and, when the front application does not offer its text
// there, from the PRIMARY selection. Password fields are never read.
class FocusedTextFieldProbe {
public:
    struct Dependencies {
        std::unique_ptr<FocusedElementFinder> finder; // used on the accessibility thread only
        std::function<QString()> primarySelection; // read on the GUI thread
        std::unique_ptr<KeystrokePoster> poster;
        Console::Sink console;
    };

    // AT-SPI, the X front window, the X PRIMARY selection, XTest and standard output.
    FocusedTextFieldProbe();
    explicit FocusedTextFieldProbe(Dependencies dependencies);
    ~FocusedTextFieldProbe();

    // One lookup of the focused element; the task ends on the caller's (GUI) thread.
    QCoro::Task<FocusedElementSnapshot> readFocusedElement();
    // Ctrl+V into the focused window; the caller has put the text on the clipboard.
    void postPasteKeystroke();
    // Ctrl plus the key with this keysym (the shortcut modifier here is Ctrl).
    void postCommandKeystroke(quint32 keysym);

private:
    struct Reader;

    std::shared_ptr<Reader> m_reader; // shared with a read under way on the accessibility thread
    std::function<QString()> m_primarySelection;
    std::unique_ptr<KeystrokePoster> m_poster;
};

} // namespace kolvi
