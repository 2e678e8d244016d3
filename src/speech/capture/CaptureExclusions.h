#pragma once

#include "platform/Clock.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <functional>
#include <memory>

namespace kolvi {

// The program's own top-level windows (overlay, pill, panel, cards) that must not appear in a
// screenshot. X11 can't leave windows out of a grab, so for the moment of the grab they are made
// fully transparent where a compositing manager runs (no unmapping, no flicker of the window
// manager) and hidden where none runs, then restored.
class CaptureExclusions {
public:
    // How long the screen is given to redraw without our windows before it is grabbed.
    static constexpr std::chrono::milliseconds settleDelay{50};

    // Restores what leaveOut() changed when it goes away.
    class Restorer {
    public:
        Restorer() = default;
        Restorer(Restorer&&) noexcept = default;
        Restorer& operator=(Restorer&&) noexcept;
        ~Restorer();
        Restorer(const Restorer&) = delete;
        Restorer& operator=(const Restorer&) = delete;

    private:
        friend class CaptureExclusions;
        struct Change {
            QPointer<QWidget> widget;
            QPointer<QWindow> window;
            bool madeTransparent = false;
            qreal opacity = 1.0;
        };
        void restore();
        QList<Change> m_changes;
    };

    explicit CaptureExclusions(Clock& clock);

    // The registry the program's windows join; entries leave on their own when destroyed.
    static CaptureExclusions& shared();

    void add(QWidget* widget);
    void add(QWindow* window);
    void remove(QObject* windowOrWidget);

    // Takes the visible registered windows off the screen and waits until the screen has redrawn
    // without them (not at all when none was visible).
    QCoro::Task<Restorer> leaveOut();

    // Whether a compositing manager runs: decides between transparency and hiding.
    // Replaceable for tests.
    void setCompositorProbe(std::function<bool()> probe) { m_compositorProbe = std::move(probe); }

private:
    Restorer::Change takeOff(QWidget* widget, QWindow* window, bool composited);

    Clock& m_clock;
    std::function<bool()> m_compositorProbe;
    QList<QPointer<QWidget>> m_widgets;
    QList<QPointer<QWindow>> m_windows;
};

} // namespace kolvi
