#include "companion/system/PressContextSource.h"

#include "platform/x11/X11FrontWindow.h"

#include <QCoroFuture>
#include <QtConcurrent>

namespace kolvi {

DesktopPressContext::DesktopPressContext() = default;

DesktopPressContext::~DesktopPressContext() = default;

QCoro::Task<std::optional<FrontApplication>> DesktopPressContext::frontApplication()
{
    // A few X round trips on a connection of its own: off the GUI thread.
    QFuture<std::optional<FrontApplication>> reading =
        QtConcurrent::run([] { return X11FrontWindow().frontApplication(); });
    const std::optional<FrontApplication> application = co_await reading;
    co_return application;
}

QCoro::Task<FocusedElementSnapshot> DesktopPressContext::focusedElement()
{
    // Made at the first press: a companion that never hears a chord never talks to the bus.
    if (!m_probe)
        m_probe = std::make_unique<FocusedTextFieldProbe>();
    return m_probe->readFocusedElement();
}

} // namespace kolvi
