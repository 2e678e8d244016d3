#pragma once

#include "platform/Clock.h"
#include "speech/capture/X11CaptureSupport.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

namespace kolvi {

// Keeps the program's own windows (every OwnWindow: panel, toasts, pill, overlay, cards) out of a
// screenshot. X11 can't leave windows out of a grab, so for the moment of the grab they are made
// fully transparent where a compositing manager runs and given an empty shape where none runs,
// then restored. Neither unmaps them: the panel keeps the keyboard and stays open. Only where
// windows can't be shaped are they hidden.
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
            enum class Way { transparent, shaped, hidden };
            QPointer<QWidget> window;
            Way way = Way::hidden;
            qreal opacity = 1.0;
            X11CaptureSupport::SavedShape shape;
        };
        void restore();
        QList<Change> m_changes;
    };

    explicit CaptureExclusions(Clock& clock);

    static CaptureExclusions& shared();

    // Takes the program's visible windows off the screen and waits until the screen has redrawn
    // without them (not at all when none was visible).
    QCoro::Task<Restorer> leaveOut();

    // Whether a compositing manager runs: decides between transparency and an empty shape.
    // Replaceable for tests.
    void setCompositorProbe(std::function<bool()> probe) { m_compositorProbe = std::move(probe); }

private:
    static Restorer::Change takeOff(QWidget* window, bool composited);

    Clock& m_clock;
    std::function<bool()> m_compositorProbe;
};

} // namespace kolvi
