#include "speech/capture/CaptureExclusions.h"

#include "platform/ClockDelay.h"
#include "platform/x11/X11WindowShape.h"
#include "ui/OwnWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWindow>

#include <algorithm>

namespace kolvi {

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

CaptureExclusions::CaptureExclusions(Clock& clock) : m_clock(clock)
{
}

CaptureExclusions& CaptureExclusions::shared()
{
    static CaptureExclusions exclusions(Clock::system());
    return exclusions;
}

QCoro::Task<CaptureExclusions::Restorer> CaptureExclusions::leaveOut()
{
    Restorer restorer;
    restorer.m_hold = std::make_unique<Restorer::Hold>();
    for (OwnWindow* window : OwnWindow::all())
        if (window->isVisible())
            restorer.m_hold->takeOff(window);
    if (!restorer.m_hold->isEmpty()) {
        co_await ClockDelay(m_clock, settleDelay, QCoreApplication::instance(), nullptr);
    }
    co_return restorer;
}

} // namespace kolvi
