/*
 * Sets up a transparent, input-ignoring window over one screen and runs its life from showing to
 * removal. The constructor creates the view, showOnScreen() places and raises the window, and
 * takeDown() or fadeOut() ends it by deleting the view. Without compositing, the view's drawn
 * region is also applied as the window's shape.
 */
#include "overlay/windows/OverlayWindow.h"

#include "overlay/windows/BlueCursorView.h"
#include "platform/x11/X11WindowShape.h"

#include <QEasingCurve>
#include <QScreen>
#include <QWindow>

namespace kolvi {

OverlayWindow::OverlayWindow(QScreen* screen, const QRectF& screenFrame, CursorOverlayState& state, const Setup& setup)
    : OwnWindow(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput
                | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint)
    , m_screen(screen)
    , m_screenFrame(screenFrame)
    , m_clock(*setup.clock)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Kolvi overlay"));
    setGeometry(screen->geometry());
    m_view = new BlueCursorView(screenFrame, state, m_clock, setup.pointerLocation, setup.composited, setup.log, this);
    m_view->setGeometry(rect());
    if (!setup.composited)
        connect(m_view, &BlueCursorView::drawnRegionChanged, this, &OverlayWindow::applyShape);
}

BlueCursorView* OverlayWindow::view() const
{
    return m_view;
}

void OverlayWindow::showOnScreen()
{
    winId(); // the native window exists before it is shaped or placed
    if (m_screen)
        windowHandle()->setScreen(m_screen);
    // The guarded pointer is null once the screen object is gone; the window then keeps its
    // present geometry.
    setGeometry(m_screen ? m_screen->geometry() : geometry());
    if (m_view && !m_view->isComposited())
        applyShape(QRegion()); // nothing drawn yet: nothing of the window may show
    show();
    raise();
}

void OverlayWindow::applyShape(const QRegion& region)
{
    X11WindowShape::setBoundingRegion(windowHandle(), region);
}

void OverlayWindow::takeDown()
{
    m_fadeTimer.cancel();
    hide();
    // Deleting the view also nulls the guarded pointer, so view() returns null from here on and a
    // second call deletes nothing.
    delete m_view; // its cursor's timers go with it
}

void OverlayWindow::fadeOut(std::chrono::milliseconds duration, std::function<void()> done)
{
    const auto start = m_clock.monotonic();
    auto step = [this, start, duration, done = std::move(done)] {
        // Progress comes from the clock, not from counted ticks, so late ticks do not stretch the
        // fade. A duration of zero counts as finished at the first tick, which also avoids
        // dividing by zero.
        const double progress =
            duration.count() > 0 ? double((m_clock.monotonic() - start).count()) / duration.count() : 1;
        if (progress < 1) {
            // The fade starts slowly and speeds up: halfway through, the eased value is 0.25 and
            // the opacity still 0.75.
            setWindowOpacity(1 - QEasingCurve(QEasingCurve::InQuad).valueForProgress(progress));
            return;
        }
        takeDown();
        done();
    };
    m_fadeTimer = m_clock.repeat(CompanionCursor::followInterval, this, std::move(step));
}

} // namespace kolvi
