#include "speech/capture/CaptureExclusions.h"

#include "platform/x11/X11WindowShape.h"
#include <QApplication>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QtConcurrent>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace kolvi {

namespace {

// The server handles a connection's requests in order: once it has answered one sent after the
// shape changes, it has applied them. libxcb may be used from any thread.
void waitForServer(xcb_connection_t* connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

xcb_connection_t* programConnection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

bool liesOver(const QWindow* window, const QList<QRect>& areas)
{
    const QRect frame = window->frameGeometry();
    return std::any_of(areas.begin(), areas.end(), [&](const QRect& area) { return area.intersects(frame); });
}

// A widget's window is hidden through its widget, which would otherwise still count itself shown.
QWidget* widgetOf(const QWindow* window)
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    const auto found = std::find_if(widgets.begin(), widgets.end(),
                                    [window](const QWidget* widget) { return widget->windowHandle() == window; });
    return found == widgets.end() ? nullptr : *found;
}

} // namespace

// The windows taken off for one grab. While it lives it watches for windows of ours being shown,
// so none appears in the grab.
class CaptureExclusions::Restorer::Hold : public QObject {
public:
    Hold() { QCoreApplication::instance()->installEventFilter(this); }

    ~Hold() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        for (const Change& change : std::as_const(m_changes)) {
            if (change.shaped)
                X11WindowShape::release(change.window);
            else if (change.widget)
                change.widget->show();
            else if (change.window)
                change.window->show();
        }
    }

    void takeOff(QWindow* window)
    {
        if (isTakenOff(window))
            return;
        if (X11WindowShape::holdEmpty(window)) {
            m_changes.append({window, nullptr, true});
            return;
        }
        QWidget* widget = widgetOf(window);
        m_changes.append({window, widget, false});
        if (widget)
            widget->hide();
        else
            window->hide();
    }

    bool isEmpty() const { return m_changes.isEmpty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Sent before the window is mapped: shaped now, it never shows. A tooltip or a menu
        // popping up meanwhile is one of ours as much as a panel is.
        if (event->type() == QEvent::Show) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window && window->isTopLevel() && !isTakenOff(window) && X11WindowShape::holdEmpty(window))
                m_changes.append({window, nullptr, true});
        }
        return false;
    }

private:
    bool isTakenOff(const QWindow* window) const
    {
        return std::any_of(m_changes.begin(), m_changes.end(),
                           [window](const Change& change) { return change.window == window; });
    }

    struct Change {
        QPointer<QWindow> window;
        // Hidden through it when not shaped.
        QPointer<QWidget> widget;
        bool shaped = false; // else hidden
    };
    QList<Change> m_changes;
};

CaptureExclusions::Restorer::Restorer() = default;
CaptureExclusions::Restorer::Restorer(Restorer&&) noexcept = default;
CaptureExclusions::Restorer& CaptureExclusions::Restorer::operator=(Restorer&&) noexcept = default;
CaptureExclusions::Restorer::~Restorer() = default;

CaptureExclusions& CaptureExclusions::shared()
{
    static CaptureExclusions exclusions;
    return exclusions;
}

QCoro::Task<CaptureExclusions::Restorer> CaptureExclusions::leaveOut(QList<QRect> areas)
{
    Restorer restorer;
    restorer.m_hold = std::make_unique<Restorer::Hold>();
    // Every top-level window of the process is the program's own: panels and cards, and also
    // tooltips, menus and popups, which no class of ours makes.
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && liesOver(window, areas))
            restorer.m_hold->takeOff(window);
    if (xcb_connection_t* connection = programConnection(); connection && !restorer.m_hold->isEmpty()) {
        xcb_flush(connection);
        co_await QtConcurrent::run(waitForServer, connection);
    }
    co_return restorer;
}

} // namespace kolvi
