#include "speech/capture/CaptureExclusions.h"

#include "platform/x11/X11WindowShape.h"
#include "ui/OwnWindow.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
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

bool liesOver(const OwnWindow* window, const QList<QRect>& areas)
{
    const QRect frame = window->frameGeometry();
    return std::any_of(areas.begin(), areas.end(), [&](const QRect& area) { return area.intersects(frame); });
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
                X11WindowShape::release(change.handle);
            else if (change.window)
                change.window->show();
        }
    }

    void takeOff(OwnWindow* window)
    {
        if (isTakenOff(window))
            return;
        QWindow* handle = window->windowHandle();
        if (handle && X11WindowShape::holdEmpty(handle)) {
            m_changes.append({window, handle, true});
        } else {
            m_changes.append({window, handle, false});
            window->hide();
        }
    }

    bool isEmpty() const { return m_changes.isEmpty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Sent before the window is mapped: shaped now, it never shows.
        if (event->type() == QEvent::Show) {
            auto* window = qobject_cast<OwnWindow*>(watched);
            if (window && !isTakenOff(window) && window->windowHandle()
                && X11WindowShape::holdEmpty(window->windowHandle()))
                m_changes.append({window, window->windowHandle(), true});
        }
        return false;
    }

private:
    bool isTakenOff(const QWidget* window) const
    {
        return std::any_of(m_changes.begin(), m_changes.end(),
                           [window](const Change& change) { return change.window == window; });
    }

    struct Change {
        QPointer<QWidget> window;
        QPointer<QWindow> handle;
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
    for (OwnWindow* window : OwnWindow::all())
        if (window->isVisible() && liesOver(window, areas))
            restorer.m_hold->takeOff(window);
    if (xcb_connection_t* connection = programConnection(); connection && !restorer.m_hold->isEmpty()) {
        xcb_flush(connection);
        co_await QtConcurrent::run(waitForServer, connection);
    }
    co_return restorer;
}

} // namespace kolvi
