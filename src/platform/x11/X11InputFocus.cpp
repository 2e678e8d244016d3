/*
 * Asks the X server which window has the keyboard, and hands the keyboard to a given window. The
 * public calls share one connection, opened on first use and kept, and their requests run inside
 * trapErrors so that a vanished window does not end the program. Reading prefers the active window
 * a manager publishes over the X focus; handing over goes through the manager when there is one.
 */
#include "platform/x11/X11InputFocus.h"

#include "platform/x11/X11Connection.h"

#include <QGuiApplication>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <optional>

namespace kolvi {

namespace {

// The one window a property of the root window names; nothing when it is unset or names none.
std::optional<Window> rootWindowProperty(Display* display, const char* name)
{
    const Atom property = XInternAtom(display, name, True);
    if (property == None)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::optional<Window> window;
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &remaining, &data)
            == Success
        && type == XA_WINDOW && format == 32 && count == 1)
        window = Window(reinterpret_cast<unsigned long*>(data)[0]);
    if (data)
        XFree(data);
    return window;
}

// The window a window manager says is active; None when no manager publishes one.
Window activeWindow(Display* display)
{
    return rootWindowProperty(display, "_NET_ACTIVE_WINDOW").value_or(None);
}

bool hasWindowManager(Display* display)
{
    // Window managers that follow EWMH set this property on the root window, so its presence
    // stands for a running manager.
    return rootWindowProperty(display, "_NET_SUPPORTING_WM_CHECK").has_value();
}

} // namespace

X11InputFocus::X11InputFocus() = default;
X11InputFocus::~X11InputFocus() = default;

X11Connection* X11InputFocus::connection()
{
    // A Wayland session can offer an X display too, through XWayland, but the X focus there does
    // not speak for the whole session.
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        return nullptr;
    // A connection that failed to open is kept as well, so later calls return null without trying
    // again.
    if (!m_connection)
        m_connection = std::make_unique<X11Connection>();
    return m_connection->isOpen() ? m_connection.get() : nullptr;
}

quint64 X11InputFocus::focusedWindow()
{
    X11Connection* x = connection();
    if (!x)
        return 0;
    Display* display = x->display();
    Window window = None;
    x->trapErrors([&] {
        window = activeWindow(display);
        if (window != None)
            return;
        int revert = 0;
        XGetInputFocus(display, &window, &revert);
    });
    // PointerRoot, None and the root window all mean that no particular window has the focus, so
    // callers get the single value 0.
    return window == PointerRoot || window == None || window == DefaultRootWindow(display) ? 0 : quint64(window);
}

bool X11InputFocus::programHasKeyboard()
{
    const quint64 focused = focusedWindow();
    if (focused == 0)
        return false;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    // handle() comes first because winId() would create a native window for a QWindow that has
    // none yet.
    return std::any_of(windows.begin(), windows.end(),
                       [focused](const QWindow* window) { return window->handle() && window->winId() == focused; });
}

void X11InputFocus::focusWindow(quint64 window)
{
    X11Connection* x = connection();
    if (!x || window == 0)
        return;
    Display* display = x->display();
    x->trapErrors([&] {
        if (!hasWindowManager(display)) {
            // RevertToPointerRoot decides where the focus goes if this window later disappears: to
            // whatever window is under the pointer.
            XSetInputFocus(display, Window(window), RevertToPointerRoot, CurrentTime);
            return;
        }
        // Zeroing also sets data.l[2], where EWMH expects the requestor's own active window, to 0
        // for none.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = Window(window);
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // asked for by the user's tools, so the manager honours it
        event.xclient.data.l[1] = CurrentTime;
        // The message goes to the root window with the two substructure masks, which is how EWMH
        // managers receive requests; the window to activate is named inside the event.
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    });
}

} // namespace kolvi
