/*
 * Feeds a handler the progress of a curve from a repeating timer: start reports the first value at
 * once, and the first tick at or past the curve's length cancels the timer and reports 1.
 */
#include "ui/ClockTween.h"

#include <cmath>
#include <numbers>

namespace kolvi {

ClockTween::ClockTween(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock)
{
}

void ClockTween::start(Curve curve, std::function<void(double)> onFrame)
{
    m_curve = std::move(curve);
    m_onFrame = std::move(onFrame);
    m_startedAt = m_clock.monotonic();
    m_frames = m_clock.repeat(frameInterval, this, [this] { frame(); });
    // A curve of no length is never asked for its progress, which in easing would divide by zero.
    m_onFrame(m_curve.seconds > 0 ? m_curve.progress(0) : 1.0);
    if (m_curve.seconds <= 0)
        stop();
}

void ClockTween::stop()
{
    m_frames.cancel();
}

void ClockTween::frame()
{
    const double elapsed = std::chrono::duration<double>(m_clock.monotonic() - m_startedAt).count();
    if (elapsed >= m_curve.seconds) {
        // Stops before calling the handler, or a run started there would be cancelled.
        stop();
        // The handler may start the next run.
        const std::function<void(double)> onFrame = m_onFrame;
        onFrame(1.0);
        return;
    }
    m_onFrame(m_curve.progress(elapsed));
}

ClockTween::Curve ClockTween::easing(const QEasingCurve& curve, double seconds)
{
    return Curve{[curve, seconds](double elapsed) { return curve.valueForProgress(elapsed / seconds); }, seconds};
}

ClockTween::Curve ClockTween::spring(double response, double dampingFraction)
{
    const double omega = 2 * std::numbers::pi / response;
    const double decay = dampingFraction * omega;
    // The floor keeps damped above zero, as the curve divides by it.
    const double damped = omega * std::sqrt(std::max(1e-9, 1 - dampingFraction * dampingFraction));
    // The time at which exp(-decay * t) reaches 1/1000: response 0.5 and damping 0.8 give about
    // 0.69 seconds.
    const double settle = std::log(1000.0) / decay;
    return Curve{[decay, damped](double t) {
                     const double offset =
                         std::exp(-decay * t) * (std::cos(damped * t) + decay / damped * std::sin(damped * t));
                     return 1 - offset;
                 },
                 settle};
}

} // namespace kolvi
