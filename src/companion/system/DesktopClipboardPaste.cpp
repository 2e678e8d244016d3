/*
 * Carries out the three steps of a paste: put text on the clipboard, focus the target window, send
 * the paste keystroke. The methods share no state, so their order is up to the caller.
 */
#include "companion/system/DesktopClipboardPaste.h"

#include "platform/x11/X11InputFocus.h"
#include "speech/focus/FocusedTextFieldProbe.h"

#include <QClipboard>
#include <QGuiApplication>

namespace kolvi {

DesktopClipboardPaste::DesktopClipboardPaste() = default;

// Defined here, where both helper classes are complete; the header only forward-declares them.
DesktopClipboardPaste::~DesktopClipboardPaste() = default;

void DesktopClipboardPaste::writeClipboard(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void DesktopClipboardPaste::activate(const FrontApplication& application)
{
    if (application.windowID == 0)
        return;
    if (!m_focus)
        m_focus = std::make_unique<X11InputFocus>();
    m_focus->focusWindow(application.windowID);
}

void DesktopClipboardPaste::postPasteKeystroke()
{
    if (!m_probe)
        m_probe = std::make_unique<FocusedTextFieldProbe>();
    m_probe->postPasteKeystroke();
}

} // namespace kolvi
