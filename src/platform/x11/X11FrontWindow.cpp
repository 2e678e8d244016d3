/*
 * Finds the window the user works in and describes its application from that window's properties.
 * Both queries open a connection that lives for the call and do their reads inside trapErrors,
 * because a window can vanish between two requests. The search starts at the focused window and
 * climbs towards the root until a window carries a process id. When none does, processId gives
 * nothing, while frontApplication describes the focused window itself with process id 0.
 */
#include "platform/x11/X11FrontWindow.h"

#include "platform/x11/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kolvi {

namespace {

// The first 32-bit item of a window property, when the window has it.
std::optional<unsigned long> cardinalProperty(Display* display, Window window, const char* name, Atom type)
{
    // True looks the atom up without creating it: a name the server has never seen can't be a
    // property of any window.
    const Atom property = XInternAtom(display, name, True);
    if (property == None)
        return std::nullopt;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::optional<unsigned long> value;
    // Offset and length count 32-bit units, so 1 asks for a single item. A property of another
    // type still answers Success, but with no items, hence the checks that follow.
    if (XGetWindowProperty(display, window, property, 0, 1, False, type, &actualType, &format, &count, &remaining,
                           &data)
            == Success
        && actualType == type && format == 32 && count == 1) {
        // Xlib hands format 32 items over as unsigned long, which has 8 bytes on 64-bit Linux, so
        // the cast is to that type.
        value = reinterpret_cast<unsigned long*>(data)[0];
    }
    if (data)
        XFree(data);
    return value;
}

// A UTF-8 text property (such as _NET_WM_NAME), at most 4 KiB of it.
QString utf8Property(Display* display, Window window, const char* name)
{
    const Atom property = XInternAtom(display, name, True);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", True);
    if (property == None || utf8 == None)
        return {};
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    QString value;
    // 1024 units of 4 bytes make the 4 KiB limit. With format 8, count is in bytes, and a longer
    // text is cut there.
    if (XGetWindowProperty(display, window, property, 0, 1024, False, utf8, &actualType, &format, &count, &remaining,
                           &data)
            == Success
        && actualType == utf8 && format == 8) {
        value = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(count));
    }
    if (data)
        XFree(data);
    return value;
}

// What names the window's application the same way in every run: the application id GTK or KDE
// publish for it, else its class.
QString applicationIdentity(Display* display, Window window, const QString& className)
{
    // The order matters: a window that has both ids is known by the GTK one, and an empty id
    // counts as missing.
    for (const char* property : {"_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"}) {
        if (QString id = utf8Property(display, window, property); !id.isEmpty())
            return id;
    }
    return className;
}

QString className(Display* display, Window window)
{
    XClassHint hint{nullptr, nullptr};
    // The call gives 0 when the window has no WM_CLASS. Otherwise the two strings are separate
    // allocations, and each needs its own XFree.
    if (!XGetClassHint(display, window, &hint))
        return {};
    QString name = hint.res_class ? QString::fromLocal8Bit(hint.res_class) : QString();
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return name;
}

Window focusedWindow(Display* display)
{
    const auto active = cardinalProperty(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    // The property can exist and hold None while no window is active; the X focus is asked then
    // too.
    if (active && *active != None)
        return Window(*active);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // PointerRoot is a focus mode in which keys follow the pointer, not a window that can be
    // queried.
    return focus == PointerRoot ? None : focus;
}

// The focused window, or the first of its ancestors, that carries _NET_WM_PID, with that PID.
std::optional<std::pair<Window, long long>> windowWithProcess(Display* display)
{
    // If the focus is on a child without the property and its parent has PID 1200, the result is
    // the parent with 1200. The root itself is not looked at.
    for (Window window = focusedWindow(display); window != None && window != DefaultRootWindow(display);) {
        if (const auto value = cardinalProperty(display, window, "_NET_WM_PID", XA_CARDINAL))
            return std::pair(window, (long long)(*value));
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
    return std::nullopt;
}

} // namespace

std::optional<long long> X11FrontWindow::processId() const
{
    X11Connection connection;
    if (!connection.isOpen())
        return std::nullopt;
    std::optional<long long> pid;
    connection.trapErrors([&] {
        if (const auto found = windowWithProcess(connection.display()))
            pid = found->second;
    });
    return pid;
}

std::optional<FrontApplication> X11FrontWindow::frontApplication() const
{
    X11Connection connection;
    if (!connection.isOpen())
        return std::nullopt;
    Display* display = connection.display();
    std::optional<FrontApplication> application;
    connection.trapErrors([&] {
        const auto found = windowWithProcess(display);
        const Window window = found ? found->first : focusedWindow(display);
        if (window == None || window == DefaultRootWindow(display))
            return;
        const QString windowClass = className(display, window);
        const QString name = windowClass.isEmpty() ? utf8Property(display, window, "_NET_WM_NAME") : windowClass;
        // The identity is built from the class and not from name, so a window title, which can
        // change at any time, does not end up as the identity.
        application = FrontApplication{name, found ? found->second : 0, quint64(window),
                                       applicationIdentity(display, window, windowClass)};
    });
    return application;
}

} // namespace kolvi
