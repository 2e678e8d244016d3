/*
 * Computes a moving number from its start, target and start time instead of stepping it, so
 * reading it changes nothing and frames may come at any rate. animate() records where the value is
 * now and switches the motion; value(), velocity() and isSettled() then work from those fields.
 * The caller supplies the time, which has to come from the same clock, in seconds, on every call.
 */
#include "overlay/windows/AnimatedValue.h"

#include <cmath>
#include <numbers>

namespace kolvi {

namespace {

// A spring counts as at rest once its motion has decayed this many time constants.
constexpr double springRestTimeConstants = 7;

} // namespace

void AnimatedValue::set(double value)
{
    m_motion = Motion::none;
    m_from = value;
    m_target = value;
}

void AnimatedValue::animate(double target, double now, Curve curve)
{
    // A curve without duration would divide by zero in value(), so it becomes a jump and its delay
    // is ignored.
    if (curve.seconds <= 0) {
        set(target);
        return;
    }
    // Read before the other fields change, because value() still needs the old motion.
    m_from = value(now);
    m_target = target;
    m_start = now;
    m_curve = curve;
    m_motion = Motion::curve;
}

void AnimatedValue::animate(double target, double now, Spring spring)
{
    // Position and velocity are both taken from the old motion before its fields are overwritten.
    // After a curve velocity() gives 0, so the spring starts from rest.
    const double from = value(now);
    m_startVelocity = velocity(now);
    m_from = from;
    m_target = target;
    m_start = now;
    m_spring = spring;
    m_motion = Motion::spring;
}

void AnimatedValue::springState(double t, double& offset, double& speed) const
{
    // The response is a divisor here and in isSettled(), so it must be above 0.
    const double omega = 2 * std::numbers::pi / m_spring.response;
    const double zeta = m_spring.dampingFraction;
    const double x0 = m_from - m_target;
    const double v0 = m_startVelocity;
    if (zeta < 1) {
        const double decay = zeta * omega;
        const double omegaD = omega * std::sqrt(1 - zeta * zeta);
        // Chosen so that the speed at t = 0 comes out as v0, which is -decay * x0 + omegaD * b.
        const double b = (v0 + decay * x0) / omegaD;
        const double envelope = std::exp(-decay * t);
        const double c = std::cos(omegaD * t);
        const double s = std::sin(omegaD * t);
        offset = envelope * (x0 * c + b * s);
        speed = -decay * offset + envelope * omegaD * (b * c - x0 * s);
    } else {
        // A fraction of 1 or more moves as a critically damped spring, and isSettled() uses the
        // same decay rate for it.
        const double envelope = std::exp(-omega * t);
        const double b = v0 + omega * x0;
        offset = envelope * (x0 + b * t);
        speed = -omega * offset + envelope * b;
    }
}

double AnimatedValue::value(double now) const
{
    const double t = now - m_start;
    switch (m_motion) {
    case Motion::none:
        return m_target;
    case Motion::curve: {
        double progress = (t - m_curve.delaySeconds) / m_curve.seconds;
        if (m_curve.repeatsReversing && progress > 0) {
            // The whole part counts finished swings, and odd ones run backwards: progress 1.25
            // becomes 0.25 and then 0.75, while 2.25 becomes 0.25.
            const double swing = std::floor(progress);
            progress -= swing;
            if (std::fmod(swing, 2) != 0)
                progress = 1 - progress;
            return m_from + (m_target - m_from) * QEasingCurve(m_curve.type).valueForProgress(progress);
        }
        if (progress <= 0)
            return m_from;
        if (progress >= 1)
            return m_target;
        return m_from + (m_target - m_from) * QEasingCurve(m_curve.type).valueForProgress(progress);
    }
    case Motion::spring: {
        // Past the rest point the leftover offset is dropped; by then the envelope has shrunk to
        // exp(-7), below a thousandth.
        if (isSettled(now))
            return m_target;
        double offset = 0;
        double speed = 0;
        springState(t, offset, speed);
        return m_target + offset;
    }
    }
    return m_target;
}

double AnimatedValue::velocity(double now) const
{
    if (m_motion != Motion::spring || isSettled(now))
        return 0;
    double offset = 0;
    double speed = 0;
    springState(now - m_start, offset, speed);
    return speed;
}

bool AnimatedValue::isSettled(double now) const
{
    const double t = now - m_start;
    switch (m_motion) {
    case Motion::none:
        return true;
    case Motion::curve:
        // A reversing curve does not settle by itself; it runs until set() or another animate()
        // replaces it.
        return !m_curve.repeatsReversing && t >= m_curve.delaySeconds + m_curve.seconds;
    case Motion::spring: {
        const double omega = 2 * std::numbers::pi / m_spring.response;
        const double decay = m_spring.dampingFraction < 1 ? m_spring.dampingFraction * omega : omega;
        // With the default spring the decay is about 12.57 per second, so rest comes after about
        // 0.56 seconds.
        return t * decay >= springRestTimeConstants;
    }
    }
    return true;
}

} // namespace kolvi
