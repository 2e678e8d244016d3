#pragma once

#include "overlay/windows/CompanionVoiceState.h"
#include "platform/TimerHandle.h"
#include "ui/PlainButton.h"

#include <QColor>

class QLabel;
class QVariantAnimation;

namespace kolvi {

class Clock;
class InkSymbol;

// The dashboard's tap-to-talk bar. It follows the voice state, whatever started the recording:
// "Ask Kolvi anything…" with the microphone while idle, "Listening…" with the stop symbol while
// recording, "Thinking…" with a waveform lit bar by bar while the companion works, when a tap does nothing.
class AskBar : public PlainButton {
    Q_OBJECT
public:
    static constexpr int height = 38;
    static inline const QColor stopColor = QColor::fromRgbF(1.0f, 0.4f, 0.38f);

    // What the bar shows in a voice state.
    struct Look {
        QString symbol;
        QString prompt;
        qreal promptOpacity = 0.52;
        bool isListening = false;
        bool isThinking = false;
    };
    static Look lookFor(CompanionVoiceState state);

    explicit AskBar(Clock& clock, QWidget* parent = nullptr);

    void setState(CompanionVoiceState state, const QColor& accent);
    const Look& look() const { return m_look; }
    QString prompt() const;
    QColor borderColor() const;
    qreal borderWidth() const { return m_look.isListening ? 1.2 : 1.0; }
    QColor symbolColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followThinking();

    Clock& m_clock;
    Look m_look;
    QColor m_accent;
    InkSymbol* m_symbol;
    QLabel* m_prompt;
    // The symbol pulses while the bar listens.
    QVariantAnimation* m_pulse;
    TimerHandle m_sweep;
};

} // namespace kolvi
