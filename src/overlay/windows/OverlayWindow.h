#pragma once

#include "overlay/windows/CompanionCursor.h"
#include "platform/Clock.h"
#include "ui/OwnWindow.h"

#include <QPointer>

#include <chrono>
#include <functional>

class QScreen;

namespace kolvi {

class BlueCursorView;
class CursorOverlayState;
class YorbDebugLog;

// The click-through window that covers one screen and carries that screen's overlay view. It
// stays above every other window on every desktop, never takes the keyboard or the mouse and is
// left out of screenshots. Where no compositing manager runs, its shape follows what it draws.
class OverlayWindow : public OwnWindow {
    Q_OBJECT
public:
    struct Setup {
        Clock* clock = nullptr;
        CompanionCursor::PointerSource pointerLocation;
        bool composited = true;
        YorbDebugLog* log = nullptr;
    };

    OverlayWindow(QScreen* screen, const QRectF& screenFrame, CursorOverlayState& state, const Setup& setup);

    QScreen* screen() const { return m_screen; }
    // The screen's frame in global coordinates.
    QRectF screenFrame() const { return m_screenFrame; }
    // The overlay view, until the window is taken down.
    BlueCursorView* view() const;

    void showOnScreen();
    // Hides the window and tears its view down, which stops the cursor's timers.
    void takeDown();
    // Fades the window to transparent over the given time, then takes it down and calls done.
    void fadeOut(std::chrono::milliseconds duration, std::function<void()> done);

private:
    void applyShape(const QRegion& region);

    QPointer<QScreen> m_screen;
    QRectF m_screenFrame;
    Clock& m_clock;
    QPointer<BlueCursorView> m_view;
    TimerHandle m_fadeTimer;
};

} // namespace kolvi
