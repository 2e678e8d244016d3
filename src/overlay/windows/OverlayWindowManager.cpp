/*
 * Puts up one overlay window per given screen and takes the set down again, at once or by fading.
 * Both ways down start with takeWindows(), which empties m_windows, stops the pointer monitor and
 * announces the change; hideOverlay() and fadeOutOverlay() differ in what they do with the windows
 * it returns. While an overlay is up, a monitor that could be started passes the mouse's moves
 * through reportPointerMotion() to each window's cursor. Windows are held by QPointer, so one
 * deleted elsewhere leaves a null entry that the loops here skip.
 */
#include "overlay/windows/OverlayWindowManager.h"

#include "core/YorbDebugLog.h"
#include "overlay/windows/BlueCursorView.h"
#include "overlay/windows/CursorOverlayState.h"
#include "overlay/windows/OverlayWindow.h"
#include "platform/Clock.h"
#include "platform/geometry/GlobalCoordinates.h"
#include "platform/x11/CompositorProbe.h"
#include "platform/x11/XInputClickMonitor.h"
#include "ui/YorbCursorColor.h"

#include <chrono>

namespace kolvi {

namespace {

// What the windows draw before the companion hands them its state: a cursor trailing the mouse.
class RestingOverlayState : public CursorOverlayState {
public:
    VoiceMode voiceMode() const override { return VoiceMode::resting; }
    qreal currentAudioPowerLevel() const override { return 0; }
    QColor cursorColor() const override { return YorbCursorColor::current().color(); }
    std::optional<PointingTarget> pointingTarget() const override { return std::nullopt; }
    bool hasPendingPointingSteps() const override { return false; }
    QList<ScreenAnnotation> screenAnnotations() const override { return {}; }
    void advancePointingTour() override { }
    void clearDetectedElement() override { }
};

// The program's clock and log; the rest comes from the desktop.
OverlayWindowManager::Environment programEnvironment()
{
    OverlayWindowManager::Environment environment;
    environment.clock = &Clock::system();
    environment.log = &YorbDebugLog::shared();
    return environment;
}

// Fills what the caller left empty. The monitor is made only when the pointer's source was empty
// too: an environment with its own pointerLocation and no pointerMotion keeps a null monitor, and
// followPointerMotion() then returns false.
OverlayWindowManager::Environment withDesktopDefaults(OverlayWindowManager::Environment environment)
{
    Q_ASSERT(environment.clock);
    if (!environment.pointerLocation) {
        environment.pointerLocation = &GlobalCoordinates::pointerLocation;
        if (!environment.pointerMotion)
            environment.pointerMotion = std::make_unique<XInputClickMonitor>();
    }
    if (!environment.isCompositing)
        environment.isCompositing = &CompositorProbe::isCompositing;
    return environment;
}

} // namespace

OverlayWindowManager::OverlayWindowManager(QObject* parent) : OverlayWindowManager(programEnvironment(), parent)
{
}

OverlayWindowManager::OverlayWindowManager(Environment environment, QObject* parent)
    : QObject(parent)
    , m_environment(withDesktopDefaults(std::move(environment)))
    , m_restingState(std::make_unique<RestingOverlayState>())
{
}

// The members go after this body, so m_restingState still exists while the windows that draw it
// are deleted. Null entries do no harm, and a window already waiting for its deleteLater() can be
// deleted here: Qt drops the pending deletion.
OverlayWindowManager::~OverlayWindowManager()
{
    // Windows still fading out draw a state that may go with this manager: they go first.
    qDeleteAll(m_windows + m_fading);
}

void OverlayWindowManager::showOverlay(const QList<QScreen*>& screens, CursorOverlayState* companionState)
{
    // Comes before the test for screens, so an empty list just hides the overlay. When windows are
    // replaced, overlayChanged is emitted twice: here with none shown, and below with the new set.
    hideOverlay();
    if (screens.isEmpty())
        return;
    CursorOverlayState& state = companionState ? *companionState : *m_restingState;
    const OverlayWindow::Setup setup{m_environment.clock, m_environment.pointerLocation, m_environment.isCompositing(),
                                     m_environment.log};
    const GlobalCoordinates coordinates = GlobalCoordinates::current();
    // Settled before the windows are made, so that each can be told. A move reported in between
    // finds no window and does nothing.
    const bool motionReported = followPointerMotion();
    for (QScreen* screen : screens) {
        auto* window = new OverlayWindow(screen, coordinates.frameOf(screen), state, setup);
        if (motionReported)
            window->view()->cursor().followReportedMotion();
        m_windows.append(window);
        window->showOnScreen();
    }
    emit overlayChanged();
}

bool OverlayWindowManager::followPointerMotion()
{
    // If the start fails, the flag stays false and the next showOverlay() tries again. The
    // callback may hold this, because the monitor belongs to m_environment and goes with the
    // manager.
    if (!m_pointerMotionRunning && m_environment.pointerMotion) {
        m_pointerMotionRunning = m_environment.pointerMotion->start(GlobalClickMonitor::Event::pointerMoved,
                                                                    [this] { reportPointerMotion(); });
    }
    return m_pointerMotionRunning;
}

void OverlayWindowManager::reportPointerMotion()
{
    // Fading windows have left m_windows, so their cursors hear of no further moves.
    for (OverlayWindow* window : overlayWindows()) {
        if (BlueCursorView* view = window->view())
            view->cursor().pointerMoved();
    }
}

// The list is swapped out before the signal, so a slot that asks isShowingOverlay() gets false.
// Nothing is emitted when the list was empty already. Entries of the result may be null.
QList<QPointer<OverlayWindow>> OverlayWindowManager::takeWindows()
{
    QList<QPointer<OverlayWindow>> windows;
    windows.swap(m_windows);
    // No overlay, no moves to follow: the monitor stops until the next one is shown.
    if (m_pointerMotionRunning) {
        m_environment.pointerMotion->stop();
        m_pointerMotionRunning = false;
    }
    if (!windows.isEmpty())
        emit overlayChanged();
    return windows;
}

void OverlayWindowManager::hideOverlay()
{
    for (const QPointer<OverlayWindow>& window : takeWindows()) {
        if (!window)
            continue;
        // The object lives on until the event loop deletes it, so a window's own handler may be on
        // the call stack here.
        window->takeDown();
        window->deleteLater();
    }
}

void OverlayWindowManager::fadeOutOverlay(double duration)
{
    // Seconds become whole milliseconds, the rest cut off: 0.25 gives 250, 0.0015 gives 1.
    const std::chrono::milliseconds fade(qint64(duration * 1000));
    // Entries of windows that finished fading and were deleted are dropped here, so the list
    // doesn't grow with each fade.
    m_fading.removeIf([](const QPointer<OverlayWindow>& window) { return window.isNull(); });
    for (const QPointer<OverlayWindow>& window : takeWindows()) {
        if (!window)
            continue;
        m_fading.append(window);
        // The callback holds its own copy of the pointer, since the list walked here is gone when
        // the fade ends.
        window->fadeOut(fade, [window] { window->deleteLater(); });
    }
}

QList<OverlayWindow*> OverlayWindowManager::overlayWindows() const
{
    QList<OverlayWindow*> windows;
    for (const QPointer<OverlayWindow>& window : m_windows) {
        if (window)
            windows.append(window);
    }
    return windows;
}

QList<QScreen*> OverlayWindowManager::overlayScreens() const
{
    QList<QScreen*> screens;
    for (OverlayWindow* window : overlayWindows()) {
        if (window->screen())
            screens.append(window->screen());
    }
    return screens;
}

} // namespace kolvi
