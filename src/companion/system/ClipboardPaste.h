#pragma once

#include "platform/FrontApplication.h"

#include <QString>

namespace kolvi {

// Where a reply's text goes on the desktop: onto the clipboard, back into the application the user
// was working in, and in through the paste keystroke.
class ClipboardPaste {
public:
    virtual ~ClipboardPaste() = default;

    // Replaces whatever the clipboard held with text alone.
    virtual void writeClipboard(const QString& text) = 0;
    // Brings the application's window back to the front, ahead of any other.
    virtual void activate(const FrontApplication& application) = 0;
    // Pastes into the window that has the keyboard.
    virtual void postPasteKeystroke() = 0;
};

} // namespace kolvi
