/*
 * Sets the bounding shape or widget mask of a window, and can hold a window at an empty shape for
 * a while. The state shared by all calls is the table from holds(): while a window has an entry
 * there, setBoundingRegion() and setWidgetMask() store their work in it instead of doing it.
 * holdEmpty() saves the shape and makes the entry; release() removes it, restores the saved shape
 * and then runs the stored work. A window destroyed while held drops its entry by itself.
 */
#include "platform/x11/X11WindowShape.h"

#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <functional>
#include <vector>

namespace kolvi {

namespace {

struct Hold {
    // The X id from the start of the hold; release() restores the shape on this id.
    unsigned long window = 0;
    XserverRegion savedRegion = None; // none: the window had no shape of its own
    std::function<void()> latest; // the shape set while held
    QMetaObject::Connection windowGone;
};

// Touched on the GUI thread only, as every window is.
QHash<QWindow*, Hold>& holds()
{
    static QHash<QWindow*, Hold> held;
    return held;
}

// Null on any platform but xcb, so callers need no platform check of their own.
Display* x11Display()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

void applyRegion(QWindow* window, const QRegion& region)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    const qreal ratio = window->devicePixelRatio();
    std::vector<xcb_rectangle_t> rectangles;
    rectangles.reserve(size_t(region.rectCount()));
    for (const QRect& rect : region) {
        // The edges are scaled and rounded rather than the size, so rectangles that touch still
        // touch afterwards. At ratio 1.5, one-pixel-wide rectangles at x 0 and x 1 become columns
        // 0 to 1 and column 2, with no gap or overlap.
        const QRect device(QPoint(qRound(rect.x() * ratio), qRound(rect.y() * ratio)),
                           QPoint(qRound((rect.right() + 1) * ratio) - 1, qRound((rect.bottom() + 1) * ratio) - 1));
        rectangles.push_back(
            {qint16(device.x()), qint16(device.y()), quint16(device.width()), quint16(device.height())});
    }
    xcb_connection_t* connection = x11->connection();
    // An empty region sends zero rectangles, which sets an empty shape; it does not remove the
    // shape.
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED,
                         xcb_window_t(window->winId()), 0, 0, uint32_t(rectangles.size()), rectangles.data());
    xcb_flush(connection);
}

void applyMask(QWidget* widget, const QRegion& region)
{
    // Unlike in applyRegion(), an empty region here means no mask, so the whole widget shows.
    if (region.isEmpty())
        widget->clearMask();
    else
        widget->setMask(region);
}

// Keeps what the window is given while held; false when it isn't held.
bool keptWhileHeld(QWindow* window, std::function<void()> apply)
{
    const auto hold = holds().find(window);
    if (hold == holds().end())
        return false;
    // Only the last request survives: each one replaces the one before, whether it was a region or
    // a mask.
    hold->latest = std::move(apply);
    return true;
}

} // namespace

void X11WindowShape::setBoundingRegion(QWindow* window, const QRegion& region)
{
    // The stored call may run much later, so it holds a QPointer; applyRegion() ignores the null
    // left by a destroyed window.
    if (!keptWhileHeld(window, [target = QPointer<QWindow>(window), region] { applyRegion(target, region); }))
        applyRegion(window, region);
}

void X11WindowShape::setWidgetMask(QWidget* window, const QRegion& region)
{
    const auto apply = [target = QPointer<QWidget>(window), region] {
        if (target)
            applyMask(target, region);
    };
    // A widget without a window handle can't be in the table, so its mask is set at once.
    if (!window->windowHandle() || !keptWhileHeld(window->windowHandle(), apply))
        applyMask(window, region);
}

bool X11WindowShape::holdEmpty(QWindow* window)
{
    // A second hold would save the empty shape as the window's own. Holds are not counted: one
    // release() ends them however often this was called.
    if (holds().contains(window))
        return true;
    Display* display = x11Display();
    int eventBase = 0;
    int errorBase = 0;
    if (!display || !window || !XFixesQueryExtension(display, &eventBase, &errorBase)
        || !XShapeQueryExtension(display, &eventBase, &errorBase))
        return false;
    const auto id = static_cast<::Window>(window->winId());
    Bool boundingShaped = False;
    Bool clipShaped = False;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    // Only boundingShaped is used afterwards, so the clip extents may overwrite the bounding ones.
    XShapeQueryExtents(display, id, &boundingShaped, &x, &y, &width, &height, &clipShaped, &x, &y, &width, &height);
    // The copy has to be taken before the empty shape is set below, or the window's own shape
    // would be lost.
    Hold hold{id,
              boundingShaped ? XFixesCreateRegionFromWindow(display, id, WindowRegionBounding) : XserverRegion(None),
              {},
              {}};
    // A region with no rectangles hides the window, whereas passing None would remove its shape
    // and show all of it.
    const XserverRegion empty = XFixesCreateRegion(display, nullptr, 0);
    XFixesSetWindowShapeRegion(display, id, ShapeBounding, 0, 0, empty);
    XFixesDestroyRegion(display, empty);
    XFlush(display);
    // A window that goes away while held takes its X window with it: only the saved region is left.
    hold.windowGone = QObject::connect(window, &QObject::destroyed, [window] {
        // The window is already being destroyed here, so its pointer serves only as the key.
        const Hold gone = holds().take(window);
        if (Display* x11 = x11Display(); x11 && gone.savedRegion != None)
            XFixesDestroyRegion(x11, gone.savedRegion);
    });
    holds().insert(window, hold);
    return true;
}

void X11WindowShape::release(QWindow* window)
{
    const auto found = holds().find(window);
    if (found == holds().end())
        return;
    const Hold hold = std::move(*found);
    // The entry goes before the stored work runs, so shapes set from then on reach the window
    // instead of being kept.
    holds().erase(found);
    // The window usually outlives the hold; without this, every hold would leave one more
    // connection on it.
    QObject::disconnect(hold.windowGone);
    if (Display* display = x11Display()) {
        // Setting no region takes the window's own shape away again.
        XFixesSetWindowShapeRegion(display, hold.window, ShapeBounding, 0, 0, hold.savedRegion);
        if (hold.savedRegion != None)
            XFixesDestroyRegion(display, hold.savedRegion);
        XFlush(display);
    }
    // Runs after the restore, so a shape set during the hold replaces the saved one.
    if (hold.latest)
        hold.latest();
}

} // namespace kolvi
