#include "platform/x11/X11FrontWindow.h"

#include "platform/x11/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace kolvi {

namespace {

// The first 32-bit item of a window property, when the window has it.
std::optional<unsigned long> cardinalProperty(Display* display, Window window, const char* name, Atom type)
{
    const Atom property = XInternAtom(display, name, True);
    if (property == None)
        return std::nullopt;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::optional<unsigned long> value;
    if (XGetWindowProperty(display, window, property, 0, 1, False, type, &actualType, &format, &count, &remaining,
                           &data) == Success
        && actualType == type && format == 32 && count == 1) {
        value = reinterpret_cast<unsigned long*>(data)[0];
    }
    if (data)
        XFree(data);
    return value;
}

Window focusedWindow(Display* display)
{
    const auto active = cardinalProperty(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (active && *active != None)
        return Window(*active);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus == PointerRoot ? None : focus;
}

} // namespace

std::optional<long long> X11FrontWindow::processId() const
{
    X11Connection connection;
    if (!connection.isOpen())
        return std::nullopt;
    Display* display = connection.display();
    std::optional<long long> pid;
    connection.trapErrors([&] {
        for (Window window = focusedWindow(display); window != None && window != DefaultRootWindow(display) && !pid;) {
            if (const auto value = cardinalProperty(display, window, "_NET_WM_PID", XA_CARDINAL))
                pid = (long long)(*value);
            Window root = None;
            Window parent = None;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display, window, &root, &parent, &children, &count))
                break;
            if (children)
                XFree(children);
            window = parent;
        }
    });
    return pid;
}

} // namespace kolvi
