#include "speech/capture/CaptureExclusions.h"

#include "platform/ClockDelay.h"
#include "platform/x11/CompositorProbe.h"
#include "speech/capture/X11CaptureSupport.h"
#include "ui/OwnWindow.h"

#include <QCoreApplication>

namespace kolvi {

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
        if (!change.window)
            continue;
        switch (change.way) {
        case Change::Way::transparent: change.window->setWindowOpacity(change.opacity); break;
        case Change::Way::shaped: X11CaptureSupport::restoreShape(change.shape); break;
        case Change::Way::hidden: change.window->show(); break;
        }
    }
    m_changes.clear();
}

CaptureExclusions::CaptureExclusions(Clock& clock)
    : m_clock(clock)
    , m_compositorProbe(&CompositorProbe::isCompositing)
{
}

CaptureExclusions& CaptureExclusions::shared()
{
    static CaptureExclusions exclusions(Clock::system());
    return exclusions;
}

CaptureExclusions::Restorer::Change CaptureExclusions::takeOff(QWidget* window, bool composited)
{
    using Way = Restorer::Change::Way;
    Restorer::Change change{window, Way::transparent, window->windowOpacity(), {}};
    if (composited) {
        window->setWindowOpacity(0.0);
    } else if (const auto shape = X11CaptureSupport::emptyShape(window->winId())) {
        change.way = Way::shaped;
        change.shape = *shape;
    } else {
        change.way = Way::hidden;
        window->hide();
    }
    return change;
}

QCoro::Task<CaptureExclusions::Restorer> CaptureExclusions::leaveOut()
{
    const bool composited = m_compositorProbe && m_compositorProbe();
    Restorer restorer;
    for (OwnWindow* window : OwnWindow::all())
        if (window->isVisible())
            restorer.m_changes.append(takeOff(window, composited));
    if (!restorer.m_changes.isEmpty()) {
        co_await ClockDelay(m_clock, settleDelay, QCoreApplication::instance(), nullptr);
    }
    co_return restorer;
}

} // namespace kolvi

