#pragma once

#include "platform/Clock.h"

#include <QColor>
#include <QWidget>

#include <functional>

namespace kolvi {

class ClockTween;
class PlainButton;
class YorbTranscriptionPillState;

// The recording pill itself: a pulsing red dot, "Transcribing", the running time and a round stop
// button on a dark capsule tinted with the user's pointer colour. It grows and fades in while the
// state is presented and shrinks and fades out when it is not.
class YorbTranscriptionPillView : public QWidget {
    Q_OBJECT
public:
    static inline const QColor recordingRed = QColor::fromRgbF(1.0f, 0.35f, 0.33f);
    static constexpr int stopButtonSize = 20;

    YorbTranscriptionPillView(YorbTranscriptionPillState& state, Clock& clock, std::function<void()> onStop,
                              QWidget* parent = nullptr);
    ~YorbTranscriptionPillView() override;

    // 0 hidden, 1 fully presented.
    double presentation() const { return m_presentation; }
    // The capsule within the view, at full size.
    QRectF capsuleRect() const;
    PlainButton* stopButton() const { return m_stopButton; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followPresentation();
    void updatePulse();
    void placeStopButton();
    void applyShape();
    double dotOpacity() const;

    YorbTranscriptionPillState& m_state;
    Clock& m_clock;
    ClockTween* m_tween;
    PlainButton* m_stopButton;
    double m_presentation = 0;
    std::chrono::milliseconds m_pulseStartedAt{0};
    TimerHandle m_pulseFrames;
};

} // namespace kolvi
