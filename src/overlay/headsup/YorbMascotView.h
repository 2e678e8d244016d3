#pragma once

#include "overlay/windows/AnimatedValue.h"
#include "overlay/windows/CompanionVoiceState.h"
#include "platform/Clock.h"

#include <QPointF>
#include <QSizeF>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace kolvi {

// The companion's character at the top of the panel's home page: a mint-green blob on two feet
// with a soft glow. It breathes, its glow pulses, it sways while thinking, bounces while speaking
// and rocks while waiting; it blinks at random, opens its eyes and follows the pointer when the
// pointer comes within reach, squints while hovered and wobbles when clicked. Its two inputs are
// the voice state and the pointer position in its own coordinates; every motion runs on the clock.
class YorbMascotView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize frameSize{212, 176};
    static constexpr QPointF frameCentre{106, 88};
    // How far from the centre the pointer is noticed.
    static constexpr qreal gazeReach = 300;
    static constexpr double shortestBlinkWait = 2.2;
    static constexpr double longestBlinkWait = 5.6;
    static constexpr double doubleBlinkChance = 0.25;
    static constexpr std::chrono::milliseconds blinkDuration{90};
    static constexpr std::chrono::milliseconds doubleBlinkGap{120};

    // Gives a uniform random number in [0, 1).
    using RandomSource = std::function<double()>;

    // Everything that moves, read at one moment.
    struct Pose {
        double breathLift = 0;
        double glowScale = 1;
        QPointF gazeOffset;
        double leanOffsetX = 0;
        double leanTiltDegrees = 0;
        bool eyesAreOpen = false;
        bool isSquinting = false;
        // 1 while the open eyes show, 0 while the smiling ones do; between during the change.
        double openEyes = 0;
        double eyelidScaleY = 1;
        QSizeF squashScale{1, 1};
        QPointF stateTranslation;
        double stateRotationDegrees = 0;
    };

    // pointerLocation: in this view's coordinates, none while unknown.
    YorbMascotView(CompanionVoiceState voiceState, std::optional<QPointF> pointerLocation, Clock& clock,
                   RandomSource random = {}, QWidget* parent = nullptr);
    ~YorbMascotView() override;

    CompanionVoiceState voiceState() const { return m_voiceState; }
    void setVoiceState(CompanionVoiceState state);
    std::optional<QPointF> pointerLocation() const { return m_pointerLocation; }
    void setPointerLocation(std::optional<QPointF> location);

    Pose pose() const;
    bool isBlinkLoopRunning() const { return m_blinkTask.isActive(); }
    bool isPoking() const { return m_isPoking; }

    // What the hover and a click do; the view calls them from its own events.
    void setSquinting(bool squinting);
    void poke();

    QSize sizeHint() const override { return frameSize; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct PokeStep;
    double now() const;
    void startIdleAnimations();
    void startBreathing();
    void startGlowPulse();
    void applyVoiceStateMotion();
    void startBlinkLoop();
    void scheduleNextBlink();
    void blink();
    void reopenEyelid();
    void updateGaze(std::optional<QPointF> location);
    void resetGaze(AnimatedValue::Curve curve);
    void setEyes(bool open, bool squinting, AnimatedValue::Curve curve);
    void runPokeStep(std::size_t step);
    void endPoke();
    void stopTasks();
    void keepFrames();
    void paintCharacter(QPainter& painter, const Pose& pose) const;
    void paintEyes(QPainter& painter, const QRectF& body, const Pose& pose) const;

    Clock& m_clock;
    RandomSource m_random;
    CompanionVoiceState m_voiceState;
    std::optional<QPointF> m_pointerLocation;

    AnimatedValue m_breathLift{0};
    AnimatedValue m_glowScale{1};
    AnimatedValue m_gazeX{0};
    AnimatedValue m_gazeY{0};
    AnimatedValue m_leanOffsetX{0};
    AnimatedValue m_leanTiltDegrees{0};
    bool m_eyesAreOpen = false;
    bool m_isSquinting = false;
    AnimatedValue m_openEyes{0};
    AnimatedValue m_eyelidScaleY{1};
    AnimatedValue m_squashX{1};
    AnimatedValue m_squashY{1};
    // The thinking sway moves the character with two swings of different lengths at once.
    AnimatedValue m_stateTranslationX{0};
    AnimatedValue m_stateSwayX{0};
    AnimatedValue m_stateTranslationY{0};
    AnimatedValue m_stateRotationDegrees{0};

    TimerHandle m_blinkTask;
    TimerHandle m_blinkReopen;
    bool m_isPoking = false;
    TimerHandle m_pokeTask;
    TimerHandle m_frameTimer;
};

} // namespace kolvi
