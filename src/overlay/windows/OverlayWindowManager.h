#pragma once

#include "overlay/windows/CompanionCursor.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QScreen>

#include <functional>
#include <memory>

namespace kolvi {

class Clock;
class GlobalClickMonitor;
class CursorOverlayState;
class OverlayWindow;
class YorbDebugLog;

// Owns the click-through overlay windows, one per screen, that carry the companion's cursor and
// marks. The companion alone decides when they are up: it shows them on every screen, rebuilds
// them when the screens change, fades or hides them.
class OverlayWindowManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isShowingOverlay READ isShowingOverlay NOTIFY overlayChanged)
public:
    // The outside world the windows need; each one left empty is the desktop's own.
    struct Environment {
        Clock* clock = nullptr;
        CompanionCursor::PointerSource pointerLocation{}; // global coordinates
        std::function<bool()> isCompositing{}; // whether a compositing manager runs
        // Reports the mouse's moves while overlays are up. With the desktop's own pointer it is the
        // desktop's own; with another pointer and no monitor, the cursors poll that pointer.
        std::unique_ptr<GlobalClickMonitor> pointerMotion{};
        // Where the cursors write where they go; none in a test that doesn't read it.
        YorbDebugLog* log = nullptr;
    };

    // The program's: its clock and log, and the desktop's pointer and compositor.
    explicit OverlayWindowManager(QObject* parent = nullptr);
    explicit OverlayWindowManager(Environment environment, QObject* parent = nullptr);
    ~OverlayWindowManager() override;

    // Kept with the overlay's other state; the overlay plays no first-appearance welcome.
    bool hasShownOverlayBefore = false;

    // Replaces whatever is shown by a fresh window on every given screen, in the order given, each
    // drawing what companionState publishes. Without a state the windows show only the cursor
    // following the mouse.
    void showOverlay(const QList<QScreen*>& screens, CursorOverlayState* companionState = nullptr);
    // Takes every overlay window down at once; harmless when none is shown.
    void hideOverlay();
    // Fades every overlay window out over the given seconds, then takes it down. The list is empty at
    // once, so a following showOverlay never touches the fading windows.
    void fadeOutOverlay(double duration);

    QList<OverlayWindow*> overlayWindows() const;
    bool isShowingOverlay() const { return !m_windows.isEmpty(); }
    // The screens that carry an overlay (screens that went away are left out).
    QList<QScreen*> overlayScreens() const;

signals:
    void overlayChanged();

private:
    QList<QPointer<OverlayWindow>> takeWindows();
    // Whether the mouse's moves are reported; starts the monitor when it isn't running yet.
    bool followPointerMotion();
    void reportPointerMotion();

    Environment m_environment;
    std::unique_ptr<CursorOverlayState> m_restingState;
    QList<QPointer<OverlayWindow>> m_windows;
    QList<QPointer<OverlayWindow>> m_fading; // taken from m_windows, deleted once faded
    bool m_pointerMotionRunning = false;
};

} // namespace kolvi
