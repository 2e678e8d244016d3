#pragma once

#include "platform/Clock.h"

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace kolvi {

// Keeps the program's own windows (every OwnWindow: panel, toasts, pill, overlay, cards) out of a
// screenshot. X11 can't leave windows out of a grab, so for the time of the grab they are given an
// empty shape, then their shape is put back. That doesn't unmap them: the panel keeps the keyboard
// and stays open. A shape set meanwhile (a window resizing or redrawing) waits for the end of the
// grab, and a window of ours shown meanwhile is taken off before it appears. Only where windows
// can't be shaped are they hidden.
class CaptureExclusions {
public:
    // How long the screen is given to redraw without our windows before it is grabbed.
    static constexpr std::chrono::milliseconds settleDelay{50};

    // Puts the windows back when it goes away.
    class Restorer {
    public:
        Restorer();
        Restorer(Restorer&&) noexcept;
        Restorer& operator=(Restorer&&) noexcept;
        ~Restorer();
        Restorer(const Restorer&) = delete;
        Restorer& operator=(const Restorer&) = delete;

    private:
        friend class CaptureExclusions;
        class Hold;
        std::unique_ptr<Hold> m_hold;
    };

    explicit CaptureExclusions(Clock& clock);

    static CaptureExclusions& shared();

    // Takes the program's visible windows off the screen and waits until the screen has redrawn
    // without them (not at all when none was visible).
    QCoro::Task<Restorer> leaveOut();

private:
    Clock& m_clock;
};

} // namespace kolvi
