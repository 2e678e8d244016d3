#pragma once

#include "companion/system/ClipboardPaste.h"

#include <memory>

namespace kolvi {

class FocusedTextFieldProbe;
class X11InputFocus;

// The desktop's clipboard, the window manager's activation and the synthetic paste of the focused
// field probe. The X connections are opened at the first use.
class DesktopClipboardPaste : public ClipboardPaste {
public:
    DesktopClipboardPaste();
    ~DesktopClipboardPaste() override;

    void writeClipboard(const QString& text) override;
    // A window the desktop did not name is left alone.
    void activate(const FrontApplication& application) override;
    void postPasteKeystroke() override;

private:
    std::unique_ptr<X11InputFocus> m_focus;
    std::unique_ptr<FocusedTextFieldProbe> m_probe;
};

} // namespace kolvi
