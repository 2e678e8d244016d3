#pragma once

#include <QCoroTask>
#include <QList>
#include <QRect>

#include <memory>

namespace kolvi {

// Keeps the program's own windows (every top-level window of the process: panel, toasts, pill,
// overlay, cards, and the tooltips and menus they pop up) out of a screenshot. X11 can't leave
// windows out of a grab, so for the time of the grab they are given an empty shape, then their
// shape is put back. That doesn't unmap them: the panel keeps the keyboard and stays open. A shape
// set meanwhile (a window resizing or redrawing) waits for the end of the grab, and a window of
// ours shown meanwhile is taken off before it appears. Only where windows can't be shaped are they
// hidden.
class CaptureExclusions {
public:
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

    static CaptureExclusions& shared();

    // Takes the program's visible windows that lie over any of areas (Qt's global coordinates) off
    // the screen and waits, off the main thread, until the X server has applied that; not at all
    // when none lies over them. Windows elsewhere stay as they are.
    QCoro::Task<Restorer> leaveOut(QList<QRect> areas);
};

} // namespace kolvi
