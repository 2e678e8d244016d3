#pragma once

#include <QEasingCurve>

namespace kolvi {

// A number that moves to each new target along a timing curve or a damped spring, read at any
// moment of the clock (seconds). A spring keeps its speed when it is given a new target midway.
class AnimatedValue {
public:
    struct Curve {
        QEasingCurve::Type type = QEasingCurve::Linear;
        double seconds = 0;
        double delaySeconds = 0;
        // Swings back and forth between the start and the target for as long as nothing replaces it.
        bool repeatsReversing = false;
    };
    struct Spring {
        double response = 0.5; // seconds of one undamped oscillation
        double dampingFraction = 1; // 1: no overshoot
    };

    explicit AnimatedValue(double value = 0) : m_from(value), m_target(value) { }

    // Jumps to value at once.
    void set(double value);
    void animate(double target, double now, Curve curve);
    void animate(double target, double now, Spring spring);

    double target() const { return m_target; }
    double value(double now) const;
    bool isSettled(double now) const;

private:
    enum class Motion { none, curve, spring };
    double velocity(double now) const;
    // Offset from the target and its speed, t seconds into the spring's motion.
    void springState(double t, double& offset, double& speed) const;

    Motion m_motion = Motion::none;
    double m_from;
    double m_target;
    double m_start = 0;
    double m_startVelocity = 0;
    Curve m_curve;
    Spring m_spring;
};

} // namespace kolvi
