#pragma once

#include "platform/Clock.h"

#include <QEasingCurve>
#include <QObject>

#include <chrono>
#include <functional>

namespace kolvi {

// A progress from 0 to 1 moved frame by frame on the clock, so an animation runs on the same time
// as everything else (tests advance it). The curve gives the progress at a number of seconds in.
class ClockTween : public QObject {
    Q_OBJECT
public:
    struct Curve {
        std::function<double(double seconds)> progress;
        double seconds = 0;
    };

    static constexpr std::chrono::milliseconds frameInterval{16};

    explicit ClockTween(Clock& clock, QObject* parent = nullptr);

    // Calls onFrame with the progress at every frame, and last with exactly 1. Replaces a run in progress.
    void start(Curve curve, std::function<void(double progress)> onFrame);
    void stop();
    bool isRunning() const { return m_frames.isActive(); }

    static Curve easing(const QEasingCurve& curve, double seconds);
    // A spring released from rest at 0 towards 1; ends once it is within a thousandth of 1.
    static Curve spring(double response, double dampingFraction);

private:
    void frame();

    Clock& m_clock;
    Curve m_curve;
    std::function<void(double)> m_onFrame;
    std::chrono::milliseconds m_startedAt{0};
    TimerHandle m_frames;
};

} // namespace kolvi
