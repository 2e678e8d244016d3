#include "speech/capture/CaptureExclusions.h"

#include "speech/capture/X11CaptureSupport.h"

#include <QCoroSignal>

namespace kolvi {

namespace {

// Fires once when the clock says the delay is over, so a coroutine can wait on the injected clock.
class ClockDelay : public QObject {
    Q_OBJECT
public:
    ClockDelay(Clock& clock, std::chrono::milliseconds delay)
    {
        m_task = clock.schedule(delay, this, [this] { emit elapsed(); });
    }

signals:
    void elapsed();

private:
    ScheduledTaskPtr m_task;
};

template <typename T>
void prune(QList<QPointer<T>>& list)
{
    list.removeIf([](const QPointer<T>& entry) { return entry.isNull(); });
}

} // namespace

CaptureExclusions::Restorer& CaptureExclusions::Restorer::operator=(Restorer&& other) noexcept
{
    if (this != &other) {
        restore();
        m_changes = std::move(other.m_changes);
        other.m_changes.clear();
    }
    return *this;
}

CaptureExclusions::Restorer::~Restorer()
{
    restore();
}

void CaptureExclusions::Restorer::restore()
{
    for (const Change& change : std::as_const(m_changes)) {
        if (change.widget) {
            if (change.madeTransparent)
                change.widget->setWindowOpacity(change.opacity);
            else
                change.widget->show();
        } else if (change.window) {
            if (change.madeTransparent)
                change.window->setOpacity(change.opacity);
            else
                change.window->show();
        }
    }
    m_changes.clear();
}

CaptureExclusions::CaptureExclusions(Clock& clock)
    : m_clock(clock)
    , m_compositorProbe(&X11CaptureSupport::compositorRunning)
{
}

CaptureExclusions& CaptureExclusions::shared()
{
    static CaptureExclusions exclusions(Clock::system());
    return exclusions;
}

void CaptureExclusions::add(QWidget* widget)
{
    prune(m_widgets);
    if (widget && !m_widgets.contains(widget))
        m_widgets.append(widget);
}

void CaptureExclusions::add(QWindow* window)
{
    prune(m_windows);
    if (window && !m_windows.contains(window))
        m_windows.append(window);
}

void CaptureExclusions::remove(QObject* windowOrWidget)
{
    m_widgets.removeIf([&](const QPointer<QWidget>& entry) { return entry.isNull() || entry == windowOrWidget; });
    m_windows.removeIf([&](const QPointer<QWindow>& entry) { return entry.isNull() || entry == windowOrWidget; });
}

CaptureExclusions::Restorer::Change CaptureExclusions::takeOff(QWidget* widget, QWindow* window, bool composited)
{
    Restorer::Change change{widget, window, composited, 1.0};
    if (widget) {
        change.opacity = widget->windowOpacity();
        composited ? widget->setWindowOpacity(0.0) : widget->hide();
    } else {
        change.opacity = window->opacity();
        composited ? window->setOpacity(0.0) : window->hide();
    }
    return change;
}

QCoro::Task<CaptureExclusions::Restorer> CaptureExclusions::leaveOut()
{
    prune(m_widgets);
    prune(m_windows);
    const bool composited = m_compositorProbe && m_compositorProbe();
    Restorer restorer;
    for (const QPointer<QWidget>& widget : std::as_const(m_widgets))
        if (widget->isWindow() && widget->isVisible())
            restorer.m_changes.append(takeOff(widget, nullptr, composited));
    for (const QPointer<QWindow>& window : std::as_const(m_windows))
        if (window->isVisible())
            restorer.m_changes.append(takeOff(nullptr, window, composited));
    if (!restorer.m_changes.isEmpty()) {
        ClockDelay delay(m_clock, settleDelay);
        co_await qCoro(&delay, &ClockDelay::elapsed);
    }
    co_return restorer;
}

} // namespace kolvi

#include "CaptureExclusions.moc"
