#pragma once

#include "platform/atspi/FocusedElementFinder.h"
#include "platform/x11/ConsoleLine.h"
#include "platform/x11/KeystrokePoster.h"
#include "speech/focus/FocusedTextInputInfo.h"

#include <functional>
#include <memory>
#include <optional>

namespace kolvi {

// Where the keyboard focus of the front application is: whether it is an editable text field, its
// placeholder and label, and the selected text; and the synthetic paste. Keeps no state: every call
// looks afresh. Main thread only.
//
// The selection is never copied with a synthetic Ctrl+C (that would interrupt a program in a focused
// terminal): it is read over accessibility and, when the front application does not offer its text
// there, from the PRIMARY selection. Password fields are never read.
class FocusedTextFieldProbe {
public:
    struct Dependencies {
        std::unique_ptr<FocusedElementFinder> finder;
        std::function<QString()> primarySelection;
        std::unique_ptr<KeystrokePoster> poster;
        ConsoleSink console;
    };

    // AT-SPI, the X front window, the X PRIMARY selection, XTest and standard output.
    FocusedTextFieldProbe();
    explicit FocusedTextFieldProbe(Dependencies dependencies);
    ~FocusedTextFieldProbe();

    FocusedTextInputInfo focusedTextInputInfo();
    std::optional<QString> selectedTextOfFocusedElement();
    // Ctrl+V into the focused window; the caller has put the text on the clipboard.
    void postPasteKeystroke();
    // Ctrl plus the key with this keysym (the shortcut modifier here is Ctrl).
    void postCommandKeystroke(quint32 keysym);

private:
    Dependencies m_dependencies;
};

} // namespace kolvi
